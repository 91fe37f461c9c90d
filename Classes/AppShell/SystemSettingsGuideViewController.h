#pragma once
// The dropped-down settings guide: two rows of four buttons, a close button, and under a tapped
// button its page from SystemSettingsGuide.plist, opened like a folder between the rows with an
// arrow pointing at the button.
#include <memory>
#include <string>

#include "AppShell/SystemSettingsButtonView.h"
#include "UI/ViewController.h"

namespace ui {
class Button;
class ImageView;
}  // namespace ui

class SystemSettingsContentViewController;
class SystemSettingsGuideViewController;

class SystemSettingsGuideViewControllerDelegate {
public:
    virtual ~SystemSettingsGuideViewControllerDelegate() = default;
    virtual void systemSettingsGuideViewController(SystemSettingsGuideViewController&, bool hiddenGuidView) {
        (void)hiddenGuidView;
    }
};

class SystemSettingsGuideViewController : public ui::ViewController, public SystemSettingsButtonViewDelegate {
public:
    // Where the guide view settles: its centre, on the 320 x 480 it is laid out for.
    static constexpr double kSettledCentreY = 250;

    SystemSettingsGuideViewController();
    ~SystemSettingsGuideViewController() override;
    std::string className() const override { return "SystemSettingsGuideViewController"; }
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void systemSettingsButtonView(SystemSettingsButtonView& row, int tapIndex) override;
    // A touch in the guide view above y 6 or below y 177 closes the guide.
    void touchEndedAt(ui::Point p);

    SystemSettingsButtonView& upperRow() const { return *upper_; }
    SystemSettingsButtonView& lowerRow() const { return *lower_; }
    ui::Button& closeButton() const { return *close_; }
    ui::ImageView* upArrow() const { return arrowUp_.get(); }
    ui::ImageView* downArrow() const { return arrowDown_.get(); }
    SystemSettingsContentViewController* contentController() const { return content_.get(); }

    SystemSettingsGuideViewControllerDelegate* delegate = nullptr;  // not owned

private:
    void _animateDropDown();
    void _selectItem(int page);
    void _closeGuide();

    std::shared_ptr<SystemSettingsButtonView> upper_, lower_;
    std::shared_ptr<ui::Button> close_;
    std::shared_ptr<ui::ImageView> arrowUp_, arrowDown_;
    std::shared_ptr<SystemSettingsContentViewController> content_;
};
