#include "ContactsBackup/AccountManagementViewController.h"

#include <cmath>

#include "AccountCentre/UCChangePasswordController.h"
#include "AccountCentre/UCRegisterViewController.h"
#include "AppShell/AccountLoginState.h"
#include "ContactsBackup/DSNetworkAPI.h"
#include "ContactsBackup/DSNormalCell.h"
#include "ContactsBackup/DSScreenSupport.h"
#include "ContactsBackup/ViewController+BackupLogin.h"
#include "Foundation/Bundle.h"
#include "TrelvaneWorks/Hud.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"

namespace {
using fnd::localizedString;
constexpr double kManagerTitleHeight = 18, kManagerCentreHeight = 60;
}  // namespace

AccountManagementViewController::AccountManagementViewController() = default;

AccountManagementViewController::~AccountManagementViewController() {
    if (tableView_) tableView_->setDataSource(nullptr), tableView_->setDelegate(nullptr);
}

bool AccountManagementViewController::isLoggedIn() { return AccountLoginState::hasAccount() && DSNetworkAPI::hadLogin(); }

void AccountManagementViewController::viewDidLoad() {
    view()->setBackgroundColor(dslook::viewBackground());
    auto header = dslook::panelBackground(252);
    view()->addSubview(header);
    tableView_ = dslook::panelTable(ui::Rect(10, 10, 300, 116), kRowHeight);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    view()->addSubview(tableView_);
    header->setFrame(ui::Rect(0, 0, 320, tableView_->frame().height() + 20));
}

void AccountManagementViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto* nav = navigationController()) nav->setTitle(localizedString("Account Management"));
    tableView_->reloadData();
}

std::shared_ptr<ui::TableViewCell> AccountManagementViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<DSNormalCell>(table.dequeueReusableCellWithIdentifier("AppVeltoContactManagerId"));
    if (!cell) {
        cell = std::make_shared<DSNormalCell>(ui::TableViewCellStyle::Default, "AppVeltoContactManagerId");
        cell->selectionStyle = ui::TableViewCellSelectionStyle::Gray;
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    }
    const bool in = isLoggedIn();
    static const char* const kIcons[2][2] = {{"login1.png", "newContact.png"}, {"logout1.png", "changePWd.png"}};
    static const char* const kTitles[2][2] = {{"login", "new contact"}, {"logout", "change password"}};
    const int row = indexPath.row == 0 ? 0 : 1;
    cell->imgvIcon().setFrame(ui::Rect(9, 9, 40, 40));
    cell->imgvIcon().setImage(ui::Image::imageNamed(kIcons[in][row]));
    cell->titleLabel().setText(localizedString(kTitles[in][row]));
    const std::string detail = in && row == 0 ? AccountLoginState::account() : std::string();
    cell->detailLabel().setText(detail);
    cell->detailLabel().setShowsUserData(true);
    if (detail.empty()) {
        cell->titleLabel().setFrame(ui::Rect(65, std::floor((kManagerCentreHeight - kManagerTitleHeight) / 2), 200, kManagerTitleHeight));
        cell->detailLabel().setHidden(true);
    } else {
        cell->titleLabel().setFrame(ui::Rect(65, 14, 200, kManagerTitleHeight));
        cell->detailLabel().setFrame(ui::Rect(65, 36, 200, 15));
        cell->detailLabel().setHidden(false);
    }
    cell->setBackgroundView(row == 0 ? DSNormalCell::lineBackground() : nullptr);
    return cell;
}

void AccountManagementViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, false);
    const bool in = isLoggedIn();
    if (indexPath.row == 0) {
        if (in)
            logout();
        else
            goToBackupLogin(*this);
    } else if (in) {
        changePassword();
    } else {
        registrAccount();
    }
}

void AccountManagementViewController::logout() {
    AccountLoginState::logout();
    tableView_->reloadData();
    auto hud = std::make_shared<Hud>();
    hud->setText(localizedString("logout..."));
    hud->show(true, 1);
}

void AccountManagementViewController::changePassword() {
    if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<UCChangePasswordController>(), true);
}

void AccountManagementViewController::registrAccount() {
    if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<UCRegisterViewController>(), true);
}
