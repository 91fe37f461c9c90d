/*
 * Collects reply values from XML events: an opening tag clears currentString_, character events
 * extend it, and a closing tag takes it as that element's value. The records parser calls the base
 * handler first in both events, so the text is reset and the result code kept before it files the
 * same text under a record.
 */
#include "ContactsBackup/ResponseParser.h"

#include <limits>

#include "Foundation/Text.h"

namespace {
// Limits the value instead of cutting off its upper bits: 4294967296 would otherwise become 0,
// which means success.
std::int32_t int32Of(const std::string& text) {
    const std::int64_t v = fnd::text::integerValue(text);
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(v);
}
}  // namespace

void ResponseParser::parse(const fnd::Data& bytes) {
    net::XMLParser parser(bytes);
    parser.setDelegate(this);
    parser.parse();
}

void ResponseParser::didStartElement(net::XMLParser&, const std::string&, const std::map<std::string, std::string>&) {
    currentString_.clear();
}

void ResponseParser::didEndElement(net::XMLParser&, const std::string& name) {
    if (name == "retcode") {
        if (!result_) result_.emplace();
        result_->retcode = int32Of(currentString_);
    } else if (name == "desc" && result_) {
        result_->desc = currentString_;
    }
}

void RecordsResponseParser::didStartElement(net::XMLParser& p, const std::string& name,
                                            const std::map<std::string, std::string>& attributes) {
    ResponseParser::didStartElement(p, name, attributes);
    if (name == "retcode" && !result_) result_.emplace();
    if (name == "record") records_.emplace_back();
}

void RecordsResponseParser::didEndElement(net::XMLParser& p, const std::string& name) {
    ResponseParser::didEndElement(p, name);
    if (name == "rcdnum") {
        recordNum_ = currentString_;
        return;
    }
    // Before the first record there is nothing to fill, so a stray "id" or "size" is dropped.
    if (records_.empty()) return;
    Record& r = records_.back();
    // By the last case, a comment of "100000" is kept and "100001" is stored as empty.
    if (name == "id") r.recordId = currentString_;
    else if (name == "type") r.appType = currentString_;
    else if (name == "timestamp") r.timeStamp = currentString_;
    else if (name == "size") r.size = currentString_;
    else if (name == "comment") r.comment = fnd::text::integerValue(currentString_) >= 100001 ? std::string() : currentString_;
}
