#pragma once
// The password keeper's first screen. A first visit asks for a new master password, a later one for
// the master password behind the safe door; once the user is in, the door opens and the keeper's
// list, hosted in a navigation stack of its own under the door, slides in. It also tells the user
// about a damaged store and about saves that failed.
#include <memory>
#include <string>
#include <vector>

#include "PasswordKeeper/Controllers/PCLoginViewController.h"
#include "UI/AlertView.h"
#include "UI/NavigationController.h"
#include "ZadiviDav/Controllers/BasicViewController.h"

class PasswordListViewController;

class PCStartViewController : public BasicViewController,
                              public PCLoginViewControllerDelegate,
                              public ui::NavigationControllerDelegate,
                              public ui::AlertViewDelegate {
public:
    static constexpr double kDoorSlideDuration = 0.4;

    PCStartViewController();
    ~PCStartViewController() override;
    std::string className() const override { return "PCStartViewController"; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    bool isLogin() const { return bIsLogin_; }
    bool hasEnteredList() const { return bHasEnteredList_; }
    void setHasEnteredList(bool entered) { bHasEnteredList_ = entered; }
    PasswordListViewController& pwdListVc() const { return *pwdListVc_; }
    ui::NavigationController& navList() const { return *navList_; }
    // Null once the door has opened.
    PCLoginViewController* loginVc() const { return loginVc_.get(); }
    ui::NavigationController* navRegister() const { return navRegister_.get(); }

    void loginSuccessfully() override;
    void unpackPwdNotes();
    void unpackPwdNoteDone();
    void handleSaveChangeErr();
    void didEnterBackground();
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

protected:
    std::vector<ui::ViewController*> appearanceChildren() const override;

private:
    std::shared_ptr<ui::View> doorView() const;

    std::shared_ptr<PCLoginViewController> loginVc_;
    std::shared_ptr<ui::NavigationController> navRegister_, navList_;
    std::shared_ptr<PasswordListViewController> pwdListVc_;
    std::shared_ptr<ui::AlertView> alert_, alertPasswordVovaroDataError_, alertSaveError_;
    // An intact store that cannot be written, or one that cannot be read now: told as such, never
    // as damaged, and left as it is.
    std::shared_ptr<ui::AlertView> alertReadOnlyStore_, alertUnreadableStore_;
    bool bIsLogin_ = false, bHasEnteredList_ = false;
    char observers_ = 0;
};
