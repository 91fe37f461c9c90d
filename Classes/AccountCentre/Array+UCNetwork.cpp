/*
 * Looks a code up in a list by integer value, so the number 1000 and the text "1000" match
 * whichever side holds the text.
 */
#include "AccountCentre/Array+UCNetwork.h"

#include "AppShell/AccountLoginState.h"

namespace {
bool answersInteger(const fnd::Value& v) { return v.isNumber() || v.isString(); }
}  // namespace

bool containsErrorCode(const fnd::Array& codes, const fnd::Value& code) {
    if (!answersInteger(code)) return false;
    const std::int64_t wanted = AccountLoginState::integerValue(code);
    for (const fnd::Value& c : codes)
        if (answersInteger(c) && AccountLoginState::integerValue(c) == wanted) return true;
    return false;
}
