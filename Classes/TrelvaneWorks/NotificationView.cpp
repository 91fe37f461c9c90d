#include "TrelvaneWorks/NotificationView.h"

#include "TrelvaneWorks/KitSupport.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Layer.h"
#include "UI/Screen.h"

const char* const kNotificationNotificationView = "Notification_NotificationView";
const char* const kSettingViewShow = "SettingViewShow";

namespace {
constexpr double kBannerHeight = 48;
constexpr double kSlideIn = 0.3;  // the platform's default view-animation duration
constexpr double kSlideOut = 0.2;
}  // namespace

NotificationView::NotificationView() : ui::View(ui::Rect(0, 0, 320, kBannerHeight)) {
    // The banner lies over the screen's top until closed, on purpose; its ground is opaque, so that
    // the figures it lies over are hidden rather than showing through as ghosts.
    setDrawsOverContent(true);
}

NotificationView::~NotificationView() { stopObserving(); }

std::shared_ptr<NotificationView> NotificationView::loadFromInterface() {
    // The banner's interface: a stretched background, a settings button over the text area and a
    // close mark at the right end.
    auto banner = std::make_shared<NotificationView>();
    banner->setAutoresizingMask(ui::FlexibleWidth);
    auto bg = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 320, kBannerHeight));
    bg->setImage(kit::stretchable(ui::Image::imageNamed("notification_bg.png"), 10, 10));
    bg->setAutoresizingMask(ui::FlexibleWidth);
    banner->addSubview(bg);
    banner->infoLabel_ = std::make_shared<ui::Label>(ui::Rect(36, 9, 240, 30));
    banner->infoLabel_->setBackgroundColor(ui::Color::clear());
    banner->addSubview(banner->infoLabel_);
    banner->settingButton_ = std::make_shared<ui::Button>(ui::Rect(0, 0, 280, kBannerHeight));
    banner->settingButton_->setImage(ui::Image::imageNamed("notification_setting_20x20.png"));
    banner->settingButton_->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Left;
    banner->settingButton_->setContentEdgeInsets({0, 8, 0, 0});
    banner->addSubview(banner->settingButton_);
    banner->closeButton_ = std::make_shared<ui::Button>(ui::Rect(284, 8, 32, 32));
    banner->closeButton_->setImage(ui::Image::imageNamed("notification_close_20x20.png"));
    banner->closeButton_->setAutoresizingMask(ui::FlexibleLeftMargin);
    banner->addSubview(banner->closeButton_);
    NotificationView* raw = banner.get();
    banner->settingButton_->addTarget(raw, [raw] { raw->clickSetting(); }, ui::ControlEventTouchUpInside);
    banner->closeButton_->addTarget(raw, [raw] { raw->clickClose(); }, ui::ControlEventTouchUpInside);
    return banner;
}

std::shared_ptr<NotificationView> NotificationView::showNotification(const std::string& text, int notificationID,
                                                                     ui::View& view) {
    auto banner = loadFromInterface();
    auto layer = std::make_shared<ui::TextLayer>();
    layer->setFrame(ui::Rect(36, 9, 300, 30));
    layer->string = text;
    layer->font = ui::Font::systemFontOfSize(13);
    layer->foregroundColor = ui::Color::rgb255(200, 165, 0);  // (143, 118, 0) brightened to read at 4.5:1
    layer->wrapped = true;
    layer->truncationMode = ui::LineBreakMode::MiddleTruncation;
    layer->setContentsScale(ui::Screen::mainScreen().scale());
    banner->layer().addSublayer(layer);
    banner->textLayer_ = layer;

    banner->notificationID_ = notificationID;
    banner->setTag(kTag);
    banner->settingButton_->setEnabled(notificationID == 3001 || notificationID == 3002);
    std::weak_ptr<ui::View> weak = banner;
    banner->observer_ = fnd::NotificationCenter::defaultCenter().addObserver(
        kNotificationNotificationView, nullptr, [weak](const fnd::Notification& n) {
            if (auto self = weak.lock()) static_cast<NotificationView&>(*self).notificationHandler(n);
        });
    const double h = banner->frame().height();
    banner->setFrame(ui::Rect(0, -h, view.bounds().width(), h));
    view.addSubview(banner);
    ui::View::animate(kSlideIn, [&] { banner->setFrame(ui::Rect(0, 0, view.bounds().width(), h)); });
    return banner;
}

void NotificationView::hideNotificationWithID(int notificationID) {
    fnd::NotificationCenter::defaultCenter().post(kNotificationNotificationView, nullptr, fnd::Value(notificationID));
}

void NotificationView::notificationHandler(const fnd::Notification&) { clickClose(); }

void NotificationView::stopObserving() {
    if (observer_) fnd::NotificationCenter::defaultCenter().removeObserver(observer_);
    observer_ = 0;
}

void NotificationView::clickClose() {
    stopObserving();
    const ui::Size s = frame().size;
    auto me = sharedFromThis();
    ui::View::animate(kSlideOut, [&] { setFrame(ui::Rect(0, -s.height, s.width, s.height)); },
                      [me](bool) { me->removeFromSuperview(); });
}

void NotificationView::clickSetting() { fnd::NotificationCenter::defaultCenter().post(kSettingViewShow); }
