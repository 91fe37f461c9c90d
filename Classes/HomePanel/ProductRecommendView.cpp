#include "HomePanel/ProductRecommendView.h"

#include "AppShell/Configuration.h"
#include "Foundation/Timer.h"
#include "HomePanel/HomePanelSettings.h"
#include "HomePanel/MainPanelModules.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Screen.h"

namespace {

std::shared_ptr<ui::Button> boardButton(const ui::Rect& frame, const std::string& title, bool greenWhenNormal) {
    auto b = std::make_shared<ui::Button>(frame);
    b->setTitle(title);
    auto normal = ui::Image::imageNamed("backup_button_normal.png")->stretchableImage(10, 2);
    auto click = ui::Image::imageNamed("backup_button_click.png")->stretchableImage(10, 2);
    // A green (61, 169, 23) and a grey, darkened to read at 4.5:1.
    const ui::Color green = ui::Color::rgb255(41, 114, 16), grey = ui::Color::white(0.42);
    b->setBackgroundImage(greenWhenNormal ? click : normal, ui::ControlStateNormal);
    b->setBackgroundImage(greenWhenNormal ? normal : click, ui::ControlStateHighlighted);
    b->setTitleColor(greenWhenNormal ? green : grey, ui::ControlStateNormal);
    b->setTitleColor(greenWhenNormal ? grey : green, ui::ControlStateHighlighted);
    return b;
}

// Statistics events of the three companion applications, chosen by their store ids.
int eventForAppId(const std::string& appId) {
    if (appId.empty()) return 0;
    if (appId == homePanelSettingString("BatteryAppStoreId")) return 15000;
    if (appId == homePanelSettingString("NetworkAppStoreId")) return 15001;
    if (appId == homePanelSettingString("AntiTheftAppStoreId")) return 15002;
    return 0;
}

}  // namespace

class ProductRecommendView::JumpDelegate : public ui::AnimationDelegate {
public:
    explicit JumpDelegate(ProductRecommendView* v) : view(v) {}
    void animationDidStop(ui::Animation& a, bool) override {
        if (view && a.valueForKey("tag") == fnd::Value("jump")) view->jumpEnded();
    }
    ProductRecommendView* view;
};

ProductRecommendView::ProductRecommendView(const ui::Rect& frame) : ui::View(frame) {
    setClipsToBounds(true);
    setAutoresizesSubviews(false);
    setBackgroundColor(ui::Color(0, 0, 0, 0.5));
    vPoster_ = std::make_shared<ui::View>(ui::Rect(22, 40, 275, 360));
    vPoster_->setCenter({160, frame.height() / 2});
    vPoster_->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleRightMargin | ui::FlexibleTopMargin |
                                  ui::FlexibleBottomMargin | ui::FlexibleWidth | ui::FlexibleHeight);
    vPoster_->setAutoresizesSubviews(false);
    vPoster_->setBackgroundColor(ui::Color::clear());
    imgvProduct_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 275, 300));
    vPoster_->addSubview(imgvProduct_);
    auto board = std::make_shared<ui::ImageView>(ui::Image::imageNamed("adv_board_bottom.png")->stretchableImage(10, 10));
    board->setFrame(ui::Rect(0, 300, 275, 60));
    vPoster_->addSubview(board);
    btnCancel_ = boardButton(ui::Rect(18, 310, 90, 38), "关闭", false);
    btnCancel_->addTarget(this, [this] { doTapCancelButton(); }, ui::ControlEventTouchUpInside);
    vPoster_->addSubview(btnCancel_);
    btnConfirm_ = boardButton(ui::Rect(118, 310, 140, 40), "立即启用", true);
    btnConfirm_->addTarget(this, [this] { doTapConfirmButton(); }, ui::ControlEventTouchUpInside);
    vPoster_->addSubview(btnConfirm_);
    addSubview(vPoster_);
    btnIcon_ = std::make_shared<ui::Button>(ui::Rect(0, 0, 30, 30));
    btnIcon_->setBackgroundColor(ui::Color::clear());
    btnIcon_->setHidden(true);
    btnIcon_->addTarget(this, [this] { btnIconTapped(); }, ui::ControlEventTouchUpInside);
    addSubview(btnIcon_);
    jumpDelegate_ = std::make_shared<JumpDelegate>(this);
}

ProductRecommendView::~ProductRecommendView() {
    jumpDelegate_->view = nullptr;
    if (timer_) timer_->invalidate();
}

ui::View& ProductRecommendView::posterPanel() const { return *vPoster_; }

void ProductRecommendView::setPoster(std::shared_ptr<const ui::Image> poster) { imgvProduct_->setImage(std::move(poster)); }

void ProductRecommendView::setIcon(std::shared_ptr<const ui::Image> icon) { btnIcon_->setImage(std::move(icon)); }

