/*
 * Draws the safe door with its password field and belt button, and turns typing, deleting and
 * warnings into calls on that field. Characters go from typeCharacter through appendTxtfValue to
 * the field, which holds the only copy of the password kept by this view. The field can be taken
 * away by removeFieldAndBelt, so the methods that use it check for null first, while the belt
 * button's pointer stays valid for the life of the view. The closing animation slides the field
 * out, swings the belt down and then reports to its caller.
 */
#include "PasswordKeeper/Views/PCPasswordInputView.h"

#include <numbers>

#include "Foundation/Text.h"
#include "PasswordKeeper/Views/KeeperLook.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "ZadiviDav/Views/Base/CommonData.h"
#include "ZadiviDav/Views/Base/KeyboardASCIINumericSign.h"
#include "ZadiviDav/Views/Base/PwdTextField.h"

PCPasswordInputView::PCPasswordInputView(const ui::Rect& frame) : BaseView(frame) {
    const double width = frame.width();
    setBgImage(keeper::stretchedNamed("password_login_bg.png", 50, 50));

    vLine_ = std::make_shared<ui::View>(ui::Rect(0, 6, width, 3));
    vLine_->setBackgroundColor(ui::Color::patternImage(ui::Image::imageNamed("password_login_line.png")));
    addSubview(vLine_);
    imgvLogo_ = std::make_shared<ui::ImageView>(ui::Rect(70, 104, 180, 25));
    imgvLogo_->setImage(ui::Image::imageNamed("password_login_logo.png"));
    addSubview(imgvLogo_);

    txtfPwd_ = PwdTextField::pwdTextFieldFromInterface();
    // The field runs from 43 to the right edge of the view: for a width of 320 it is 277 wide.
    txtfPwd_->setFrame(ui::Rect(43, 202, width - 43, 40));
    txtfPwd_->imgvBg().setImage(keeper::stretchedNamed("password_login_input.png", 7, 0));
    txtfPwd_->setSecureTextEntry(true);
    txtfPwd_->setBackgroundColor(ui::Color::clear());
    // (156, 172, 187) and (154, 172, 182), darkened to read at 4.5:1 on the field.
    txtfPwd_->setTextColor(ui::Color::rgb255(97, 107, 117));
    txtfPwd_->setPlaceHolderColor(ui::Color::rgb255(97, 108, 114));
    txtfPwd_->setShowMenu(false);
    // An empty view as wide as the belt keeps typed text from running beneath it. At a view width
    // of 320 it covers 210 to 320, just where the belt lies.
    auto room = std::make_shared<ui::View>(ui::Rect(0, 0, 110, 40));
    room->setBackgroundColor(ui::Color::clear());
    room->setUserInteractionEnabled(false);
    txtfPwd_->setRightViewMode(3);
    txtfPwd_->setRightView(room);
    txtfPwd_->setInputView(CommonData::sharedCommonData().getASCIINumericSignKeyboard());
    addSubview(txtfPwd_);

    // Added after the field so that it lies over the field's right end. Its position is fixed and
    // does not follow the view's width.
    btnRightInside_ = std::make_shared<ui::Button>(ui::Rect(210, 197, 110, 50));
    btnRightInside_->setBackgroundImage(ui::Image::imageNamed("password_login_belt.png"), ui::ControlStateNormal);
    btnRightInside_->setBackgroundImage(ui::Image::imageNamed("password_login_belt_click.png"), ui::ControlStateHighlighted);
    btnRightInside_->setTitleColor(ui::Color::rgb255(70, 54, 28));  // (92, 72, 37) darkened to read at 4.5:1
    btnRightInside_->setTitleShadowColor(ui::Color::rgb255(239, 234, 204));
    btnRightInside_->titleLabel().setFont(ui::Font::systemFontOfSize(15));
    btnRightInside_->titleLabel().setShadowOffset({0, 1});
    btnRightInside_->setTitleEdgeInsets(ui::EdgeInsets{3, 0, 0, 38});
    auto buckle = std::make_shared<ui::ImageView>(ui::Rect(60, 0, 27, 50));
    buckle->setImage(ui::Image::imageNamed("password_login_buckle.png"));
    // The buckle is only a picture on the belt; with interaction off, a touch on it goes to the
    // button.
    buckle->setUserInteractionEnabled(false);
    btnRightInside_->addSubview(buckle);
    addSubview(btnRightInside_);
}

// Dropping the field's pointer turns the later typing and warning calls into no-ops. The belt only
// leaves the screen: its pointer is kept because addRightBtnTarget uses it unchecked.
void PCPasswordInputView::removeFieldAndBelt() {
    if (txtfPwd_) txtfPwd_->removeFromSuperview();
    txtfPwd_.reset();
    btnRightInside_->removeFromSuperview();
}

void PCPasswordInputView::showPlaceHolder(const std::optional<std::string>& placeholder) {
    // Without a new text, the placeholder already stored in the field is shown again.
    if (txtfPwd_) txtfPwd_->showPlaceHolder(placeholder.value_or(txtfPwd_->strPlaceHolder()));
}

void PCPasswordInputView::setPlaceHolder(const std::string& placeholder) {
    if (txtfPwd_) txtfPwd_->setStrPlaceHolder(placeholder);
}

// An empty value clears the field; any other is inserted into what the field already holds.
void PCPasswordInputView::setTxtFValue(const std::string& value) {
    if (!txtfPwd_) return;
    if (value.empty()) txtfPwd_->clearAllText();
    else txtfPwd_->insertInputText(value);
}

