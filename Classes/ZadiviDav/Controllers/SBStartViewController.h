#pragma once
// The vault's entry: the screen the home panel's vault tile pushes. It holds the vault's home list
// from the start, hidden, and lays over it the login (a password exists) or the registration
// screens (none does), each in a navigation of its own. When the user gets in, the list shows under
// the door, the door opens and the access screens go. It leaves the vault when the app says so
// ("NoitficationExitPhotoSafe") and shows the stores' errors.
#include <memory>
#include <string>

#include "UI/AlertView.h"
#include "UI/NavigationController.h"
#include "ZadiviDav/Controllers/BasicViewController.h"
#include "ZadiviDav/Controllers/SBLoginViewController.h"

class HomeViewController;

class SBStartViewController : public BasicViewController,
                              public SBLoginViewControllerDelegate,
                              public ui::NavigationControllerDelegate,
                              public ui::AlertViewDelegate {
public:
    SBStartViewController();
    ~SBStartViewController() override;
    std::string className() const override { return "SBStartViewController"; }

    bool isLogin() const { return isLogin_; }
    void setIsLogin(bool login) { isLogin_ = login; }
    bool hasEnteredList() const { return hasEnteredList_; }
    void setHasEnteredList(bool entered) { hasEnteredList_ = entered; }

    HomeViewController& homeViewController();
    // The access navigations while they stand (null before and after).
    ui::NavigationController* navLogin() const { return navLogin_.get(); }
    ui::NavigationController* navRegister() const { return navRegister_.get(); }
    SBLoginViewController* loginViewController() const { return loginVc_.get(); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void loginSuccessfully() override;
    void popToRootViewController() override;
    void openDoor();
    void openDoorDone();
    void showRegisterView();
    void startSaveDataInBackground();
    void handleSaveChangeErr();
    void resignInputFirstResponder();
    void becomeInputFirstResponder();

    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    // For the tests: the alerts as they stand.
    ui::AlertView* alertSaveError() const { return alertSaveError_.get(); }
    ui::AlertView* alertDataError() const { return alertDataError_.get(); }
    ui::AlertView* alertFileError() const { return alertFileError_.get(); }
    ui::AlertView* alertCredentialError() const { return alertCredentialError_.get(); }
    ui::AlertView* alertReadOnlyStore() const { return alertReadOnlyStore_.get(); }
    ui::AlertView* alertUnreadableStore() const { return alertUnreadableStore_.get(); }

protected:
    std::vector<ui::ViewController*> appearanceChildren() const override;

private:
    std::shared_ptr<ui::NavigationController> accessNavigation(std::shared_ptr<ui::ViewController> root);
    void showCredentialError(bool unreadable);

    std::shared_ptr<HomeViewController> homeVc_;
    std::shared_ptr<ui::NavigationController> navLogin_, navRegister_;
    std::shared_ptr<SBLoginViewController> loginVc_;
    bool isLogin_ = false;
    bool hasEnteredList_ = false;
    bool ignoringInteraction_ = false;
    std::shared_ptr<ui::AlertView> alertSaveError_, alertDataError_, alertFileError_, alertCredentialError_, alertReadOnlyStore_,
        alertUnreadableStore_;
    char observers_ = 0;
};
