#pragma once
// The shared edit menu: the bar of edit actions (Cut, Copy, Paste, Select, Select All) that a text
// input shows after a long press. Shown, it asks the first responder which actions it can perform
// (Paste only while the pasteboard holds text) and offers those; a tap on one runs it on the first
// responder and hides the menu. Any other touch, or the responder resigning, hides it too.
#include <memory>
#include <string>
#include <vector>

#include "UI/Geometry.h"

namespace ui {

class Responder;
class View;
class Window;

// How long a finger must stay down on a text input for its edit menu.
inline constexpr double kEditMenuPressDuration = 0.5;

class MenuController {
public:
    static MenuController& sharedMenuController();

    // The standard items in their order: action selector and title.
    struct Item {
        const char* action;
        const char* title;
    };
    static const std::vector<Item>& standardItems();

    bool isMenuVisible() const { return visible_; }
    // Showing asks the first responder; with no action it allows the menu stays hidden. An input
    // may hide the menu from inside its canPerformAction, which also keeps it hidden.
    void setMenuVisible(bool visible, bool animated = false);
    // Where the menu points: a rectangle in `view`'s coordinates.
    void setTargetRect(const Rect& rect, const View* view);
    // The titles offered now (empty while hidden).
    std::vector<std::string> menuItemTitles() const;
    // Runs the item titled `title` on the first responder, as a tap on it does; false when the
    // menu is hidden or holds no such item.
    bool performItem(const std::string& title);

    // A touch began in `window`: a touch outside the menu hides it.
    void touchBegan(const Window* window);
    // A responder resigned or went away: the menu it showed hides (nothing when no menu was made).
    static void responderResigned(const Responder* responder);
    // Hides the menu at once (a fresh test or simulator run).
    void reset();

private:
    MenuController() = default;
    void hide();
    void build();

    bool visible_ = false;
    bool asking_ = false;
    bool hiddenWhileAsking_ = false;
    const Responder* target_ = nullptr;
    Rect targetRect_;  // in screen coordinates
    std::vector<Item> items_;
    std::shared_ptr<Window> window_;
};

}  // namespace ui
