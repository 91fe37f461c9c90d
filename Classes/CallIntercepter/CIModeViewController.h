#pragma once
// The Mode tab: the five blocking modes with their check marks, the offers to fill an empty
// black or white list, the confirmation before interception is switched off, and the way to the
// settings screen.
#include <memory>
#include <string>
#include <vector>

#include "CallIntercepter/CIPopupGuard.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/AlertView.h"
#include "UI/TableView.h"
#include "UI/ViewController.h"

class CustomAlertView;

class CIModeViewController : public ui::ViewController,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate,
                             public ui::AlertViewDelegate,
                             public NavigationControllerDelegate {
public:
    enum AlertTag { kOfferBlackList = 1001, kOfferWhiteList = 1002, kConfirmOff = 1003, kNotice = 1004 };

    ~CIModeViewController() override;
    std::string className() const override { return "CIModeViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The toast: the previous one goes, the new one shows at the top of the screen's view.
    void popupAlert(const std::string& text);
    void _showAlertWithMessage(const std::string& text);
    void _goSettingViewCtrl();

    int numberOfRowsInSection(ui::TableView&, int) override { return 5; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 55; }
    void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    void didDeselectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    // The mode the check marks follow.
    int currentMode() const { return currentMode_; }
    ui::TableView& tableView() const { return *tableView_; }
    const std::shared_ptr<CustomAlertView>& customAlertView() const { return customAlertView_; }

    static const std::vector<std::string>& modeTitles();
    static const std::vector<std::string>& modeDetails();

private:
    void showOffer(int tag);
    void selectStoredMode();
    void setCheckBox(int row, bool checked);
    void hideToast();

    std::shared_ptr<ui::TableView> tableView_;
    int currentMode_ = 0;
    std::shared_ptr<CustomAlertView> customAlertView_;
    CIPopupGuard popups_;
};
