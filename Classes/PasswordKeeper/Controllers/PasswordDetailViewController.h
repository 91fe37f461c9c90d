#pragma once
// The keeper's entry form: adds an account, or shows, changes and deletes a stored one. The Save
// buttons appear once something differs from what the form opened with; a save is confirmed (by the
// tick, or by the congratulation for the first additions) only when the store took it, otherwise the
// input stays for another try.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PasswordKeeper/Controllers/ShowListViewController.h"
#include "PasswordKeeper/Views/PasswordDetailView.h"
#include "Store/ManagedObject.h"
#include "UI/AlertView.h"
#include "ZadiviDav/Controllers/BasicViewController.h"

class IndicatorView;
class PasswordListViewController;

class PasswordDetailViewController : public BasicViewController,
                                     public PasswordDetailDelegate,
                                     public ShowListOwner,
                                     public ui::AlertViewDelegate {
public:
    static constexpr int kDeleteTag = 2046;
    static constexpr int kLeaveTag = 1573;
    static constexpr double kTickFadeIn = 0.8;
    // The congratulation follows at most this many additions in all.
    static constexpr int kCongratulatedAdditions = 3;

    PasswordDetailViewController();
    ~PasswordDetailViewController() override;
    std::string className() const override { return "PasswordDetailViewController"; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    PasswordDetailView& pwdDetailView() const { return *pwdDetailView_; }
    ShowListViewController& listMenuVC() const { return *listMenuVC_; }
    const store::ObjectID& objectID() const { return objectID_; }
    void setObjectID(const store::ObjectID& id) { objectID_ = id; }
    int selectedRow() const { return selectedRow_; }
    void setSelectedRow(int row) { selectedRow_ = row; }
    // The congratulation comes at most once while the application runs.
    static bool canShowAlertAfterAdding();
    static void setCanShowAlertAfterAdding(bool can);

    void saveUserInfo();
    void btnRetClick();
    void deleteAccountAlert();
    void pressPickBtn();
    void pressDetailBtn();
    void setUpUserInfo(const store::ObjectID& objectID);
    // The save dictionary; none when there is no category to file the account under.
    std::optional<fnd::Dictionary> getUserInfo();

    void userInformationChanged() override;
    std::shared_ptr<LabelBtnTextField> getlblBtnTextTitleContent() override;
    void addlblBtnTextTitle(const std::shared_ptr<LabelBtnTextField>& field) override;
    void setCategoryTitleContent(bool open) override;
    void setlblBtnTextTitle(const std::string& iconName, const std::string& categoryName,
                            const std::shared_ptr<LabelBtnTextField>& field) override;
    void setChooseListMenuRow(int row, int lastRow) override;
    std::shared_ptr<ui::View> listMenuHostView() override { return view(); }

    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) override;

    // The tick overlay, once shown.
    IndicatorView* tickIndicator() const { return indicator_.get(); }

private:
    PasswordListViewController* listBelow() const;
    store::ObjectPtr chosenCategory();
    void showAlert();
    void deleteAccount();
    void promptAlert(const std::string& message);
    bool stored() const { return !objectID_.isNull(); }

    store::ObjectID objectID_;
    int selectedRow_ = -1, selectListMenu_ = -1;
    store::ObjectPtr categoryInfo_;
    std::vector<store::ObjectPtr> categories_;
    bool categoryChanged_ = false;
    struct Compare {
        std::string type, name, account, password, remark;
        std::int64_t categoryId = 0;
    } compare_;
    std::shared_ptr<PasswordDetailView> pwdDetailView_;
    std::shared_ptr<ShowListViewController> listMenuVC_;
    std::shared_ptr<IndicatorView> indicator_;
    std::shared_ptr<ui::View> tickCover_;
    std::shared_ptr<ui::AlertView> alertView_, alertViewPwd_, alertChooseCategory_, alertBackup_;
    char keyboardObservers_ = 0;
};