ui::Point ProductRecommendView::cornerPoint() const {
    const ui::Rect c = superview() ? superview()->bounds() : ui::Screen::mainScreen().bounds();
    return {c.width() - 32, c.height() - 32};
}

void ProductRecommendView::posterState() {
    setFrame(ui::Rect(0, 0, 320, ui::Screen::mainScreen().bounds().height() - 20));
    setBackgroundColor(ui::Color(0, 0, 0, 0.5));
    vPoster_->setHidden(false);
    btnIcon_->setHidden(true);
}

void ProductRecommendView::iconState() {
    setFrame(ui::Rect(155, 100, 30, 30));
    vPoster_->setHidden(true);
    btnIcon_->setHidden(false);
}

void ProductRecommendView::show(bool poster) {
    if (poster) {
        posterState();
        didAnimationStop();
    } else {
        setBackgroundColor(ui::Color::clear());
        iconState();
        setCenter(cornerPoint());
    }
}

void ProductRecommendView::didAnimationStop() {
    auto pop = ui::KeyframeAnimation::animationWithKeyPath("transform");
    pop->values = {ui::Transform::scale(0.5, 0.5), ui::Transform::scale(1.2, 1.2), ui::Transform::scale(0.9, 0.9),
                   ui::Transform::identity()};
    pop->duration = 0.5;
    pop->timingFunction = ui::TimingFunction::easeInEaseOut();
    pop->removedOnCompletion = true;
    vPoster_->layer().addAnimation(pop, "pop");
    vPoster_->setTransform(ui::Transform::identity());
}

void ProductRecommendView::doTapCancelButton() {
    setBackgroundColor(ui::Color::clear());
    setAutoresizesSubviews(true);
    vPoster_->setAutoresizesSubviews(true);
    std::weak_ptr<ui::View> weak = weak_from_this();
    ui::View::animate(
        0.4, 0, ui::AnimationOptionCurveEaseInOut, [this] { setFrame(ui::Rect(155, 100, 30, 30)); },
        [weak](bool) {
            if (auto self = std::static_pointer_cast<ProductRecommendView>(weak.lock())) self->animationJump();
        });
}

void ProductRecommendView::animationJump() {
    iconState();
    const ui::Point e = cornerPoint();
    auto jump = ui::KeyframeAnimation::animationWithKeyPath("position");
    jump->pathMoveTo({155, 100});
    jump->pathQuadCurveTo({340, 0}, e);
    jump->pathQuadCurveTo({e.x, 300}, e);
    jump->pathQuadCurveTo({e.x, 370}, e);
    jump->duration = 1;
    jump->fillMode = ui::FillMode::Forwards;
    jump->removedOnCompletion = false;
    jump->setValue(fnd::Value("jump"), "tag");
    jump->delegate = jumpDelegate_;
    layer().addAnimation(jump, "jump");
}

void ProductRecommendView::jumpEnded() {
    layer().removeAllAnimations();
    setCenter(cornerPoint());
    if (delegate_) delegate_->productRecommendCompleteAnimation(*this);
}

void ProductRecommendView::doTapConfirmButton() {
    if (Configuration::objectForKey("KeyJoinUserExperience").truth()) {
        const int event = eventForAppId(appId_);
        auto& count = MainPanelModules::shared().countEvent;
        if (event && count) count(event);
    }
    ui::Application::sharedApplication().openURL(appStoreURL(appId_));
    ui::View::animate(1, 0, ui::AnimationOptionCurveEaseInOut, [this] { setAlpha(0); });
}

void ProductRecommendView::btnIconTapped() {
    if (timer_) timer_->invalidate();
    timer_.reset();
    isShake_ = false;
    if (delegate_ && delegate_->respondsToIconTapped()) {
        const ui::Rect f = frame();
        const ui::Size is = btnIcon_->frame().size;
        delegate_->productRecommendIconTapped(*this, {f.x() + is.width / 2, f.y() + is.height / 2});
    }
}

void ProductRecommendView::changeShakeState() {
    isShake_ = !isShake_;
    if (isShake_) {
        wobbleRight_ = true;
        wobble();
    }
}

void ProductRecommendView::wobble() {
    std::weak_ptr<ui::View> weak = weak_from_this();
    if (!isShake_) {
        setTransform(ui::Transform::identity());
        return;
    }
    const double angle = wobbleRight_ ? 0.34 : -0.34;
    wobbleRight_ = !wobbleRight_;
    ui::View::animate(
        0.3, [this, angle] { setTransform(ui::Transform::rotation(angle)); },
        [weak](bool) {
            if (auto self = std::static_pointer_cast<ProductRecommendView>(weak.lock())) self->wobble();
        });
}
