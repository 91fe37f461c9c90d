#pragma once
// An action sheet: a title and a column of buttons sliding up from the bottom of the screen, the
// destructive button first and the cancel button last, in a window of its own.
#include <memory>
#include <string>
#include <vector>

#include "UI/PopupView.h"

namespace ui {

class ActionSheet;
class BarButtonItem;
class Label;
class TabBar;
class Toolbar;

// The phone's action-sheet protocol (the "actionSheet" keyword is kept; see AlertViewDelegate).
class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(ActionSheet&, int buttonIndex) { (void)buttonIndex; }
    virtual void actionSheetCancel(ActionSheet&) {}
    virtual void willPresentActionSheet(ActionSheet&) {}
    virtual void didPresentActionSheet(ActionSheet&) {}
    virtual void actionSheetWillDismissWithButtonIndex(ActionSheet&, int buttonIndex) { (void)buttonIndex; }
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet&, int buttonIndex) { (void)buttonIndex; }
};

enum class ActionSheetStyle { Automatic, Default, BlackTranslucent, BlackOpaque };

class ActionSheet : public PopupView {
public:
    // Empty titles mean no such button. Indices: destructive 0 (when given), the others in order,
    // then cancel.
    ActionSheet(const std::string& title, ActionSheetDelegate* delegate, const std::string& cancelButtonTitle,
                const std::string& destructiveButtonTitle, const std::vector<std::string>& otherButtonTitles = {});
    ~ActionSheet() override;
    std::string className() const override { return "ActionSheet"; }

    ActionSheetDelegate* delegate() const { return delegate_; }
    void setDelegate(ActionSheetDelegate* d) { delegate_ = d; }  // not owned
    int destructiveButtonIndex() const { return destructiveButtonIndex_; }
    void setDestructiveButtonIndex(int i) { destructiveButtonIndex_ = i; }
    int firstOtherButtonIndex() const;
    ActionSheetStyle actionSheetStyle = ActionSheetStyle::Automatic;

    // All of these slide the sheet up from the bottom of the screen, as on the phone.
    void showInView(View* view);
    void showFromToolbar(Toolbar* toolbar);
    void showFromTabBar(TabBar* tabBar);
    void showFromRect(const Rect& rect, View* view, bool animated);
    void showFromBarButtonItem(BarButtonItem* item, bool animated);

protected:
    void placeInWindow(Window& window) override;
    void notifyWillPresent() override;
    void notifyDidPresent() override;
    void notifyClicked(int index) override;
    void notifyWillDismiss(int index) override;
    void notifyDidDismiss(int index) override;

private:
    ActionSheetDelegate* delegate_;
    int destructiveButtonIndex_ = -1;
    std::shared_ptr<Label> titleLabel_;
};

}  // namespace ui
