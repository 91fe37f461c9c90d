// A screen only the tests reach (--test-screen vault-audio-notes): the vault's recorder and note
// editor behind two buttons, as the vault's home list will open them, on an open vault.
#include <memory>

#include "Simulator.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/NavigationController.h"
#include "ZadiviDav/Controllers/AudioRecorderController.h"
#include "ZadiviDav/Controllers/BasicViewController.h"
#include "ZadiviDav/Controllers/NoteEditViewController.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Views/Base/ZadiviDavTopBarBaseView.h"

namespace {

class VaultAudioNotesScreen : public BasicViewController {
public:
    std::string className() const override { return "VaultAudioNotesScreen"; }

    void loadView() override {
        auto v = std::make_shared<ZadiviDavTopBarBaseView>(ui::Rect(0, 0, 320, 480));
        v->setBackgroundColor(ui::Color::whiteColor());
        v->setUpTitle("Vault", ui::Font::boldSystemFontOfSize(21), ui::Color::whiteColor());
        setView(v);
    }

    void viewDidLoad() override {
        SafeBoxDataProvider::sharedSafeBoxDataProvider().setDefaultAudioName(std::string("k3Y4abcd"));
        addButton("Audio", 80, [this] { push(std::make_shared<AudioRecorderController>()); });
        addButton("Notes", 140, [this] { push(std::make_shared<NoteEditViewController>()); });
    }

private:
    void addButton(const char* title, double y, std::function<void()> action) {
        auto b = ui::Button::buttonWithType(ui::ButtonType::Custom);
        b->setFrame(ui::Rect(40, y, 240, 44));
        b->setBackgroundImage(kit::stretchable(ui::Image::imageNamed("btn_green.png"), 5, 0));
        b->setTitle(title);
        b->addTarget(this, std::move(action), ui::ControlEventTouchUpInside);
        view()->addSubview(b);
    }
    void push(std::shared_ptr<ui::ViewController> screen) { navigationController()->pushViewController(screen, true); }
};

const bool registered = [] {
    Simulator::addTestScreen("vault-audio-notes", [] {
        auto nav = std::make_shared<ui::NavigationController>(std::make_shared<VaultAudioNotesScreen>());
        nav->setNavigationBarHidden(true, false);
        return nav;
    });
    return true;
}();

}  // namespace
