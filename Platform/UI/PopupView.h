#pragma once
// What alerts and action sheets share: a list of button titles with a cancel index, an overlay
// window of their own at the alert level while shown, dismissal with a button index, and the
// process's list of shown popups, which tests and the simulator read and press.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "UI/View.h"

namespace ui {

class Button;
class Window;

class PopupView : public View {
public:
    PopupView();
    ~PopupView() override;

    const std::string& title() const { return title_; }
    void setTitle(const std::string& t) { title_ = t, setNeedsLayout(); }

    int addButtonWithTitle(const std::string& title);
    int numberOfButtons() const { return int(buttonTitles_.size()); }
    // Empty for an index out of range.
    std::string buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return cancelButtonIndex_; }
    void setCancelButtonIndex(int i) { cancelButtonIndex_ = i; }
    // The index of the first button with this title, or -1.
    int indexOfButtonTitle(const std::string& title) const;
    // A name a script may press button `index` by besides its title: the system's English word
    // for a button titled in the phone's language.
    void setButtonAccessibilityLabel(int index, const std::string& label);
    // The button view showing button `index` while shown (null otherwise).
    Button* buttonAtIndex(int index) const;

    bool isVisible() const { return visible_; }
    // Takes the popup away as if button `index` had been chosen, without the clicked call.
    void dismissWithClickedButtonIndex(int index, bool animated);
    // What a tap on button `index` does: the clicked call, then dismissal with that index.
    void pressButton(int index);

    // Popups shown now, oldest first.
    static std::vector<std::shared_ptr<PopupView>> shownPopups();
    // Presses the button titled (else labelled) `title` on the newest shown popup that has one;
    // false when none has.
    static bool pressButtonTitled(const std::string& title);
    // Takes every shown popup away at once, without delegate calls (a fresh test or simulator run).
    static void dismissAllSilently();

protected:
    // Shows the popup in an overlay window; `place` puts the popup in it.
    void present(bool animated);
    // Lays the buttons out; each subclass places the panel.
    virtual void placeInWindow(Window& window) = 0;
    void buildButtons(const std::vector<int>& order);
    const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }
    const std::vector<std::string>& buttonTitles() const { return buttonTitles_; }

    // Delegate calls, in the subclass's protocol.
    virtual void notifyWillPresent() {}
    virtual void notifyDidPresent() {}
    virtual void notifyClicked(int index) { (void)index; }
    virtual void notifyWillDismiss(int index) { (void)index; }
    virtual void notifyDidDismiss(int index) { (void)index; }

    std::string title_;
    int cancelButtonIndex_ = -1;

private:
    void finishDismiss(int index);
    std::vector<std::string> buttonTitles_;
    std::vector<std::string> buttonLabels_;  // by index; shorter when the last ones have none
    std::vector<std::shared_ptr<Button>> buttons_;
    std::shared_ptr<Window> overlay_;
    std::weak_ptr<View> previousKey_;
    bool visible_ = false;
    std::uint64_t presentTask_ = 0;
};

}  // namespace ui
