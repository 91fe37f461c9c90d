/*
 * Measures a label's text with its own font and line-break mode; the width-only form passes a
 * height limit too large to matter.
 */
#include "AccountCentre/Label+Cal_Size.h"

#include "UI/Label.h"
#include "UI/Text.h"

namespace {
constexpr double kAnyHeight = 1e7;
}

ui::Size sizeToFitContentForSize(const ui::Label& label, ui::Size size) {
    if (label.text().empty()) return {};
    return ui::sizeWithFont(label.text(), label.font(), size, label.lineBreakMode());
}

ui::Size sizeToFitContent(const ui::Label& label) {
    return sizeToFitContentForSize(label, {label.bounds().width(), kAnyHeight});
}