void PCPasswordInputView::appendTxtfValue(const std::string& value) {
    // The length is counted in UTF-16 units and checked before the insertion, so typing one
    // character at a time stops at kMaxTyped.
    if (txtfPwd_ && fnd::text::utf16Length(txtfPwd_->text()) < kMaxTyped) txtfPwd_->insertInputText(value);
}

std::string PCPasswordInputView::getPassword() const { return txtfPwd_ ? txtfPwd_->text() : std::string(); }

void PCPasswordInputView::removeACharFromPassword() {
    if (txtfPwd_ && !txtfPwd_->text().empty()) txtfPwd_->removeText();
}

void PCPasswordInputView::typeCharacter(char c) {
    // Asked of the field itself: a copy of the password would stay in memory.
    const bool wasEmpty = !txtfPwd_ || txtfPwd_->text().empty();
    appendTxtfValue(std::string(1, c));
    if (wasEmpty) clearTxtfPwdWarningWithResetRotation(false);
}

void PCPasswordInputView::deleteBackward() {
    // Deleting in an empty field dismisses a warning and brings the placeholder back. The removal
    // below then finds nothing to remove and does nothing.
    if (!txtfPwd_ || txtfPwd_->text().empty()) {
        clearTxtfPwdWarningWithResetRotation(false);
        showPlaceHolder(std::nullopt);
    }
    removeACharFromPassword();
}

void PCPasswordInputView::showWarningMessage(const std::string& message, const ui::Color& color) {
    if (txtfPwd_) txtfPwd_->setWarning(message, color);
}

// The flag is ignored; both values clear a warning if one is showing.
void PCPasswordInputView::clearTxtfPwdWarningWithResetRotation(bool) {
    if (txtfPwd_ && txtfPwd_->isWarning()) txtfPwd_->clearWarning();
}

void PCPasswordInputView::btnClearClick() {
    if (txtfPwd_) txtfPwd_->clearAllText();
}

// Returns false when there is no field or it does not have the focus, so true means that the field
// itself gave it up.
bool PCPasswordInputView::resignInputFirstResponder() {
    if (!txtfPwd_ || !txtfPwd_->isFirstResponder()) return false;
    return txtfPwd_->resignInputFirstResponder();
}

bool PCPasswordInputView::becomeInputFirstResponder() { return txtfPwd_ && txtfPwd_->becomeInputFirstResponder(); }

void PCPasswordInputView::addRightBtnTarget(const void* owner, std::function<void()> action, unsigned events) {
    btnRightInside_->addTarget(owner, std::move(action), events);
}

void PCPasswordInputView::setUpReturnButtonWithTarget(const void* owner, std::function<void()> action, unsigned events) {
    // The button is made on the first call only. Later calls reuse it and just add another target.
    if (!btnTopRet_) {
        btnTopRet_ = std::make_shared<ui::Button>(ui::Rect(20, 0, 40, 55));
        btnTopRet_->setBackgroundImage(ui::Image::imageNamed("password_login_back.png"), ui::ControlStateNormal);
        btnTopRet_->setBackgroundImage(ui::Image::imageNamed("password_login_back_click.png"), ui::ControlStateHighlighted);
        btnTopRet_->setTitle(keeper::text("Back"));
        btnTopRet_->setTitleColor(ui::Color::whiteColor());
        btnTopRet_->titleLabel().setFont(ui::Font::systemFontOfSize(13));
        addSubview(btnTopRet_);
    }
    btnTopRet_->addTarget(owner, std::move(action), events);
}

void PCPasswordInputView::doUnpackAnimationWithCompletionhandler(std::function<void()> done) {
    // The completions hold the view weakly, so a pending animation does not keep it alive. Field
    // and belt are held strongly and stay usable even if removeFieldAndBelt runs meanwhile.
    std::weak_ptr<ui::View> weak = weak_from_this();
    auto field = txtfPwd_;
    auto belt = btnRightInside_;
    ui::View::animate(0.15, [this, field] {
        if (!field) return;
        const ui::Rect f = field->frame();
        // Moves the field's left edge to the view's right edge, out of sight, keeping its height
        // and size.
        field->setFrame(ui::Rect(bounds().width(), f.y(), f.width(), f.height()));
    }, [weak, field, belt, done = std::move(done)](bool) {
        // If the view is gone by now the sequence ends here, and done is not called.
        if (!weak.lock()) return;
        // Turn about the belt's bottom-right corner without moving it first.
        const ui::Rect b = belt->bounds();
        belt->layer().setAnchorPoint({1, 1});
        const ui::Point c = belt->center();
        // The centre marks where the anchor point sits, so moving the anchor from the middle to
        // the corner needs a shift of half the size. A belt at (210, 197, 110, 50) has its centre
        // at (265, 222); adding (55, 25) gives (320, 247), its bottom-right corner, and the belt
        // stays in place.
        belt->setCenter({c.x + b.width() / 2, c.y + b.height() / 2});
        ui::View::animate(0.3, [belt] { belt->setTransform(ui::Transform::rotation(std::numbers::pi / 2)); },
                          [weak, field, belt, done](bool) {
                              if (!weak.lock()) return;
                              // Both are hidden before done runs, so the caller can change screens
                              // without the turned belt showing.
                              belt->setHidden(true);
                              if (field) field->setHidden(true);
                              if (done) done();
                          });
    });
}
