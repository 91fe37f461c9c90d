#include "Net/XMLParser.h"

#include <expat.h>

#include <climits>

namespace net {

struct XMLParser::Handlers {
    static XMLParser& self(void* user) { return *static_cast<XMLParser*>(user); }

    static void start(void* user, const XML_Char* name, const XML_Char** attrs) {
        auto& p = self(user);
        std::map<std::string, std::string> attributes;
        for (int i = 0; attrs && attrs[i] && attrs[i + 1]; i += 2) attributes[attrs[i]] = attrs[i + 1];
        if (p.delegate_) p.delegate_->didStartElement(p, name, attributes);
    }
    static void end(void* user, const XML_Char* name) {
        auto& p = self(user);
        if (p.delegate_) p.delegate_->didEndElement(p, name);
    }
    static void text(void* user, const XML_Char* s, int len) {
        auto& p = self(user);
        if (p.delegate_ && len > 0) p.delegate_->foundCharacters(p, std::string(s, std::size_t(len)));
    }
    static void entityDecl(void* user, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                           const XML_Char*, const XML_Char*) {
        auto& p = self(user);
        p.error_ = "entity declarations are not accepted";
        XML_StopParser(static_cast<XML_Parser>(p.handle_), XML_FALSE);
    }
};

XMLParser::XMLParser(fnd::Data data) : data_(std::move(data)) {}
XMLParser::XMLParser(std::string_view text) : data_(text.begin(), text.end()) {}

void XMLParser::abortParsing() {
    aborted_ = true;
    if (handle_) XML_StopParser(static_cast<XML_Parser>(handle_), XML_FALSE);
}

bool XMLParser::parse() {
    error_.clear();
    aborted_ = false;
    XML_Parser parser = XML_ParserCreate("UTF-8");
    if (!parser) {
        error_ = "out of memory";
        return false;
    }
    handle_ = parser;
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &Handlers::start, &Handlers::end);
    XML_SetCharacterDataHandler(parser, &Handlers::text);
    XML_SetEntityDeclHandler(parser, &Handlers::entityDecl);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);

    if (delegate_) delegate_->parserDidStartDocument(*this);
    bool ok = data_.size() <= std::size_t(INT_MAX) &&
              XML_Parse(parser, reinterpret_cast<const char*>(data_.data()), static_cast<int>(data_.size()), XML_TRUE) ==
                  XML_STATUS_OK;
    line_ = XML_GetCurrentLineNumber(parser);
    if (!ok && error_.empty()) {
        error_ = aborted_ ? "aborted" : XML_ErrorString(XML_GetErrorCode(parser));
    }
    handle_ = nullptr;
    XML_ParserFree(parser);
    ok = ok && !aborted_;
    if (!ok) {
        if (delegate_ && !aborted_) delegate_->parseErrorOccurred(*this, error_);
    } else if (delegate_) {
        delegate_->parserDidEndDocument(*this);
    }
    return ok;
}

}  // namespace net
