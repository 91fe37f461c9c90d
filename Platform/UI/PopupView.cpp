#include "UI/PopupView.h"

#include <algorithm>

#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/Screen.h"
#include "UI/Window.h"

namespace ui {

namespace {
constexpr double kPresentDuration = 0.3;
constexpr double kDismissDuration = 0.2;

// Never destroyed: popups still shown at exit must not outlive the application object.
std::vector<std::shared_ptr<PopupView>>& shownList() {
    static auto* list = [] {
        // A new sandbox is a new run: nothing of the last one stays on screen.
        fnd::Sandbox::addResetHook([] { PopupView::dismissAllSilently(); });
        return new std::vector<std::shared_ptr<PopupView>>();
    }();
    return *list;
}

// Popups fading out: their overlay window and they hold each other until the fade ends.
std::vector<std::shared_ptr<PopupView>>& dismissingList() {
    static auto* list = new std::vector<std::shared_ptr<PopupView>>();
    return *list;
}
}  // namespace

PopupView::PopupView() = default;

PopupView::~PopupView() {
    if (presentTask_) fnd::RunLoop::main().cancel(presentTask_);
}

int PopupView::addButtonWithTitle(const std::string& title) {
    buttonTitles_.push_back(title);
    return int(buttonTitles_.size()) - 1;
}

std::string PopupView::buttonTitleAtIndex(int index) const {
    return index >= 0 && index < int(buttonTitles_.size()) ? buttonTitles_[std::size_t(index)] : std::string();
}

int PopupView::indexOfButtonTitle(const std::string& title) const {
    auto it = std::find(buttonTitles_.begin(), buttonTitles_.end(), title);
    return it == buttonTitles_.end() ? -1 : int(it - buttonTitles_.begin());
}

void PopupView::setButtonAccessibilityLabel(int index, const std::string& label) {
    if (index < 0 || index >= int(buttonTitles_.size())) return;
    if (buttonLabels_.size() <= std::size_t(index)) buttonLabels_.resize(std::size_t(index) + 1);
    buttonLabels_[std::size_t(index)] = label;
    if (Button* b = buttonAtIndex(index)) b->setAccessibilityLabel(label);
}

Button* PopupView::buttonAtIndex(int index) const {
    return index >= 0 && index < int(buttons_.size()) ? buttons_[std::size_t(index)].get() : nullptr;
}

void PopupView::buildButtons(const std::vector<int>& order) {
    for (auto& b : buttons_)
        if (b) b->removeFromSuperview();
    buttons_.assign(buttonTitles_.size(), nullptr);
    for (int index : order) {
        if (index < 0 || index >= int(buttonTitles_.size())) continue;
        auto b = std::make_shared<Button>();
        b->setTitle(buttonTitles_[std::size_t(index)]);
        if (std::size_t(index) < buttonLabels_.size()) b->setAccessibilityLabel(buttonLabels_[std::size_t(index)]);
        std::weak_ptr<View> weak = weak_from_this();
        b->addTarget(this, [weak, index] {
            if (auto self = std::static_pointer_cast<PopupView>(weak.lock())) self->pressButton(index);
        }, ControlEventTouchUpInside);
        addSubview(b);
        buttons_[std::size_t(index)] = b;
    }
}

void PopupView::present(bool animated) {
    if (visible_) return;
    auto self = std::static_pointer_cast<PopupView>(shared_from_this());
    visible_ = true;
    shownList().push_back(self);
    overlay_ = std::make_shared<Window>(Screen::mainScreen().bounds());
    overlay_->setWindowLevel(WindowLevelAlert);
    overlay_->setBackgroundColor(Color::white(0, 0.4));
    notifyWillPresent();
    placeInWindow(*overlay_);
    Window* key = Application::sharedApplication().keyWindow();
    previousKey_ = key ? key->weak_from_this() : std::weak_ptr<View>();
    overlay_->makeKeyAndVisible();
    if (!animated) {
        notifyDidPresent();
        return;
    }
    std::weak_ptr<View> weak = self;
    presentTask_ = fnd::RunLoop::main().postAfter(kPresentDuration, [weak] {
        if (auto p = std::static_pointer_cast<PopupView>(weak.lock())) {
            p->presentTask_ = 0;
            if (p->visible_) p->notifyDidPresent();
        }
    });
}

void PopupView::pressButton(int index) {
    if (!visible_) return;
    auto keep = shared_from_this();
    notifyClicked(index);
    dismissWithClickedButtonIndex(index, true);
}

void PopupView::dismissWithClickedButtonIndex(int index, bool animated) {
    if (!visible_) return;
    auto self = std::static_pointer_cast<PopupView>(shared_from_this());
    visible_ = false;
    if (presentTask_) {
        // Dismissed before it finished appearing: it still reports that it appeared.
        fnd::RunLoop::main().cancel(presentTask_);
        presentTask_ = 0;
        notifyDidPresent();
    }
    auto& list = shownList();
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
    notifyWillDismiss(index);
    if (!animated) {
        finishDismiss(index);
        return;
    }
    View::animate(kDismissDuration, [&] { setAlpha(0); });
    dismissingList().push_back(self);
    fnd::RunLoop::main().postAfter(kDismissDuration, [self, index] { self->finishDismiss(index); });
}

void PopupView::finishDismiss(int index) {
    auto& fading = dismissingList();
    fading.erase(std::remove(fading.begin(), fading.end(), shared_from_this()), fading.end());
    removeFromSuperview();
    setAlpha(1);
    if (overlay_) overlay_->setHidden(true);
    if (auto prev = std::dynamic_pointer_cast<Window>(previousKey_.lock()); prev && !prev->isHidden()) prev->makeKeyWindow();
    overlay_.reset();
    notifyDidDismiss(index);
}

std::vector<std::shared_ptr<PopupView>> PopupView::shownPopups() { return shownList(); }

bool PopupView::pressButtonTitled(const std::string& title) {
    auto list = shownList();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        int index = (*it)->indexOfButtonTitle(title);
        if (index < 0) {
            const auto& labels = (*it)->buttonLabels_;
            auto hit = std::find(labels.begin(), labels.end(), title);
            if (hit != labels.end() && !title.empty()) index = int(hit - labels.begin());
        }
        if (index >= 0) {
            (*it)->pressButton(index);
            return true;
        }
    }
    return false;
}

void PopupView::dismissAllSilently() {
    auto list = std::move(shownList());
    shownList().clear();
    // Those still fading out go too: a run that ends mid-fade never finishes them.
    for (auto& p : dismissingList()) list.push_back(p);
    dismissingList().clear();
    for (auto& p : list) {
        p->visible_ = false;
        if (p->presentTask_) fnd::RunLoop::main().cancel(p->presentTask_), p->presentTask_ = 0;
        p->removeFromSuperview();
        if (p->overlay_) p->overlay_->setHidden(true);
        p->overlay_.reset();
    }
}

}  // namespace ui
