/*
 * Draws a safe door with a password field and plays its opening. The field's methods pass text,
 * placeholder and warnings on to txtfPwd_, which may be null, so they check it first. openDoor
 * starts a chain: the knob turns, animationDidStop turns the dial, a delayed call runs
 * openTheFirstDoor, and when the halves have moved apart firstDoorDidStop calls the stored action.
 * The chain needs the view to be held by a shared_ptr. alive_, the weak animation delegate and
 * cancelPerforms keep late callbacks from reaching a destroyed view.
 */
#include "ZadiviDav/Views/Entry/SBPasswordInputView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "AppShell/SysUtils.h"
#include "Device/AudioPlayer.h"
#include "Foundation/Bundle.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Text.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/TextField.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Views/Base/CommonData.h"
#include "ZadiviDav/Views/Base/KeyboardASCIINumericSign.h"
#include "ZadiviDav/Views/Base/PwdTextField.h"
#include "TrelvaneWorks/VaultButton.h"
#include "ZadiviDav/Views/Base/View+Rotation.h"

namespace {

// The name under which the delayed call is scheduled and cancelled; both places must use the same
// one.
constexpr const char* kOpenTheFirstDoor = "openTheFirstDoor";
constexpr double kInsideButtonMinWidth = 50;
constexpr double kInsideButtonHeight = 30;
constexpr float kSoundVolume = 0.6f;

double radians(double degrees) { return degrees / 180.0 * std::numbers::pi; }
std::shared_ptr<const ui::Image> image(const char* name) { return ui::Image::imageNamed(name); }

}  // namespace

double SBPasswordInputView::topHalfHeight() { return SysUtils::screenSize() == 1 ? 178 : 134; }

SBPasswordInputView::SBPasswordInputView(const ui::Rect& frame) : ZadiviDavTopBarBaseView(frame) {
    const double top = topHalfHeight();
    const ui::Rect b = bounds();
    imgvTop_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 320, top));
    imgvTop_->setImage(kit::stretchable(ui::Image::imageNamed("sb_loading_up.png"), 0, 10));
    // Behind the bottom half, which overlaps it by 80 points and carries the dial over the seam.
    insertSubviewBelow(imgvTop_, &imgvBtm());
    // The top half went in just below the bottom view, which was added after the top bar, so it
    // lies above that bar. Without this line it would cover the bar.
    bringSubviewToFront(&imgvTopbar());

    // The bottom half is the bar's bottom view, grown to hold the dial and the field.
    ui::ImageView& btm = imgvBtm();
    // With a top half of 134 in a 480-point view this is y = 54 and height 426, ending at the
    // view's bottom. The dial's centre at 78 then lies at 132, 2 points above the seam. The
    // inherited show and hide methods for the bottom bar would set the height back to 49.
    btm.setFrame(ui::Rect(0, top - 80, 320, b.height() - top + 80));
    btm.setImage(kit::stretchable(ui::Image::imageNamed("sb_loading_btm.png"), 0, 200));
    btm.setUserInteractionEnabled(true);
    // The base class had switched clipping on; with it off, parts of the dial that reach past the
    // edges are still drawn.
    btm.setClipsToBounds(false);
    btm.setAutoresizingMask(ui::FlexibleHeight);

    imgvKnob_ = std::make_shared<ui::ImageView>(image("sb_rotation_right2.png"));
    imgvKnob_->setCenter({160, 78});
    btm.addSubview(imgvKnob_);
    imgvSafeDial_ = std::make_shared<ui::ImageView>(image("sb_rotation_right3.png"));
    imgvSafeDial_->setCenter({160, 78});
    btm.addSubview(imgvSafeDial_);

    // Made before the field, so it exists even when the field cannot be loaded and the constructor
    // returns early.
    btnRightInside_ = std::make_shared<ui::Button>(ui::Rect(0, 0, kInsideButtonMinWidth, kInsideButtonHeight));
    btnRightInside_->setBackgroundImage(kit::stretchable(ui::Image::imageNamed("mima_button.png"), 10, 5));
    btnRightInside_->setTitleColor(ui::Color::rgb255(3, 121, 1));  // (4, 165, 1) darkened to read at 4.5:1
    btnRightInside_->titleLabel().setFont(kit::heitiMedium(15));

    txtfPwd_ = PwdTextField::pwdTextFieldFromInterface();
    if (!txtfPwd_) return;
    PwdTextField& f = *txtfPwd_;
    f.setFrame(ui::Rect(25, 150, 270, 38));
    f.setAutoresizingMask(ui::FlexibleBottomMargin);
    f.imgvBg().setImage(kit::stretchable(ui::Image::imageNamed("mima_input_bg.png"), 20, 0));
    f.setSecureTextEntry(true);
    f.setDeflautTextFontSize();
    f.setTextFont(ui::Font::systemFontOfSize(15), 15);
    // (156, 172, 187) and (155, 173, 183), darkened to read at 4.5:1 on the field.
    f.setTextColor(ui::Color::rgb255(102, 113, 120));
    f.setPlaceHolderColor(ui::Color::rgb255(102, 113, 120));
    f.setShowMenu(false);
    f.setRightViewMode(int(ui::TextFieldViewMode::Always));
    f.setRightView(btnRightInside_);
    f.setInputView(CommonData::sharedCommonData().getASCIINumericSignKeyboard());
    btm.addSubview(txtfPwd_);
}

