/*
 * Builds a table row of labels and fills it with figures read from IFDataMgr or WarningMgr. The
 * section type picks the group and the kind picks the row within it; setCellType reads both, so
 * the section type has to be stored first. The figures are a snapshot, so a row shows a later
 * change only when its kind is set again or its label is written directly. The free functions
 * carry a value through editing: the shown text is trimmed for the entry, and the typed text is
 * brought back to the form a row shows.
 */
#include "NetworkTrafficScreens/NumSettingCell.h"

#include <cmath>
#include <cstdlib>
#include <regex>

#include "Foundation/Bundle.h"
#include "Foundation/Format.h"
#include "NetworkTraffic/IFDataMgr.h"
#include "NetworkTrafficScreens/AlertTextViewController.h"
#include "NetworkTrafficScreens/ThemeManager.h"
#include "NetworkTraffic/WarningMgr.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

namespace {

// The clear background lets the row's own background, such as its selection colour, show through
// the text.
std::shared_ptr<ui::Label> label(const ui::Rect& r, const ui::Font& f, ui::TextAlignment a, const ui::Color& c) {
    auto l = std::make_shared<ui::Label>(r);
    l->setBackgroundColor(ui::Color::clear());
    l->setFont(f);
    l->setTextAlignment(a);
    l->setTextColor(c);
    return l;
}

}  // namespace

std::shared_ptr<NumSettingCell> NumSettingCell::loadFromInterface(const std::string& reuseIdentifier) {
    if (reuseIdentifier != "NumSettingCell" && reuseIdentifier != "NumSettingPercentCell") return nullptr;
    return std::make_shared<NumSettingCell>(reuseIdentifier);
}

NumSettingCell::NumSettingCell(const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier) {
    // The two identifiers differ only in where the value label starts and how wide it is.
    const bool percent = reuseIdentifier == "NumSettingPercentCell";
    // Colours darkened to read at 4.5:1: green (40, 169, 50), greys (110, 124, 131), (152, 157, 164).
    nameLabel_ = label(ui::Rect(10, 11, 150, 22), ui::Font::boldSystemFontOfSize(16), ui::TextAlignment::Left, ui::Color::black());
    // Both layouts end the value at 240 (140 + 100 or 170 + 70), so it stays 4 points before the
    // unit at 244.
    valueLabel_ = label(ui::Rect(percent ? 170 : 140, 11, percent ? 70 : 100, 22), ui::Font::boldSystemFontOfSize(16),
                        ui::TextAlignment::Right, ui::Color::rgb255(29, 122, 36));
    valueLabel_->setText("0");
    unitLabel_ = label(ui::Rect(244, 11, 36, 22), ui::Font::systemFontOfSize(14), ui::TextAlignment::Left,
                       ui::Color::rgb255(96, 108, 115));
    // Spans 140 to 280, the same stretch as the value and unit together, so it stays hidden while
    // those two are shown.
    noSetLabel_ = label(ui::Rect(140, 11, 140, 22), ui::Font::systemFontOfSize(15), ui::TextAlignment::Right,
                        ui::Color::rgb255(103, 106, 111));
    noSetLabel_->setHidden(true);
    for (auto& l : {nameLabel_, valueLabel_, unitLabel_, noSetLabel_}) contentView().addSubview(l);
}

void NumSettingCell::setCellType(int t) {
    cellType_ = t;
    setAccessoryView(ThemeManager::tableViewCellAccessoryDisclosureIndicator());
    IFDataMgr& r = IFDataMgr::sharedObject();
    const double MB = 1024.0 * 1024.0;
    // An unknown kind in section 0, or a section other than 0 and 1, still gets the arrow but
    // leaves the labels as they were.
    if (sectionType_ == 0) {
        switch (t) {
        case 0: {
            nameLabel_->setText(fnd::localizedString("Month Traffic"));
            const std::int64_t plan = r.contractBytes();
            // A negative plan leaves the value label alone, which on a new row means the "0" from
            // the constructor.
            if (plan >= 0) valueLabel_->setText(fnd::format("%.2f", {double(plan) / MB}));
            unitLabel_->setText(fnd::localizedString("Unit Mega-Bytes"));
            break;
        }
        case 1:
            nameLabel_->setText(fnd::localizedString("Used Month"));
            valueLabel_->setText(fnd::format("%.2f", {double(r.trafficUsageThisMonth(0)) / MB}));
            unitLabel_->setText(fnd::localizedString("Unit Mega-Bytes"));
            break;
        case 2:
            nameLabel_->setText(fnd::localizedString("Yuejieri"));
            valueLabel_->setText(std::to_string(r.contractDay()));
            unitLabel_->setText(fnd::localizedString("Unit Jiesuanri"));
            break;
        case 3:
            nameLabel_->setText(fnd::localizedString("Query with SMS"));
            valueLabel_->setText("");
            unitLabel_->setText("");
            break;
        default: return;
        }
        noSetLabel_->setHidden(true);
        valueLabel_->setHidden(false);
        unitLabel_->setHidden(false);
        return;
    }
    if (sectionType_ != 1) return;
    if (t == 1) {
        nameLabel_->setText(fnd::localizedString("Traffic Limit"));
        valueLabel_->setText(std::to_string(r.warningRate()));
        unitLabel_->setText("%");
        unitLabel_->setHidden(false);
    } else if (t == 2) {
        nameLabel_->setText(fnd::localizedString("Traffic Frequency"));
        const int f = WarningMgr::sharedObject().notificationFrequency();
        // The "never" setting is shown as words, so the unit is emptied to keep a day count from
        // trailing it.
        if (f == WarningMgr::kNeverFrequency) {
            valueLabel_->setText(fnd::localizedString("No alarm"));
            unitLabel_->setText("");
        } else {
            valueLabel_->setText(std::to_string(f));
            unitLabel_->setText("天");
        }
        unitLabel_->setHidden(false);
    }
}

std::string numberEntryStartText(const std::string& shown) {
    // Zeros go only when they end the text after the point: "12.50" becomes "12.5" and "3.00"
    // becomes "3.", while "12.05" and "100" do not match and stay whole.
    std::string t = std::regex_replace(shown, std::regex("([.][^0]*)0*$"), "$1");
    while (!t.empty() && t.front() == '.') t.erase(t.begin());
    while (!t.empty() && t.back() == '.') t.pop_back();
    return t;
}

// The entered text rounded to hundredths as a value row shows it: "0" for nothing.
std::string numberEntryShownValue(const std::string& text) {
    // Text that does not start with a number reads as 0, so an empty entry ends up as "0".
    const float v = std::strtof(text.c_str(), nullptr);
    const double rounded = std::round(double(v) * 100) / 100;
    const std::string shown = fnd::format("%.2f", {rounded});
    // The comparison is made on the formatted text, so 0.004 also shows as "0", while 12.346 shows
    // as "12.35".
    return shown == "0.00" ? "0" : shown;
}


// A null cell gives an empty start text and title. The bounds are set whether or not wholeNumbers
// is true.
void showNumberEntry(const NumSettingCell* cell, bool wholeNumbers, AlertTexttDelegate* delegate) {
    auto entry = std::make_shared<AlertTextViewController>();
    entry->myTextField().setText(numberEntryStartText(cell ? cell->valueLabel().text() : ""));
    entry->isInteger = wholeNumbers;
    entry->minValue = 0;
    entry->maxValue = 100;
    entry->lblTitle().setText(cell ? cell->nameLabel().text() : "");
    entry->alert(delegate);
}
