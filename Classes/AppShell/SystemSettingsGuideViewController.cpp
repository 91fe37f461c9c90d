#include "AppShell/SystemSettingsGuideViewController.h"

#include "Foundation/Bundle.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Text.h"
#include "UI/Button.h"
#include "UI/Event.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Text.h"

#include <algorithm>

namespace {

fnd::Dictionary entry(const char* title, const char* normal, const char* highlight) {
    return {{"title", fnd::localizedString(title)}, {"normalimagename", normal}, {"highlightimagename", highlight}};
}

// The guide view: touches outside the rows close the guide.
class GuideRootView : public ui::View {
public:
    using ui::View::View;
    std::string className() const override { return "GuideView"; }
    std::function<void(ui::Point)> onTouchEnded;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event&) override {
        if (!touches.empty() && onTouchEnded) onTouchEnded(touches.front()->locationInView(this));
    }
};

}  // namespace

SystemSettingsButtonView::SystemSettingsButtonView(const ui::Rect& frame, bool upper)
    : ui::View(ui::Rect{frame.origin.x, frame.origin.y, 300, 82}), upper_(upper) {
    auto background = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 300, 82});
    background->setImage(ui::Image::imageNamed(upper ? "ssg_upper_bg.png" : "ssg_lower_bg.png"));
    addSubview(background);
    fnd::Array entries;
    if (upper) {
        entries = {entry("Wi-Fi", "ssg_wifi_normal.png", "ssg_wifi_click.png"),
                   entry("3G", "ssg_3G_normal.png", "ssg_3G_click.png"),
                   entry("Bluetooth", "ssg_bluetooth_normal.png", "ssg_bluetooth_click.png"),
                   entry("Airplane Mode", "ssg_plane_normal.png", "ssg_plane_click.png")};
    } else {
        entries = {entry("Data", "ssg_data_normal.png", "ssg_data_click.png"),
                   entry("Location", "ssg_gps_normal.png", "ssg_gps_click.png"),
                   entry("Auto-Lock", "ssg_autolock_normal.png", "ssg_autolock_click.png"),
                   entry("Brightness", "ssg_bright_normal.png", "ssg_bright_click.png")};
    }
    setArrayButtonResource(entries);
}

void SystemSettingsButtonView::setArrayButtonResource(const fnd::Array& entries) {
    for (auto& v : made_) v->removeFromSuperview();
    made_.clear();
    for (std::size_t i = 0; i < entries.size() && i < 4; ++i) {
        const auto& e = entries[i];
        auto button = std::make_shared<ui::Button>(ui::Rect{i * 70.0 + 10, 0, 70, 70});
        button->setTag(int(i));
        button->setImage(ui::Image::imageNamed(e["normalimagename"].asString()));
        button->setImage(ui::Image::imageNamed(e["highlightimagename"].asString()), ui::ControlStateHighlighted);
        button->setExclusiveTouch(true);
        button->setAccessibilityLabel(e["title"].asString());
        button->addTarget(this, [this, i] { if (onTap) onTap(*this, int(i)); }, ui::ControlEventTouchUpInside);
        addSubview(button);
        auto label = std::make_shared<ui::Label>(ui::Rect{i * 70.0 + 10, 48, 70, 22});
        label->setBackgroundColor(ui::Color::clear());
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setFont(ui::Font::systemFontOfSize(12));
        label->setText(e["title"].asString());
        label->setUserInteractionEnabled(false);
        addSubview(label);
        made_.push_back(button);
        made_.push_back(label);
    }
}

void SystemSettingsGuideViewController::loadView() {
    auto v = std::make_shared<GuideRootView>(ui::Rect{10, 0, 300, 440});
    v->onTouchEnded = [this](ui::Point p) { touchEndedAt(p); };
    setView(v);
}