SBPasswordInputView::~SBPasswordInputView() {
    *alive_ = false;
    // The delayed openTheFirstDoor holds a plain this and must not outlive the view.
    fnd::RunLoop::main().cancelPerforms(this);
    imgvKnob_->layer().removeAllAnimations();
    imgvSafeDial_->layer().removeAllAnimations();
}

std::weak_ptr<ui::AnimationDelegate> SBPasswordInputView::animationDelegate() {
    // Shares the view's ownership but points at its delegate base. Returned as a weak pointer, it
    // does not keep the view alive and expires with the view, not with this temporary. It cannot
    // be used from the constructor, where no shared_ptr owns the view yet.
    return std::shared_ptr<ui::AnimationDelegate>(sharedFromThis(), static_cast<ui::AnimationDelegate*>(this));
}

// ---- The field ----

std::string SBPasswordInputView::getPassword() const { return txtfPwd_ ? txtfPwd_->text() : std::string(); }

void SBPasswordInputView::appendTxtfValue(const std::string& text) {
    // UTF-16 units are counted, so a character outside the basic plane takes two. A full field
    // ignores the call.
    if (!txtfPwd_ || fnd::text::utf16Length(txtfPwd_->text()) >= kMaxPasswordLength) return;
    txtfPwd_->insertInputText(text);
}

void SBPasswordInputView::removeACharFromPassword() {
    if (txtfPwd_ && !txtfPwd_->text().empty()) txtfPwd_->removeText();
}

void SBPasswordInputView::setTxtFValue(const std::string& text) {
    // Text is inserted into what the field holds, not put in its place; the empty string clears
    // the field, and that also turns knob and dial back.
    if (!text.empty()) {
        if (txtfPwd_) txtfPwd_->insertInputText(text);
        return;
    }
    if (txtfPwd_) txtfPwd_->clearAllText();
    resetRotation();
}

void SBPasswordInputView::setPlaceHolder(const std::string& placeholder) {
    defaultPlaceHolder_ = placeholder;
    if (txtfPwd_) txtfPwd_->setStrPlaceHolder(placeholder);
}

void SBPasswordInputView::showPlaceHolder(const std::optional<std::string>& placeholder) {
    if (!txtfPwd_) return;
    txtfPwd_->showPlaceHolder(placeholder.value_or(defaultPlaceHolder_));
    // The field keeps what it shows as the text to come back to; the default stays the default.
    txtfPwd_->setStrPlaceHolder(defaultPlaceHolder_);
}

void SBPasswordInputView::showWarningMessage(const std::string& text, const ui::Color& color) {
    if (txtfPwd_) txtfPwd_->setWarning(text, color);
    if (!text.empty()) setDialImages("sb_rotation_wrong2.png", "sb_rotation_wrong3.png");
}

void SBPasswordInputView::clearTxtfPwdWarningWithResetRotation(bool reset) {
    // Without a warning nothing happens, not even the reset asked for by the argument.
    if (!txtfPwd_ || !txtfPwd_->isWarning()) return;
    setDialImages("sb_rotation_right2.png", "sb_rotation_right3.png");
    if (reset) resetRotation();
    txtfPwd_->clearWarning();
}

void SBPasswordInputView::becomeInputFirstResponder() {
    if (txtfPwd_) txtfPwd_->becomeInputFirstResponder();
}

