#pragma once
// The vault's safe door: a top half, and a bottom half holding the dial (a knob and a dial image on
// one centre) and the password field, under the vault's top bar. Opening the door turns the knob,
// turns the dial back and slides the halves apart with the door sounds, uncovering whatever lies
// beneath the view. The screens feed the field the characters their keyboard reports.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "UI/Animation.h"
#include "ZadiviDav/Views/Base/ZadiviDavTopBarBaseView.h"

namespace dev {
class AudioPlayer;
}
class PwdTextField;

class SBPasswordInputView : public ZadiviDavTopBarBaseView, public ui::AnimationDelegate {
public:
    static constexpr std::size_t kMaxPasswordLength = 12;
    // The four steps of the opening: knob, dial, a pause, the halves apart.
    static constexpr double kKnobTurnDuration = 0.75;
    static constexpr double kDialTurnDuration = 0.75;
    static constexpr double kPauseBeforeHalves = 0.1;
    static constexpr double kHalvesDuration = 0.75;

    explicit SBPasswordInputView(const ui::Rect& frame);
    ~SBPasswordInputView() override;
    std::string className() const override { return "SBPasswordInputView"; }

    // The top half's height: 178 on the 4-inch screen, else 134.
    static double topHalfHeight();

    ui::ImageView& imgvTop() const { return *imgvTop_; }
    ui::ImageView& imgvKnob() const { return *imgvKnob_; }
    ui::ImageView& imgvSafeDial() const { return *imgvSafeDial_; }
    // Null on a view built without a field (the confirmation page).
    PwdTextField* txtfPwd() const { return txtfPwd_.get(); }
    ui::Button& btnRightInside() const { return *btnRightInside_; }
    // Null until the first setUpReturnButtonWithTarget.
    ui::Button* btnPreviousStep() const { return btnPreviousStep_.get(); }
    dev::AudioPlayer* playerOpenDoor() const { return playerOpenDoor_.get(); }

    // ---- The field ----
    std::string getPassword() const;
    // Types the text when the field holds fewer than 12 characters.
    void appendTxtfValue(const std::string& text);
    void removeACharFromPassword();
    // A text is typed; an empty one clears the field and turns knob and dial back.
    void setTxtFValue(const std::string& text);
    // The default placeholder, and showing one (the default when given none).
    void setPlaceHolder(const std::string& placeholder);
    void showPlaceHolder(const std::optional<std::string>& placeholder = std::nullopt);
    // The warning in the field; a non-empty one turns the dial red.
    void showWarningMessage(const std::string& text, const ui::Color& color);
    // Only while a warning shows: the dial back to normal (and unrotated when asked), warning gone.
    void clearTxtfPwdWarningWithResetRotation(bool resetRotation);
    void becomeInputFirstResponder();
    void resignInputFirstResponder();

    // ---- Buttons ----
    // Sizes the button inside the field to its title (at least 50 points wide).
    void setRightBtnTitle(const std::string& title);
    void addRightBtnTarget(const void* owner, std::function<void()> action, unsigned events);
    // The return button, made on the first call; every call adds the action.
    void setUpReturnButtonWithTarget(const void* owner, std::function<void()> action, unsigned events);

    // ---- The door ----
    // The action runs when the door has opened; the second pair is kept and never told. The screens
    // clear both before they go.
    void addOpenDoorDoneTarget(std::function<void()> action);
    void addOpenFirstDoorTarget(std::function<void()> action);
    void clearAllTargets();
    bool hasOpenDoorDoneTarget() const { return bool(openDoorDone_); }
    void openDoor();
    // Both players stop and a pending opening of the halves is called off.
    void stopSound();
    // Knob and dial upright again.
    void resetRotation();
    void setDialImage(std::shared_ptr<const ui::Image> image);
    void rotateDialWithAngle(float degrees);

    void animationDidStop(ui::Animation& animation, bool finished) override;

protected:
    // The login and registration doors carry their return button on the view itself, over the bar,
    // in the bar buttons' look; the others on the bar.
    void setReturnButtonOnView(bool onView) { returnButtonOnView_ = onView; }
    // The door without a field (the confirmation page takes it out).
    void removePasswordField();
    void setRightBtnTitleOnly(const std::string& title);

private:
    void rotateToRightWithStep(int step);
    void rotateToLeftWithStep(int step);
    void openTheFirstDoor();
    void firstDoorDidStop();
    void playAudioWithStep(int step);
    void setDialImages(const char* knob, const char* dial);
    std::weak_ptr<ui::AnimationDelegate> animationDelegate();
    std::shared_ptr<ui::Button> makeReturnButton();

    std::shared_ptr<ui::ImageView> imgvTop_, imgvKnob_, imgvSafeDial_;
    std::shared_ptr<PwdTextField> txtfPwd_;
    std::shared_ptr<ui::Button> btnRightInside_, btnPreviousStep_;
    std::shared_ptr<dev::AudioPlayer> playerOpenDoor_, playerUnlock_;
    std::string defaultPlaceHolder_;
    bool returnButtonOnView_ = false;
    std::function<void()> openDoorDone_, openFirstDoor_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
