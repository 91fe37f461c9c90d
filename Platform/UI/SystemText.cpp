#include "UI/SystemText.h"

#include <mutex>

#include "Foundation/Bundle.h"
#include "UI/View.h"

namespace ui {

namespace {
struct Table {
    std::mutex lock;
    fnd::Dictionary texts;
};
Table& table() {
    static auto* t = new Table;
    return *t;
}
}  // namespace

std::string systemText(std::string_view english) {
    {
        Table& t = table();
        std::lock_guard g(t.lock);
        if (t.texts.empty()) return std::string(english);
        auto hit = t.texts.find(english);
        if (hit != t.texts.end() && hit->second.isString()) return hit->second.asString();
    }
    fnd::Bundle::reportMissingText(english);
    return std::string(english);
}

void setSystemTexts(fnd::Dictionary texts) {
    Table& t = table();
    std::lock_guard g(t.lock);
    t.texts = std::move(texts);
}

bool systemTextsAreEnglish() {
    Table& t = table();
    std::lock_guard g(t.lock);
    return t.texts.empty();
}

void labelInEnglish(View& view, std::string_view english) {
    if (!systemTextsAreEnglish()) view.setAccessibilityLabel(std::string(english));
}

}  // namespace ui
