// The carrier query server's reply: the lenient JSON reader on its own, then the reply decoder.
// Whatever they give is UTF-8 text throughout, and the decoder's object is the reader's last value.
#include "Foundation/Text.h"
#include "NetworkTraffic/CarrierServiceHelper.h"
#include "NetworkTraffic/MTJSON.h"
#include "fuzz/FuzzTarget.h"

namespace {
void checkText(const fnd::Value& v) {
    if (v.isString()) {
        if (!fnd::text::isValidUtf8(v.asString())) __builtin_trap();
    } else if (v.isArray()) {
        for (const fnd::Value& e : v.asArray()) checkText(e);
    } else if (v.isDictionary()) {
        for (const auto& [key, e] : v.asDictionary()) {
            if (!fnd::text::isValidUtf8(key)) __builtin_trap();
            checkText(e);
        }
    } else {
        __builtin_trap();  // every scalar is text
    }
}
}  // namespace

HALVERN_FUZZ_TARGET(carrier_reply) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto root = MTJSON::MTJSONStringToObject(text);
    if (root) {
        if (!root->isArray()) __builtin_trap();
        checkText(*root);
    }
    const auto reply = CarrierServiceHelper::decodeReply(text);
    if (reply) {
        if (!root || root->asArray().empty() || !root->asArray().back().isDictionary() ||
            root->asArray().back().asDictionary() != *reply)
            __builtin_trap();
    }
    return 0;
}
