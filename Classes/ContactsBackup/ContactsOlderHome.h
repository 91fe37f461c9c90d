#pragma once
// The operations of the backup home's older layout, which spoke to the backup service's
// first-generation actions directly: an automatic login, backup reminders, an upload of the whole
// address book as one card file, a restore of the latest such upload, a logout, the emptying of
// the address book, the companion contacts application's offer and a snapshot comparison of the
// address book. The home that holds this object owns it and its labels; nothing in the present
// home calls these operations.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ContactsBackup/ABRecovery.h"
#include "ContactsBackup/ContactsCompare.h"
#include "ContactsBackup/HTTP.h"
#include "ContactsBackup/VCardFormatter.h"
#include "UI/AlertView.h"

namespace ui {
class Button;
class ImageView;
class Label;
class TableView;
class View;
class ViewController;
}  // namespace ui
class ContactsCustomButton;
class CustomAlertView;
class Hud;
class SettingsButton;
struct ContactsArchiveRestore;

class ContactsOlderHome : public BackupProtocol,
                          public RestoreProtocol,
                          public VCardFormatterDelegate,
                          public ABRecoveryDelegate,
                          public ContactsCompareDelegate,
                          public ui::AlertViewDelegate,
                          public std::enable_shared_from_this<ContactsOlderHome> {
public:
    static constexpr int kLogoutTag = 1029;
    static constexpr int kBackupTag = 1030;
    static constexpr int kRestoreTag = 1031;
    static constexpr int kOfferTag = 1032;
    static constexpr int kPurgeTag = 100000;
    static constexpr const char* kOfferCountKey = "keyTimesClickedBtnRecommentContactsBackup";
    static constexpr int kOfferUsedUp = 3;
    // Larger downloads show their progress.
    static constexpr std::int64_t kProgressShownFrom = 11264;

    // What the running upload exported: contacts, and the upload's size in kilobytes.
    struct BackupInfo {
        std::int32_t backupCount = 0;
        std::int32_t netBytes = 0;
    };

    // `home` is the screen that holds this object; it must outlive it.
    explicit ContactsOlderHome(ui::ViewController& home);
    ~ContactsOlderHome() override;

    // The home's own refresh, as on appearing, after the service forgot the session.
    std::function<void()> refreshHome;
    // The home's action table, reloaded after an upload or a restore.
    ui::TableView* actionTable = nullptr;
    // The account management screen the settings button opens.
    std::function<std::shared_ptr<ui::ViewController>()> accountManagementScreen;

    // Places the older layout's labels, offer button and bottom picture in the home's view.
    void layoutInView(ui::View& view);

    void autoLogin();
    void loginThread();
    static bool neverBackup();
    static bool longTimeNotBackup();
    void remindBackup();
    void popupAlert(const std::string& text);
    void enterLogin();
    void login();
    void accountManager();
    void logout();
    void logoutChangeHubText();
    void settingButtonTouchDown(SettingsButton& sender);
    void settingButtonTouchUpInside();
    void buttonTouchDown(ContactsCustomButton& sender);
    void buttonTouchDragOutside(ContactsCustomButton& sender);
    void purgeAddressBook();
    void _confirmToUseVeltoContacts();
    void _confirmToDownloadVeltoContacts();
    void _adjustFrameOfInfoLable();
    // The home's second and third information lines.
    void showBackupInfo(const std::string& contactsLine, const std::string& calendarLine);
    void showPlatformCorss() {}

    // The confirmations that lead to an upload and a restore.
    void confirmBackup();
    void confirmRestore();
    // Their answers.
    void backup();
    void restore();

    void backupThread();
    void backupMethod(const std::string& path);
    void processDownloadDataThread(AddressBookResponse reply);
    void GZipCompressFileFailed();
    void addressBookPeopleNull();

    void backupFinished(const Response& response) override;
    void backupFailed(const net::Error& error) override;
    void sendedBytes(std::int64_t written, std::int64_t total, double seconds) override;
    void restoreFinished(const std::optional<AddressBookResponse>& response) override;
    void restoreFailed(const net::Error& error) override;
    void receiveBytes(std::int64_t received, std::int64_t expected, double seconds) override;
    void exportToPerson(VCardFormatter& formatter, std::int32_t index, std::int32_t count) override;
    void parse(ABRecovery& recovery, std::int32_t index, std::int32_t total) override;
    void recover(ABRecovery& recovery, std::int32_t state) override;
    void saveComplete() override;
    void compareCompleteWithResult(const ContactsCompareResult& result) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    ui::Label& loginLabel() const { return *loginLabel_; }
    ui::Label& uploadStateLabel() const { return *uploadStateLabel_; }
    ui::Label& contactInfoLabel() const { return *contactInfoLabel_; }
    ui::Label& calendarInfoLabel() const { return *calendarInfoLabel_; }
    ui::Label& contactsNumberLabel() const { return *contactsNumberLabel_; }
    ui::Label& uploadNumberLabel() const { return *uploadNumberLabel_; }
    ui::Label& notBakupLabel() const { return *notBakupLabel_; }
    ui::Button& btnRecommend() const { return *btnRecommend_; }
    ui::ImageView& imgVBottom() const { return *imgVBottom_; }
    Hud& hud();
    CustomAlertView* customAlertView() const { return customAlertView_.get(); }
    std::int32_t totalsize() const { return totalsize_; }
    const BackupInfo& backupInfo() const { return backupInfo_; }

private:
    std::shared_ptr<ui::AlertView> showAlert(const std::string& title, const std::string& message,
                                             const std::string& cancel, const std::vector<std::string>& others, int tag);
    // The service no longer knows the session: the password goes, and the home refreshes.
    void sessionGone();
    void hideAfterNetworkError();
    void showAllContacts();

    ui::ViewController* home_;
    std::shared_ptr<ui::Label> loginLabel_, uploadStateLabel_, contactInfoLabel_, calendarInfoLabel_,
        contactsNumberLabel_, uploadNumberLabel_, notBakupLabel_;
    std::shared_ptr<ui::Button> btnRecommend_;
    std::shared_ptr<ui::ImageView> imgVBottom_;
    std::shared_ptr<Hud> hud_;
    std::shared_ptr<CustomAlertView> customAlertView_;
    std::vector<std::shared_ptr<ui::AlertView>> alerts_;
    std::int32_t totalsize_ = 0;
    BackupInfo backupInfo_;
    HTTP http_;
};