void SBPasswordInputView::resignInputFirstResponder() {
    if (txtfPwd_ && txtfPwd_->isFirstResponder()) txtfPwd_->resignInputFirstResponder();
}

void SBPasswordInputView::removePasswordField() {
    if (!txtfPwd_) return;
    // The focus is given up while the field is still in the view. Afterwards the other methods
    // find no field, and getPassword returns an empty string.
    txtfPwd_->resignInputFirstResponder();
    txtfPwd_->removeFromSuperview();
    txtfPwd_.reset();
}

// ---- Buttons ----

void SBPasswordInputView::setRightBtnTitleOnly(const std::string& title) { btnRightInside_->setTitle(title); }

void SBPasswordInputView::setRightBtnTitle(const std::string& title) {
    btnRightInside_->setTitle(title);
    // The titles are read from the string table and may be longer than the 50 points the button
    // was drawn for: it widens leftwards into the field so that its whole title shows.
    const double want = std::ceil(btnRightInside_->titleLabel().sizeThatFits({320, kInsideButtonHeight}).width) + 12;
    // A title that needs 60.3 points gives 61 + 12 = 73; one that needs 30 gives 42 and keeps the
    // minimum of 50.
    const double width = std::max(kInsideButtonMinWidth, want);
    ui::Rect f = btnRightInside_->frame();
    if (f.width() == width) return;
    btnRightInside_->setFrame(ui::Rect(f.x(), f.y(), width, f.height()));
    if (txtfPwd_ && txtfPwd_->rightView() == btnRightInside_) {
        // Placed again: the field lays its right view out and narrows its text for it.
        txtfPwd_->setRightView(nullptr);
        txtfPwd_->setDeflautTextFontSize();
        txtfPwd_->setTextFont(ui::Font::systemFontOfSize(15), 15);
        txtfPwd_->setRightView(btnRightInside_);
    }
}

void SBPasswordInputView::addRightBtnTarget(const void* owner, std::function<void()> action, unsigned events) {
    btnRightInside_->addTarget(owner, std::move(action), events);
}

std::shared_ptr<ui::Button> SBPasswordInputView::makeReturnButton() {
    // On the view, the button stays in place when openTheFirstDoor moves the top bar away; on the
    // bar, it goes with it.
    if (returnButtonOnView_) {
        auto b = vaultButton(ui::Rect(5, 7, 50, 29), "nav_button_back_normal.png", "nav_button_back_click.png",
                             fnd::localizedString("  Back"), kit::heitiMedium(13));
        addSubview(b);
        return b;
    }
    auto b = std::make_shared<ui::Button>(ui::Rect(5, 7, 50, 29));
    b->setBackgroundImage(ui::Image::imageNamed("loginback.png"));
    b->setTitle(fnd::localizedString("  Back"));
    b->titleLabel().setFont(kit::heitiMedium(13));
    b->setTitleColor(ui::Color::rgb255(158, 162, 174));
    imgvTopbar().addSubview(b);
    return b;
}

void SBPasswordInputView::setUpReturnButtonWithTarget(const void* owner, std::function<void()> action, unsigned events) {
    if (!btnPreviousStep_) btnPreviousStep_ = makeReturnButton();
    btnPreviousStep_->addTarget(owner, std::move(action), events);
}

// ---- The door ----

void SBPasswordInputView::addOpenDoorDoneTarget(std::function<void()> action) { openDoorDone_ = std::move(action); }
void SBPasswordInputView::addOpenFirstDoorTarget(std::function<void()> action) { openFirstDoor_ = std::move(action); }

void SBPasswordInputView::clearAllTargets() {
    // A door already opening runs to its end but then calls nothing.
    openDoorDone_ = nullptr;
    openFirstDoor_ = nullptr;
}

void SBPasswordInputView::openDoor() { rotateToRightWithStep(0); }

void SBPasswordInputView::stopSound() {
    if (playerOpenDoor_) playerOpenDoor_->stop();
    if (playerUnlock_) playerUnlock_->stop();
    // During the pause after the dial's turn this also keeps the halves from opening and the done
    // action from being called.
    fnd::RunLoop::main().cancelPerforms(this, kOpenTheFirstDoor);
}

