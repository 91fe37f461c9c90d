// A screen only the tests reach (--test-screen backup-client): the account and backup clients as
// the account and backup screens will drive them, before those screens exist. A fixed phone number
// and password; a field for the text-message code; buttons that ask for a code, register, back up
// contacts and calendars, and restore the latest backup of both. Each works on the main thread and
// shows its outcome in the label below.
#include <memory>

#include "AccountCentre/UserCenterRequest.h"
#include "AppShell/AccountLoginState.h"
#include "AppShell/Configuration.h"
#include "ContactsBackup/DSDataManager.h"
#include "ContactsBackup/DSNetworkAPIBackup.h"
#include "ContactsBackup/DSNetworkAPIRestore.h"
#include "ContactsBackup/DSTransferTypeConfigration.h"
#include "Crypto/Digest.h"
#include "Foundation/Bundle.h"
#include "Simulator.h"
#include "TestScreenKit.h"
#include "UI/Button.h"
#include "UI/Font.h"
#include "UI/Image.h"
#include "UI/Label.h"
#include "UI/TextField.h"
#include "UI/ViewController.h"

namespace {

// Drives the account and backup clients by hand, one button per request, and writes each outcome
// to a single label. Registration sends whatever the code field holds, so a code has to be asked
// for and typed first. Back up and restore both walk the same table of transfer types, whose rows
// name the data manager class that reads or writes each kind of data. While a manager reads, it
// reports progress to the screen as its delegate, and that number ends up in the label.
constexpr const char* kPhone = "13800000000";
constexpr const char* kPassword = "walk1234";

class BackupClientScreen : public ui::ViewController, private DSDataManagerDelegate {
public:
    std::string className() const override { return "BackupClientScreen"; }

    void viewDidLoad() override {
        view()->setBackgroundColor(ui::Color::whiteColor());
        code_ = std::make_shared<ui::TextField>(ui::Rect(60, 30, 200, 36));
        code_->setPlaceholder("Code");
        code_->setBorderStyle(ui::TextBorderStyle::RoundedRect);
        view()->addSubview(code_);
        addButton("Get code", 80, [this] { getCode(); });
        addButton("Register", 135, [this] { registerAccount(); });
        addButton("Back up", 190, [this] { backUp(); });
        addButton("Restore", 245, [this] { restore(); });
        status_ = std::make_shared<ui::Label>(ui::Rect(20, 300, 280, 120));
        status_->setNumberOfLines(0);
        status_->setFont(ui::Font::systemFontOfSize(15));
        status_->setTextColor(ui::Color::black());
        view()->addSubview(status_);
    }

private:
    void addButton(const std::string& title, double y, std::function<void()> action) {
        testscreens::addButton(*view(), this, title, y, std::move(action));
    }

    // A missing reply has no errno to read, so it gets its own text; reading it as a number would
    // make it look like an answer from the server.
    static std::string errnoText(const UCReply& r) {
        return r ? std::to_string(AccountLoginState::integerValue((*r)["errno"])) : "no reply";
    }

    void getCode() {
        status_->setText("Code: " + errnoText(UserCenterRequest::requestSmsCodeSyncWithUser(kPhone, 2)));
        code_->becomeFirstResponder();  // `smscode` types into it
    }

    void registerAccount() {
        code_->resignFirstResponder();
        // The request carries the MD5 hex digest of the password, not its plain text.
        auto r = UserCenterRequest::registerSyncWithUser(kPhone, crypto::md5Hex(std::string_view(kPassword), false),
                                                         code_->text());
        // The missing reply is tested first, so the errno is read only from a reply that exists.
        // Refusal returns before anything is stored, leaving the earlier login state as it was.
        if (!r || AccountLoginState::integerValue((*r)["errno"]) != 0) {
            status_->setText("Refused: " + errnoText(r));
            return;
        }
        // These three entries record the login under AccountLoginState's keys; the return code
        // kept here can only be one that reads as 0.
        Configuration::setObject((*r)["errno"], AccountLoginState::kLoginRetCode);
        Configuration::setObject(fnd::Value(kPhone), AccountLoginState::kLoginAccount);
        Configuration::setObject(fnd::Value("1"), AccountLoginState::kAutoLogin);
        status_->setText("Registered");
    }

