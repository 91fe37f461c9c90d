#include "UI/MenuController.h"

#include <algorithm>
#include <cmath>

#include "Foundation/Sandbox.h"
#include "UI/Button.h"
#include "UI/Painter.h"
#include "UI/Pasteboard.h"
#include "UI/Responder.h"
#include "UI/Screen.h"
#include "UI/Text.h"
#include "UI/Window.h"
#include "UI/SystemText.h"

namespace ui {

namespace {
constexpr double kMenuHeight = 38;
constexpr double kItemPadding = 12;
constexpr double kMenuGap = 6;
constexpr double kScreenMargin = 5;
// Over the keyboard, which the menu must not hide behind.
constexpr WindowLevel kMenuLevel = 10001;

// The dark rounded bar the item buttons sit on, with a hairline between neighbours.
class MenuBarView : public View {
public:
    using View::View;
    std::string className() const override { return "EditMenu"; }
    void drawRect(Painter& p, const Rect& r) override {
        p.setFillColor(Color(0.1, 0.1, 0.12, 0.92));
        p.addRoundedRect(r, 7);
        p.fillPath();
        p.setFillColor(Color::white(1, 0.25));
        for (std::size_t i = 1; i < subviews().size(); ++i) {
            double x = subviews()[i]->frame().x();
            p.fillRect(Rect(x - 0.5, r.y() + 6, 1, r.height() - 12));
        }
    }
};

Font itemFont() { return Font::boldSystemFontOfSize(14); }

MenuController* made = nullptr;  // main thread only
}  // namespace

MenuController& MenuController::sharedMenuController() {
    static MenuController* m = [] {
        auto* menu = new MenuController;
        fnd::Sandbox::addResetHook([menu] { menu->reset(); });
        made = menu;
        return menu;
    }();
    return *m;
}

const std::vector<MenuController::Item>& MenuController::standardItems() {
    static const std::vector<Item> items = {
        {"cut:", "Cut"}, {"copy:", "Copy"}, {"paste:", "Paste"}, {"select:", "Select"}, {"selectAll:", "Select All"}};
    return items;
}

void MenuController::setTargetRect(const Rect& rect, const View* view) {
    targetRect_ = view ? view->convertRectToView(rect, nullptr) : rect;
    if (view && view->window()) {
        Rect wf = view->window()->frame();
        targetRect_.origin.x += wf.x();
        targetRect_.origin.y += wf.y();
    }
}

void MenuController::setMenuVisible(bool visible, bool) {
    if (!visible) {
        if (asking_) hiddenWhileAsking_ = true;
        hide();
        return;
    }
    if (asking_) return;
    Responder* responder = Responder::firstResponder();
    if (!responder) return hide();
    asking_ = true;
    hiddenWhileAsking_ = false;
    std::vector<Item> offered;
    bool pasteboardHasText = !Pasteboard::generalPasteboard().string().empty();
    for (const Item& item : standardItems()) {
        if (std::string(item.action) == "paste:" && !pasteboardHasText) continue;
        if (responder->canPerformAction(item.action)) offered.push_back(item);
    }
    asking_ = false;
    if (hiddenWhileAsking_ || offered.empty()) return hide();
    items_ = std::move(offered);
    target_ = responder;
    visible_ = true;
    build();
}

void MenuController::build() {
    Font font = itemFont();
    std::vector<double> widths;
    double total = 0;
    for (const Item& item : items_) {
        widths.push_back(std::ceil(sizeWithFont(systemText(item.title), font).width) + 2 * kItemPadding);
        total += widths.back();
    }
    Rect screen = Screen::mainScreen().bounds();
    double x = std::clamp(targetRect_.midX() - total / 2, kScreenMargin, std::max(kScreenMargin, screen.width() - kScreenMargin - total));
    // Above the target where there is room under the status bar, else below it.
    double y = targetRect_.y() - kMenuGap - kMenuHeight;
    if (y < 20) y = targetRect_.maxY() + kMenuGap;
    Rect frame(std::floor(x), std::floor(y), total, kMenuHeight);

    if (!window_) {
        window_ = std::make_shared<Window>(frame);
        window_->setWindowLevel(kMenuLevel);
        window_->setBackgroundColor(Color::clear());
        window_->setOpaque(false);
    }
    window_->setFrame(frame);
    for (auto sub : window_->subviews()) sub->removeFromSuperview();
    auto bar = std::make_shared<MenuBarView>(Rect(0, 0, total, kMenuHeight));
    bar->setOpaque(false);
    bar->setBackgroundColor(Color::clear());
    // The menu lies over the texts near its target until a touch hides it: a layer over the
    // screen, not a part of its layout that covers them.
    bar->setDrawsOverContent(true);
    double left = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        auto button = std::make_shared<Button>(Rect(left, 0, widths[i], kMenuHeight));
        button->setTitle(systemText(items_[i].title));
        labelInEnglish(*button, items_[i].title);
        button->setTitleColor(Color::whiteColor());
        button->setTitleColor(Color::white(0.7), ControlStateHighlighted);
        button->titleLabel().setFont(font);
        std::string title = items_[i].title;
        button->addTarget(this, [this, title] { performItem(title); }, ControlEventTouchUpInside);
        bar->addSubview(button);
        left += widths[i];
    }
    window_->addSubview(bar);
    window_->setHidden(false);
}

std::vector<std::string> MenuController::menuItemTitles() const {
    std::vector<std::string> out;
    if (!visible_) return out;
    for (const Item& item : items_) out.push_back(item.title);
    return out;
}

bool MenuController::performItem(const std::string& title) {
    if (!visible_) return false;
    auto it = std::find_if(items_.begin(), items_.end(), [&](const Item& i) { return title == i.title; });
    if (it == items_.end()) return false;
    std::string action = it->action;
    hide();
    Responder* responder = Responder::firstResponder();
    return responder && responder->performEditAction(action);
}

void MenuController::touchBegan(const Window* window) {
    if (visible_ && window != window_.get()) hide();
}

void MenuController::responderResigned(const Responder* responder) {
    if (made && made->visible_ && responder == made->target_) made->hide();
}

void MenuController::hide() {
    visible_ = false;
    target_ = nullptr;
    items_.clear();
    // The buttons stay until the next showing: a tap on one may be what hides the menu.
    if (window_) window_->setHidden(true);
}

void MenuController::reset() {
    hide();
    asking_ = false;
    window_.reset();
}

}  // namespace ui
