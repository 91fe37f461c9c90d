#include "Scanner/YKWebBrowseTips.h"

#include "Scanner/YKPathUtil.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Screen.h"

namespace {
std::shared_ptr<ui::Label> label(double size, const ui::Color& color, const std::string& text) {
    auto l = std::make_shared<ui::Label>();
    l->setFont(ui::Font::systemFontOfSize(size));
    l->setTextColor(color);
    l->setTextAlignment(ui::TextAlignment::Left);
    l->setBackgroundColor(ui::Color::clear());
    l->setText(text);
    return l;
}
}  // namespace

YKWebBrowseTips::YKWebBrowseTips(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color(0, 0, 0, 0.8));
    mainIcon_ = std::make_shared<ui::ImageView>();
    mainIcon_->setImage(ui::Image::imageNamed("Barcode.bundle/yk_icon_ok.png"));
    mainIcon_->setContentMode(ui::ContentMode::ScaleAspectFit);
    titleLabel_ = label(16, ui::Color(80 / 255.0, 240 / 255.0, 0), YKText("Safe site"));
    subTitleLabel_ = label(11, ui::Color::rgb255(177, 177, 177), YKText("Safe to visit"));
    closeBtn_ = std::make_shared<ui::Button>();
    closeBtn_->setBackgroundImage(ui::Image::imageNamed("Barcode.bundle/yk_icon_small_close.png"));
    closeBtn_->addTarget(this, [this] { closeTipsView(); }, ui::ControlEventTouchUpInside);
    for (auto& v : std::initializer_list<std::shared_ptr<ui::View>>{mainIcon_, titleLabel_, subTitleLabel_, closeBtn_}) addSubview(v);
}

void YKWebBrowseTips::layoutSubviews() {
    // The safe mark at its own size, centred in the 70-point column before the texts: stretched to
    // the column it would stand out over the banner's top and bottom edges and the screen's edge.
    mainIcon_->setFrame({11, 9, 48, 48});
    // From the screen's edge, whatever the banner's own width.
    closeBtn_->setFrame({ui::Screen::mainScreen().bounds().width() - 35, 20, 25, 25});
    titleLabel_->setFrame({70, 12, 150, 21});
    subTitleLabel_->setFrame({70, 33, 150, 21});
}

void YKWebBrowseTips::closeTipsView() {
    if (delegate_) delegate_->closeYKWebBrowseTips(this);
}
