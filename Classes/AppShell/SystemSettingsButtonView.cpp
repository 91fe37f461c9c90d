/*
 * Builds a row of up to four titled image buttons from a list of dictionaries and reports each tap
 * to a delegate as a position from 0 to 3. The two subclasses only lay a background and hand their
 * fixed entries to setArrayButtonResource, which makes the views. The background sits at the
 * bottom of the row and in neither view list, so replacing the entries leaves it in place.
 */
#include "AppShell/SystemSettingsButtonView.h"

#include "Foundation/Bundle.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

namespace {

// Translates the title at once, so the stored entries already hold display text and the button
// code uses them unchanged.
fnd::Dictionary entry(const char* title, const char* normal, const char* highlight) {
    return {{"title", fnd::localizedString(title)}, {"normalimagename", normal}, {"highlightimagename", highlight}};
}

// The row's background over its whole frame, behind the buttons.
void layBackground(ui::View& row, const char* image) {
    auto background = std::make_shared<ui::ImageView>(row.bounds());
    background->setImage(ui::Image::imageNamed(image));
    row.insertSubview(background, 0);
}

}  // namespace

SystemSettingsButtonView::SystemSettingsButtonView(const ui::Rect& frame)
    : ui::View(ui::Rect{frame.origin.x, frame.origin.y, 300, 82}) {}

void SystemSettingsButtonView::setArrayButtonResource(const fnd::Array& entries) {
    arrayButtonResource_ = entries;
    // The old views must leave the row before the lists are cleared; afterwards nothing here could
    // find them to remove them.
    for (auto& v : buttons_) v->removeFromSuperview();
    for (auto& v : labels_) v->removeFromSuperview();
    buttons_.clear();
    labels_.clear();
    // Entries past the fourth get no button but stay readable through arrayButtonResource().
    for (std::size_t i = 0; i < entries.size() && i < 4; ++i) {
        const auto& e = entries[i];
        auto button = std::make_shared<ui::Button>(ui::Rect{0, 0, 70, 70});
        // Centres lie 70 apart, at x = 45, 115, 185 and 255, so the last button ends at 290 inside
        // the 300-wide row.
        button->setCenter({i * 70.0 + 45, 35});
        button->setTag(int(i));
        button->setImage(ui::Image::imageNamed(e["normalimagename"].asString()));
        button->setImage(ui::Image::imageNamed(e["highlightimagename"].asString()), ui::ControlStateHighlighted);
        button->setExclusiveTouch(true);
        button->setAccessibilityLabel(e["title"].asString());
        button->addTarget(this, [this, i] { _guidButtonTapped(int(i)); }, ui::ControlEventTouchUpInside);
        addSubview(button);
        // Shares its button's column (10 to 80 for the first) and covers the button's lower part,
        // from y = 48 to 70; it is added later so that it draws on top.
        auto label = std::make_shared<ui::Label>(ui::Rect{i * 70.0 + 10, 48, 70, 22});
        label->setBackgroundColor(ui::Color::clear());
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setFont(ui::Font::systemFontOfSize(12));
        label->setText(e["title"].asString());
        addSubview(label);
        buttons_.push_back(button);
        labels_.push_back(label);
    }
}

void SystemSettingsButtonView::_guidButtonTapped(int tag) {
    // Without a delegate a tap has no effect.
    if (delegate) delegate->systemSettingsButtonView(*this, tag);
}

SystemSettingsUpperButtonView::SystemSettingsUpperButtonView(const ui::Rect& frame) : SystemSettingsButtonView(frame) {
    layBackground(*this, "ssg_upper_bg.png");
    setArrayButtonResource({entry("Wi-Fi", "ssg_wifi_normal.png", "ssg_wifi_click.png"),
                            entry("3G", "ssg_3G_normal.png", "ssg_3G_click.png"),
                            entry("Bluetooth", "ssg_bluetooth_normal.png", "ssg_bluetooth_click.png"),
                            entry("Airplane Mode", "ssg_plane_normal.png", "ssg_plane_click.png")});
}

SystemSettingsLowerButtonView::SystemSettingsLowerButtonView(const ui::Rect& frame) : SystemSettingsButtonView(frame) {
    layBackground(*this, "ssg_lower_bg.png");
    setArrayButtonResource({entry("Data", "ssg_data_normal.png", "ssg_data_click.png"),
                            entry("Location", "ssg_gps_normal.png", "ssg_gps_click.png"),
                            entry("Auto-Lock", "ssg_autolock_normal.png", "ssg_autolock_click.png"),
                            entry("Brightness", "ssg_bright_normal.png", "ssg_bright_click.png")});
}
