/*
 * Looks up system texts in one process-wide table behind a mutex, falling back to the English held
 * in the key itself.
 */
#include "Foundation/PhoneTexts.h"

#include <mutex>

#include "Foundation/Bundle.h"

namespace fnd {

namespace {
struct Table {
    std::mutex lock;
    Dictionary texts;
};
Table& table() {
    // Never freed, so texts can still be read while static objects are destroyed at exit.
    static auto* t = new Table;
    return *t;
}

std::string_view english(std::string_view key) {
    const auto bar = key.rfind('|');
    return bar == std::string_view::npos ? key : key.substr(bar + 1);
}
}  // namespace

std::string systemText(std::string_view key) {
    {
        Table& t = table();
        std::lock_guard g(t.lock);
        if (t.texts.empty()) return std::string(english(key));
        auto hit = t.texts.find(key);
        if (hit != t.texts.end() && hit->second.isString()) return hit->second.asString();
    }
    // Reached for a value that is not a string too, and outside the lock, so the report may itself
    // ask for a text.
    Bundle::reportMissingText(key);
    return std::string(english(key));
}

void setSystemTexts(Dictionary texts) {
    Table& t = table();
    std::lock_guard g(t.lock);
    t.texts = std::move(texts);
}

bool systemTextsAreEnglish() {
    Table& t = table();
    std::lock_guard g(t.lock);
    return t.texts.empty();
}

}  // namespace fnd
