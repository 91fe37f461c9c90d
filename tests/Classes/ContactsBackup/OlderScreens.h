#pragma once
// The older backup screens on the virtual clock against the loopback account and backup services,
// in the app's navigation controller over a backup home (a stand-in of its class), on a 320-point
// screen of the height asked for. Helpers make an account, read the toast and the overlay, and
// check and render the screen as it stands.
#include <filesystem>
#include <memory>
#include <string>

#include "Classes/AccountCentre/AccountScreens.h"
#include "ContactsBackup/BackupOlderKit.h"
#include "ContactsBackup/HTTP.h"
#include "TrelvaneWorks/AttributedLabel.h"
#include "TrelvaneWorks/CustomAlertView.h"
#include "TrelvaneWorks/Hud.h"
#include "UI/TextField.h"

namespace olderscreens {

class OlderScreens : public accounttest::AccountScreens {
protected:
    void SetUp() override { openAt(480); }
    void openAt(double height) {
        open(height);
        home = std::make_shared<accounttest::ContactsStub>();
        nav->pushViewController(home, false);
        driver.wait(1);
    }

    // A phone-number account of the backup service's first generation.
    static void registerLegacy(const std::string& phone, const std::string& password) {
        auto reply = HTTP::registerWithUser(phone, backupolder::passwordDigest(password));
        ASSERT_TRUE(reply && reply->retcode == 0);
    }
    // The text of the newest toast while it shows, else empty.
    static std::string toastText(const CustomAlertView* toast) {
        if (!toast || toast->alpha() < 0.5 || !toast->superview()) return {};
        return toast->titleLabel()->text();
    }
    // Whether the progress overlay shows now.
    static bool overlayShown() {
        ui::Window* window = Hud::applicationWindow();
        if (!window) return false;
        for (const auto& v : window->subviews())
            if (dynamic_cast<Hud*>(v.get()) && !v->isHidden() && v->alpha() > 0.5) return true;
        return false;
    }
    // The screen check's findings as they stand, and a render kept in the build folder's screens/.
    void look(const std::string& name, int height) {
        EXPECT_TRUE(driver.checkScreen()) << name << ":\n" << driver.lastError();
        const std::string folder = std::string(HALVERN_BINARY_DIR) + "/screens";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(driver.shot(folder + "/backup-older-" + name + "-" + std::to_string(height) + ".png"));
    }

    std::shared_ptr<ui::ViewController> home;
};

}  // namespace olderscreens
