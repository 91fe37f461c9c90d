// A screen only the tests reach (--test-screen secure-input): the secure input kit as the vault's
// password screens use it, before any of them exists. A password field fed by the app's own
// keyboard, with its menu off, above a warning field whose menu allows pasting.
#include <memory>

#include "Simulator.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "ZadiviDav/Controllers/BasicViewController.h"
#include "ZadiviDav/Views/Base/CommonData.h"
#include "ZadiviDav/Views/Base/KeyboardASCIINumericSign.h"
#include "ZadiviDav/Views/Base/PwdTextField.h"
#include "ZadiviDav/Views/Base/TextFieldWarning.h"
#include "ZadiviDav/Views/Base/ZadiviDavTopBarBaseView.h"

namespace {

class SecureInputScreen : public BasicViewController {
public:
    std::string className() const override { return "SecureInputScreen"; }

    void loadView() override {
        auto v = std::make_shared<ZadiviDavTopBarBaseView>(ui::Rect(0, 0, 320, 480));
        v->setBackgroundColor(ui::Color::rgb255(238, 242, 244));
        v->setUpTitle("Secure input", ui::Font::boldSystemFontOfSize(19), ui::Color::whiteColor());
        setView(v);
    }

    void viewDidLoad() override {
        auto v = view();
        password_ = PwdTextField::pwdTextFieldFromInterface();
        password_->setFrame(ui::Rect(20, 64, 280, 44));
        password_->imgvBg().setImage(kit::stretchable(ui::Image::imageNamed("mima_input_bg.png"), 20, 0));
        password_->setShowMenu(false);
        password_->setInputView(CommonData::sharedCommonData().getASCIINumericSignKeyboard());
        password_->setDeflautTextFontSize();
        password_->setPlaceHolderColor(ui::Color::white(0.6));
        password_->showPlaceHolder("Password");
        v->addSubview(password_);

        answer_ = std::make_shared<TextFieldWarning>(ui::Rect(20, 124, 280, 38));
        answer_->setBackgroundColor(ui::Color::whiteColor());
        answer_->setFont(ui::Font::systemFontOfSize(16));
        answer_->setPlaceholder("Answer");
        answer_->contentVerticalAlignment = ui::ContentVerticalAlignment::Center;
        answer_->layer().setBorderWidth(1);
        answer_->setBorderColor(false);
        v->addSubview(answer_);
        addKeyboardObserver();
    }

    void viewDidAppear(bool animated) override {
        BasicViewController::viewDidAppear(animated);
        password_->becomeInputFirstResponder();
    }

    // What a password screen does with the codes: printable characters are typed (up to 12),
    // delete deletes, shift and the layout switch change nothing.
    void clickedKey(signed char key, CustomKeyboard&) override {
        if (key == KeyCode::kDelete) return password_->removeText();
        if (key >= 32 && key <= 126 && password_->text().size() < 12) password_->insertInputText(std::string(1, char(key)));
    }

private:
    std::shared_ptr<PwdTextField> password_;
    std::shared_ptr<TextFieldWarning> answer_;
};

const bool secureInputRegistered = [] {
    Simulator::addTestScreen("secure-input", [] { return std::make_shared<SecureInputScreen>(); });
    return true;
}();

}  // namespace
