#pragma once
// An event-driven XML parser over expat, as the phone's: the delegate hears of elements and text
// as they come. Documents that declare entities are refused (no entity expansion attacks), and
// nothing outside the given bytes is ever loaded.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "Foundation/Value.h"

namespace net {

class XMLParser;

class XMLParserDelegate {
public:
    virtual ~XMLParserDelegate() = default;
    virtual void parserDidStartDocument(XMLParser&) {}
    virtual void parserDidEndDocument(XMLParser&) {}
    virtual void didStartElement(XMLParser&, const std::string& /*name*/,
                                 const std::map<std::string, std::string>& /*attributes*/) {}
    virtual void didEndElement(XMLParser&, const std::string& /*name*/) {}
    // Text may come in several pieces for one run of characters.
    virtual void foundCharacters(XMLParser&, const std::string& /*text*/) {}
    virtual void parseErrorOccurred(XMLParser&, const std::string& /*error*/) {}
};

class XMLParser {
public:
    explicit XMLParser(fnd::Data data);
    explicit XMLParser(std::string_view text);

    void setDelegate(XMLParserDelegate* delegate) { delegate_ = delegate; }  // not owned
    // True when the whole document was well-formed and the delegate did not abort.
    bool parse();
    // From a delegate callback: stops at once; parse() then returns false.
    void abortParsing();

    const std::string& parserError() const { return error_; }
    std::size_t lineNumber() const { return line_; }

private:
    struct Handlers;
    fnd::Data data_;
    XMLParserDelegate* delegate_ = nullptr;
    void* handle_ = nullptr;  // the expat parser while parsing
    bool aborted_ = false;
    std::string error_;
    std::size_t line_ = 0;
};

}  // namespace net
