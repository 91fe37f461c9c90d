/*
 * Builds the three-field password form and carries a change from validation to the stored login. A
 * tap on the button runs submit(), which checks the fields in order and stops at the first problem
 * with a toast. The request then runs in the background with digests only, and its answer either
 * shows the error or stores the new digest, pauses and leaves. The fields live in rows_, filled by
 * viewDidLoad(), so the accessors and submit() need the view to be loaded first.
 */
#include "ContactsBackup/ChangePasswordViewController.h"

#include "AppShell/AccountLoginState.h"
#include "AppShell/Configuration.h"
#include "AppShell/CustomDevice.h"
#include "AppShell/FormatterCheck.h"
#include "ContactsBackup/BackupOlderKit.h"
#include "ContactsBackup/ContactsCustomTableViewCell.h"
#include "ContactsBackup/HTTP.h"
#include "Foundation/DispatchQueue.h"
#include "TrelvaneWorks/Hud.h"
#include "TrelvaneWorks/KitSupport.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/Label.h"

namespace {
using State = AccountLoginState;
constexpr double kChangeLift = 30;
constexpr double kChangeOverlaySeconds = 1;
constexpr double kChangedPause = 1.5;
}  // namespace

// Secure fields take 20 characters, the longest password registration accepts.
ChangePasswordViewController::ChangePasswordViewController() : BackupFormViewController(kChangeLift, {11, 20}) {}
ChangePasswordViewController::~ChangePasswordViewController() = default;

ui::TextField& ChangePasswordViewController::oldpassword() const { return rows_[0]->textField(); }
ui::TextField& ChangePasswordViewController::password() const { return rows_[1]->textField(); }
ui::TextField& ChangePasswordViewController::confirm() const { return rows_[2]->textField(); }

void ChangePasswordViewController::viewDidLoad() {
    BackupFormViewController::viewDidLoad();
    // rfind with position 0 matches only at the start, making this a prefix test. The result picks
    // the placeholder and the inset of the separator lines.
    const bool narrowModel = CustomDevice::devicePlatform().rfind("iPhone3,1", 0) == 0;
    // The order fixes the row indexes that oldpassword(), password() and confirm() use.
    const char* titles[] = {"old password", "new password", "password confirm"};
    for (int i = 0; i < 3; ++i) {
        // The bottom row is built upside down and flipped whole: its picture, the top edge's,
        // becomes the bottom edge while its title and field read upright.
        auto row = std::make_shared<ContactsCustomTableViewCell>(ui::Rect(17, 35 + 46 * i, 286, 45), i == 2);
        row->setImage(kit::stretchable(ui::Image::imageNamed(i == 1 ? "table_m.png" : "table_top.png"), 8, 0));
        // A vertical scale of -1 mirrors the row about its middle, so its frame stays in place.
        if (i == 2) row->setTransform(ui::Transform::scale(1, -1));
        row->titleLabel().setText(olderText(titles[i]));
        // Also selects the 20-unit limit in the base class instead of the 11 for plain fields.
        row->textField().setSecureTextEntry(true);
        row->textField().setPlaceholder(olderText(narrowModel ? "password notice" : "password notice1"));
        // Without the delegate neither the lift nor the length limit would take effect.
        row->textField().setDelegate(this);
        view()->addSubview(row);
        rows_[i] = row;
        if (i < 2) {
            // Rows are 45 high and start 46 apart, at 35, 81 and 127, so the lines at 80 and 126
            // fill the gaps of 1 between them.
            auto line = std::make_shared<ui::View>(narrowModel ? ui::Rect(21, 80 + 46 * i, 278, 1)
                                                               : ui::Rect(19, 80 + 46 * i, 282, 1));
            line->setBackgroundColor(ui::Color::rgb255(210, 214, 217));
            view()->addSubview(line);
        }
    }
    addSubmitButton(ui::Rect(19, 185, 282, 54), olderText("submit new password"), [this] { submit(); });
}

void ChangePasswordViewController::viewWillAppear(bool animated) {
    BackupFormViewController::viewWillAppear(animated);
    showTitleAlone(olderText("change password"));
    if (NavigationController* nav = appNavigationController()) nav->setLeftButton(nullptr, false);
}

void ChangePasswordViewController::submit() {
    // Format comes before equality, so two equal but malformed passwords are reported as
    // malformed.
    for (ui::TextField* field : {&oldpassword(), &password(), &confirm()})
        if (!FormatterCheck::isVaildPassword(field->text())) return showToast(olderText("password error"));
    if (password().text() != confirm().text()) return showToast(olderText("password not consistent"));
    const std::string account = State::account();
    if (account.empty()) return showToast(olderText("not login yet"));

    // The digests are taken here, on the main thread, and captured by value; the background job
    // never touches the text fields.
    const std::string oldDigest = backupolder::passwordDigest(oldpassword().text());
    const std::string newDigest = backupolder::passwordDigest(password().text());
    hud().setText(olderText("change passward..."));
    hud().setDetailText("");
    hud().show(true, kChangeOverlaySeconds);
    runInBackground<std::optional<Response>>(
        [account, oldDigest, newDigest] { return HTTP::changePasswardWithUser(account, oldDigest, newDigest); },
        [this, newDigest](const std::optional<Response>& reply) {
            // An empty reply means no answer was obtained and gets the network text; a non-zero
            // retcode carries the service's own description. The form stays open in both cases for
            // another try.
            if (!reply || reply->retcode != 0) {
                showToast(reply ? reply->desc : olderText("network error"));
                hud().hide(true);
                return;
            }
            hud().setText(olderText("passward has been changed"));
            // Stored only after the service accepted the change, so a failed attempt leaves the
            // saved login as it was.
            Configuration::setObject(fnd::Value(newDigest), State::kLoginPassWord);
            // The base class keeps the screen alive only until this answer returns, so the delayed
            // block needs an owning pointer of its own.
            auto self = std::static_pointer_cast<ChangePasswordViewController>(shared_from_this());
            fnd::DispatchQueue::main()->after(kChangedPause, [self] {
                self->hud().hide(true);
                // Null as the preferred screen leads to the first backup home. If this screen has
                // no navigation controller by then, nothing is popped.
                backupolder::returnTo(self.get(), nullptr);
            });
        });
}