void SBPasswordInputView::resetRotation() {
    for (auto* v : {imgvKnob_.get(), imgvSafeDial_.get()}) {
        // A finished turn still holds the view at its last frame, so the animations go first; the
        // identity then undoes the transform set by animationDidStop.
        v->layer().removeAllAnimations();
        v->setTransform(ui::Transform::identity());
    }
}

void SBPasswordInputView::setDialImage(std::shared_ptr<const ui::Image> img) { imgvSafeDial_->setImage(std::move(img)); }

void SBPasswordInputView::rotateDialWithAngle(float degrees) {
    // The angle is absolute, not added to the last one. animationDidStop has no step for this
    // identifier, so nothing follows.
    didRotationWithAngle(*imgvSafeDial_, degrees, 0.25, animationDelegate(), "rotateDial");
}

void SBPasswordInputView::setDialImages(const char* knob, const char* dial) {
    imgvKnob_->setImage(image(knob));
    imgvSafeDial_->setImage(image(dial));
}

void SBPasswordInputView::rotateToRightWithStep(int step) {
    if (step != 0) return;
    didRotationWithAngle(*imgvKnob_, 320, kKnobTurnDuration, animationDelegate(), "rotateright0");
    playAudioWithStep(0);
}

void SBPasswordInputView::rotateToLeftWithStep(int step) {
    if (step != 0) return;
    // -450 is one whole turn and a quarter; it rests at -450 + 360 = -90, the angle that
    // animationDidStop then stores in the transform.
    didRotationWithAngle(*imgvSafeDial_, -450, kDialTurnDuration, animationDelegate(), "rotateleft0");
    playAudioWithStep(1);
}

void SBPasswordInputView::animationDidStop(ui::Animation& animation, bool) {
    const std::string id = animation.valueForKey("animId").asString("");
    if (id == "rotateright0") {
        // The knob stays where it turned to.
        imgvKnob_->setTransform(ui::Transform::rotation(radians(320)));
        rotateToLeftWithStep(0);
    } else if (id == "rotateleft0") {
        imgvSafeDial_->setTransform(ui::Transform::rotation(radians(-90)));
        fnd::RunLoop::main().performAfter(this, kOpenTheFirstDoor, kPauseBeforeHalves, [this] { openTheFirstDoor(); });
    }
}

void SBPasswordInputView::openTheFirstDoor() {
    const double top = imgvTop_->frame().height();
    ui::Rect bar = imgvTopbar().frame();
    // Set before beginAnimations, so the bar jumps instead of gliding. With a top half of 134 and
    // a 44-point bar it goes to y = -178.
    imgvTopbar().setFrame(ui::Rect(bar.x(), -(top + bar.height()), bar.width(), bar.height()));
    std::weak_ptr<bool> alive = alive_;
    ui::View::beginAnimations("first");
    ui::View::setAnimationDuration(kHalvesDuration);
    // The callback holds a plain this; once the view is being destroyed, alive_ is false or gone
    // and the call is dropped.
    ui::View::setAnimationDidStopCallback([this, alive](const std::string& id, bool, void*) {
        if (auto a = alive.lock(); a && *a && id == "first") firstDoorDidStop();
    });
    ui::Rect t = imgvTop_->frame();
    imgvTop_->setFrame(ui::Rect(t.x(), -t.height(), t.width(), t.height()));
    ui::Rect btm = imgvBtm().frame();
    imgvBtm().setFrame(ui::Rect(btm.x(), 480, btm.width(), btm.height()));
    ui::View::commitAnimations();
    playAudioWithStep(4);
}

void SBPasswordInputView::firstDoorDidStop() {
    // The owner usually takes this view away in its action.
    auto keep = sharedFromThis();
    // A copy runs, since the action may call clearAllTargets, which would otherwise destroy the
    // function while it is running.
    if (auto done = openDoorDone_) done();
}

void SBPasswordInputView::playAudioWithStep(int step) {
    if (!SafeBoxDataProvider::sharedSafeBoxDataProvider().getOpenSoundStatus()) return;
    // Steps 0 and 1, the two turns, play opendoor; step 4, the moving halves, plays unlock.
    const bool unlock = step > 3;
    auto player = dev::AudioPlayer::create(fnd::Bundle::main().pathForResource(unlock ? "unlock" : "opendoor", "wav"));
    if (player) {
        player->setVolume(kSoundVolume);
        player->prepareToPlay();
        player->play();
    }
    (unlock ? playerUnlock_ : playerOpenDoor_) = std::move(player);
}