    void backUp() {
        const auto& types = DSTransferTypeConfigration::sharedTransferTypeConfigration();
        std::string lines;
        DSNetworkAPIBackup api;
        // Each type goes out in a request of its own, so one that fails adds its line and the loop
        // moves on to the next.
        for (const fnd::Value& row : types.configrationArray()) {
            const std::string managerClass = row["DataManagerClass"].asString("");
            auto manager = DSDataManager::managerWithClassName(managerClass);
            // Cleared for each row, before the read begins: a manager that reports nothing would
            // otherwise show the previous type's count.
            read_ = 0;
            // Set ahead of data(), as the progress calls fill read_ for the line below.
            if (manager) manager->setDelegate(this);
            auto data = manager ? manager->data() : std::nullopt;
            const std::string lead = fnd::localizedString(row["BackupDescription"].asString(""));
            // No manager for the class name, or no data from it: the line ends in a dash and
            // nothing is sent for this type.
            if (!data) {
                lines += lead + "-\n";
                continue;
            }
            // This count travels with the backup as its comment, 0 if none is known; the label
            // uses read_ instead.
            const int count = DSDataManager::dataItemNumForClassName(managerClass).value_or(0);
            auto result = api.backupData({fnd::Value(fnd::Dictionary{{"Type", row["ID"]}, {"Data", *data}, {"Comments", count}})});
            // The line counts what was read, as the backup screen's does.
            lines += lead + (!result ? "no reply" : result->code == 0 ? std::to_string(read_) : result->desc) + "\n";
        }
        status_->setText(lines);
    }

    void restore() {
        const auto& types = DSTransferTypeConfigration::sharedTransferTypeConfigration();
        fnd::Array wanted;
        // Unlike the backup, a single request asks for all the types, with -1 as the record in
        // each entry.
        for (const fnd::Value& row : types.configrationArray())
            wanted.push_back(fnd::Value(fnd::Dictionary{{"Type", row["ID"]}, {"RecordID", -1}}));
        auto result = DSNetworkAPIRestore().downloadDataWithInfo(wanted);
        // A reply with code 0 but no items stops here too, and then shows as "Restore: 0" and its
        // description.
        if (!result || result->code != 0 || !result->items()) {
            status_->setText(result ? "Restore: " + std::to_string(result->code) + " " + result->desc : "Restore: no reply");
            return;
        }
        std::string lines;
        for (const fnd::Value& item : *result->items()) {
            // The item's own type picks the manager, so the reply may list the types in another
            // order than they were asked for.
            const auto& row = types.row(item["Type"].asInt());
            auto manager = DSDataManager::managerWithClassName(row["DataManagerClass"].asString(""));
            auto restored = manager ? manager->restoreData(item["Data"].asData()) : std::nullopt;
            lines += (restored && restored->code == 0 ? restored->description : "failed") + "\n";
        }
        status_->setText(lines);
    }

    // Overwrites instead of adding, since done is taken as a running count: calls with 1, 2 and 3
    // leave 3.
    void dataManagerDidExtractedNum(DSDataManager&, std::int32_t done, std::int32_t) override { read_ = done; }

    std::shared_ptr<ui::TextField> code_;
    std::shared_ptr<ui::Label> status_;
    std::int32_t read_ = 0;
};

// The constant exists for its initializer, which adds the screen during static initialization; the
// screen itself is built only when the inner function is called.
const bool backupClientRegistered = [] {
    Simulator::addTestScreen("backup-client", [] { return std::make_shared<BackupClientScreen>(); });
    return true;
}();

}  // namespace
