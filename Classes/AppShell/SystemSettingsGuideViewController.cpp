#include "AppShell/SystemSettingsGuideViewController.h"

#include "AppShell/SystemSettingsContentViewController.h"
#include "UI/Animation.h"
#include "UI/Button.h"
#include "UI/Event.h"
#include "UI/FolderOpening.h"
#include "UI/ImageView.h"

namespace {

// The guide view: touches that reach it (outside the rows' buttons) go to the controller.
class GuideRootView : public ui::View {
public:
    using ui::View::View;
    std::string className() const override { return "SystemSettingsGuideView"; }
    std::function<void(ui::Point)> onTouchEnded;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event&) override {
        if (!touches.empty() && onTouchEnded) onTouchEnded(touches.front()->locationInView(this));
    }
};

std::shared_ptr<ui::ImageView> arrow(const char* image) {
    auto v = std::make_shared<ui::ImageView>(ui::Image::imageNamed(image));
    v->sizeToFit();
    return v;
}

}  // namespace

SystemSettingsGuideViewController::SystemSettingsGuideViewController() = default;

SystemSettingsGuideViewController::~SystemSettingsGuideViewController() {
    if (isViewLoaded()) {
        ui::FolderOpening::closeFolder(*view());
        view()->layer().removeAllAnimations();
    }
}

void SystemSettingsGuideViewController::loadView() {
    auto v = std::make_shared<GuideRootView>(ui::Rect{0, 0, 320, 480});
    v->onTouchEnded = [this](ui::Point p) { touchEndedAt(p); };
    setView(v);
}

void SystemSettingsGuideViewController::viewDidLoad() {
    auto v = view();
    v->setBackgroundColor(ui::Color::clear());
    upper_ = std::make_shared<SystemSettingsUpperButtonView>(ui::Rect{10, 10, 300, 82});
    lower_ = std::make_shared<SystemSettingsLowerButtonView>(ui::Rect{10, 92, 300, 82});
    for (auto& row : {upper_, lower_}) {
        row->delegate = this;
        v->addSubview(row);
    }
    close_ = std::make_shared<ui::Button>(ui::Rect{0, 0, 25, 25});
    close_->setImage(ui::Image::imageNamed("ssg_close.png"));
    close_->setCenter({upper_->frame().maxX() - 5, upper_->frame().minY() + 5});
    close_->setAccessibilityLabel("Close");
    close_->addTarget(this, [this] { _closeGuide(); }, ui::ControlEventTouchUpInside);
    v->addSubview(close_);
}

void SystemSettingsGuideViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Laid out for a 320 x 480 screen; it drops from just above the screen.
    view()->setFrame({0, -480, 320, 480});
    _animateDropDown();
}

void SystemSettingsGuideViewController::_animateDropDown() {
    auto v = view();
    const ui::Point from = v->center();
    const ui::Point settled{160, kSettledCentreY};
    // Falls to its place, bounces back up by a thirteenth of its fall and settles.
    auto fall = ui::KeyframeAnimation::animationWithKeyPath("position");
    fall->pathMoveTo(from);
    fall->pathLineTo(settled);
    fall->pathLineTo({160, kSettledCentreY + (from.y - kSettledCentreY) / 13});
    fall->pathLineTo(settled);
    fall->removedOnCompletion = false;
    // As long as the group: a child's default length would outlast it and cut the bounce off.
    fall->duration = 0.2;
    auto straighten = ui::BasicAnimation::animationWithKeyPath("transform");
    straighten->toValue = ui::AnimValue(ui::Transform::identity());
    straighten->duration = 0.2;
    auto group = std::make_shared<ui::AnimationGroup>();
    group->animations = {fall, straighten};
    group->duration = 0.2;
    group->timingFunction = ui::TimingFunction::easeIn();
    v->layer().addAnimation(group, "animatePropDown");
    v->setCenter(settled);
    v->setTransform(ui::Transform::identity());
}

void SystemSettingsGuideViewController::systemSettingsButtonView(SystemSettingsButtonView& row, int index) {
    auto v = view();
    const bool upper = &row == upper_.get();
    const double rowBottom = upper_->frame().maxY();
    if (upper) {
        if (!arrowUp_) arrowUp_ = arrow("ssg_arrow_up.png");
        arrowUp_->setHidden(false);
        if (arrowDown_) arrowDown_->setHidden(true);
        arrowUp_->setCenter({index * 70.0 + 55, rowBottom - arrowUp_->frame().height() / 2 + 3});
    } else {
        if (!arrowDown_) arrowDown_ = arrow("ssg_arrow_down.png");
        arrowDown_->setHidden(false);
        if (arrowUp_) arrowUp_->setHidden(true);
        arrowDown_->setCenter(
            {index * 70.0 + 55, rowBottom + SystemSettingsContentViewController::kOpenHeight + arrowDown_->frame().height() / 2 - 3});
    }
    if (!content_) {
        content_ = std::make_shared<SystemSettingsContentViewController>();
        ui::Rect f = content_->view()->frame();
        f.origin.x = 11;
        content_->view()->setFrame(f);
    }
    _selectItem(upper ? index : index + 4);

    ui::FolderSteps steps;
    steps.open = [this](double duration) {
        content_->openGuideContent(0, duration);
        if (arrowUp_) view()->addSubview(arrowUp_);
    };
    steps.close = [this](double duration) {
        for (auto* a : {&arrowUp_, &arrowDown_}) {
            if (*a) (*a)->removeFromSuperview();
            a->reset();
        }
        content_->closeGuideContent(duration);
    };
    steps.opened = [this] {
        if (arrowDown_) view()->addSubview(arrowDown_);
    };
    auto content = content_->view();
    ui::FolderOpening::openFolder(content, {40, rowBottom + content->frame().height()}, *v, std::move(steps));
}

void SystemSettingsGuideViewController::_selectItem(int page) { content_->jumpViewToIndex(page); }

void SystemSettingsGuideViewController::touchEndedAt(ui::Point p) {
    if (p.y < 6 || p.y > 177) _closeGuide();
}

void SystemSettingsGuideViewController::_closeGuide() {
    if (delegate) delegate->systemSettingsGuideViewController(*this, true);
}
