#pragma once
// Readers of the backup service's XML replies. The root element's name does not matter; the
// reply object is made when the first "retcode" element is met, so a "desc" before any "retcode"
// is not kept. An element's text is all the character content between its tags (empty for an
// empty element). A parse error ends the reading: what was read until then stands.
#include <optional>
#include <string>
#include <vector>

#include "ContactsBackup/Response.h"
#include "Foundation/Value.h"
#include "Net/XMLParser.h"

// "retcode" and "desc".
class ResponseParser : protected net::XMLParserDelegate {
public:
    virtual ~ResponseParser() = default;
    void parse(const fnd::Data& bytes);
    // Nothing when the reply had no "retcode" element.
    std::optional<Response> getResult() const { return result_; }

protected:
    void didStartElement(net::XMLParser&, const std::string& name, const std::map<std::string, std::string>&) override;
    void foundCharacters(net::XMLParser&, const std::string& text) override { currentString_ += text; }
    void didEndElement(net::XMLParser&, const std::string& name) override;

    std::optional<Response> result_;
    std::string currentString_;
};

// A list of records as well: "rcdnum", and every "record" with its "id", "type", "timestamp",
// "comment" and "size" (for the record opened last). A comment of 100001 or more is the service's
// mark for a record without a count and reads as empty.
class RecordsResponseParser : public ResponseParser {
public:
    // Nothing when there was no "rcdnum" element.
    const std::optional<std::string>& recordNum() const { return recordNum_; }
    const std::vector<Record>& records() const { return records_; }

protected:
    void didStartElement(net::XMLParser&, const std::string& name, const std::map<std::string, std::string>&) override;
    void didEndElement(net::XMLParser&, const std::string& name) override;

private:
    std::optional<std::string> recordNum_;
    std::vector<Record> records_;
};