void SystemSettingsGuideViewController::viewDidLoad() {
    auto v = view();
    v->setBackgroundColor(ui::Color::clear());
    upper_ = std::make_shared<SystemSettingsButtonView>(ui::Rect{0, 10, 300, 82}, true);
    lower_ = std::make_shared<SystemSettingsButtonView>(ui::Rect{0, 92, 300, 82}, false);
    for (auto& row : {upper_, lower_}) {
        row->onTap = [this](SystemSettingsButtonView& r, int i) { systemSettingsButtonView(r, i); };
        v->addSubview(row);
    }
    auto closeButton = std::make_shared<ui::Button>(ui::Rect{0, 0, 25, 25});
    closeButton->setImage(ui::Image::imageNamed("ssg_close.png"));
    closeButton->setCenter({upper_->frame().maxX() - 5, upper_->frame().origin.y + 5});
    closeButton->setAccessibilityLabel("Close");
    closeButton->addTarget(this, [this] { close(); }, ui::ControlEventTouchUpInside);
    v->addSubview(closeButton);

    if (auto pages = fnd::plist::readFile(fnd::Bundle::main().pathForResource("SystemSettingsGuide", "plist")))
        pages_ = pages->asArray();
    // The open page under the rows: its title, its picture centred at x 150 and, from the
    // picture's bottom, its whole explanation.
    content_ = std::make_shared<ui::View>(ui::Rect{1, 178, 298, 256});
    content_->setBackgroundColor(ui::Color::whiteColor());
    content_->layer().setCornerRadius(8);
    content_->setHidden(true);
    pageTitle_ = std::make_shared<ui::Label>(ui::Rect{0, 10, 298, 24});
    pageTitle_->setTextColor(ui::Color::rgb255(42, 160, 6));
    pageTitle_->setFont(ui::Font::boldSystemFontOfSize(20));
    pageTitle_->setTextAlignment(ui::TextAlignment::Center);
    pageTitle_->setBackgroundColor(ui::Color::clear());
    pageImage_ = std::make_shared<ui::ImageView>(ui::Rect{102, 40, 96, 96});
    pageText_ = std::make_shared<ui::Label>(ui::Rect{6, 144, 286, 104});
    pageText_->setTextColor(ui::Color(0.149, 0.212, 0.267));
    pageText_->setFont(ui::Font::systemFontOfSize(14));
    pageText_->setNumberOfLines(0);
    pageText_->setLineBreakMode(ui::LineBreakMode::WordWrap);
    pageText_->setBackgroundColor(ui::Color::clear());
    content_->addSubview(pageTitle_);
    content_->addSubview(pageImage_);
    content_->addSubview(pageText_);
    v->addSubview(content_);
}

void SystemSettingsGuideViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Falls from above the screen to its place.
    auto v = view();
    ui::Point settled = v->center();
    v->setCenter({settled.x, -v->bounds().size.height / 2});
    ui::View::animate(0.2, [v, settled] { v->setCenter(settled); });
}

void SystemSettingsGuideViewController::systemSettingsButtonView(SystemSettingsButtonView& row, int index) {
    int page = row.isUpper() ? index : index + 4;
    page_ = page;
    content_->setHidden(false);
    const auto& e = pages_.size() > std::size_t(page) ? pages_[std::size_t(page)] : fnd::Value::null();
    pageTitle_->setText(e["Title"].asString(""));
    // The page file writes a line break as the two characters backslash and n.
    const std::string text = fnd::text::replaceAll(e["Context"].asString(""), "\\n", "\n");
    pageText_->setText(text);
    // Top-aligned under the picture: as tall as its lines.
    const double height = std::min(104.0, ui::sizeWithFont(text, pageText_->font(), ui::Size{286, 0}).height);
    pageText_->setFrame(ui::Rect{6, 144, 286, height});
    auto picture = ui::Image::imageNamed(e["Image"].asString(""));
    pageImage_->setImage(picture);
    if (picture) {
        const ui::Size s = picture->size();
        pageImage_->setFrame(ui::Rect{150 - s.width / 2, 40, s.width, std::min(s.height, 100.0)});
    }
}

std::string SystemSettingsGuideViewController::shownTitle() const { return pageTitle_ ? pageTitle_->text() : ""; }

void SystemSettingsGuideViewController::touchEndedAt(ui::Point p) {
    if (p.y < 6 || p.y > 177) close();
}

void SystemSettingsGuideViewController::close() {
    if (delegate) delegate->systemSettingsGuideViewController(*this, true);
}
