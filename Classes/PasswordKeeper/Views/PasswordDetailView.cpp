/*
 * Lays out the entry form once in the constructor, then keeps it in step with typing and with the
 * keyboard. Name, account and remark edits go straight to the delegate; password edits are first
 * cut to length and rated, and reported last. The keyboard's last size is stored and shared by the
 * focus, drag and notification handlers, which shorten and shift the scroll view; removeKeyBoard
 * and the Return key put it back to rest, the state in which layoutSubviews refits the content.
 * Nothing is saved here: the buttons run actions supplied by the owner.
 */
#include "PasswordKeeper/Views/PasswordDetailView.h"

#include "AppShell/SysUtils.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Text.h"
#include "PasswordKeeper/DataManager.h"
#include "PasswordKeeper/IconData.h"
#include "PasswordKeeper/Views/KeeperLook.h"
#include "TrelvaneWorks/IndicatorView.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Keyboard.h"
#include "UI/Label.h"
#include "ZadiviDav/Views/Base/LabelBtnTextField.h"
#include "ZadiviDav/Views/Base/LabelTextField.h"

namespace {

// Removed by passwordEdited before measuring, so it adds to neither the length nor the strength.
constexpr const char* kSixPerEmSpace = "\u2006";
// Names the delayed hiding of the length message, so that showAlert can cancel that one call by
// name.
constexpr const char* kIndicatorStop = "indicatorStop";

// The form's password field: pasting is allowed, but neither copy nor cut lets the password out.
class PasswordLabelTextField : public LabelTextField {
public:
    using LabelTextField::LabelTextField;
    // Other actions, paste among them, are left to the base class; setCanPaste in the form's
    // constructor deals with paste.
    bool canPerformAction(const std::string& action) const override {
        return action != "copy:" && action != "cut:" && LabelTextField::canPerformAction(action);
    }
};

// How one strength level looks: the bar's width in points, its image, and the word's key, which is
// translated when drawn. Level n is at index n - 1.
struct StrengthLook {
    double width;
    const char* image;
    const char* word;
};
// Levels 1 to 4; the bar grows with the level.
constexpr StrengthLook kStrength[] = {{50, "qiangdu_1.png", "Very weak"},
                                      {95, "qiangdu_2.png", "Weak"},
                                      {146, "qiangdu_3.png", "Normal"},
                                      {230, "qiangdu_4.png", "Strong"}};

// The text is shown as given, so callers translate it first.
std::shared_ptr<ui::Label> plainLabel(const ui::Rect& frame, const std::string& text, const ui::Font& font) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setBackgroundColor(ui::Color::clear());
    l->setFont(font);
    l->setTextColor(ui::Color::black());
    l->setText(text);
    return l;
}

std::shared_ptr<ui::ImageView> picture(const ui::Rect& frame, std::shared_ptr<const ui::Image> image) {
    auto v = std::make_shared<ui::ImageView>(frame);
    v->setImage(std::move(image));
    return v;
}

}  // namespace

// Subviews added later lie above earlier ones, and the order below relies on it: the tap cover
// first, then the background pictures, the fields on them, and the guide over everything. The
// scroll area starts under the 44-point bar, so a frame 460 tall leaves it 416.
PasswordDetailView::PasswordDetailView(const ui::Rect& frame, bool stored, bool guideSeen, int selectIndex)
    : TopbarScrollBaseView(frame, ui::Rect(0, 44, 320, frame.height() - 44)), stored_(stored) {
    setBackgroundColor(ui::Color::whiteColor());
    vContent().setBackgroundColor(ui::Color::whiteColor());
    scrollv().setAutoresizingMask(ui::FlexibleHeight);
    setScrollViewDelegate(this);
    useGreenBar();
    setUpTitle(keeper::text(stored ? "Account and password" : "Add protection account"), ui::Font::boldSystemFontOfSize(21),
               ui::Color::whiteColor());
    btnCancel_ = keeper::barBackButton();
    imgvTopbar().addSubview(btnCancel_);
    btnSave_ = keeper::barRightButton(ui::Rect(271, 7, 45, 29), keeper::text("Save"), ui::Font::boldSystemFontOfSize(13));
    // Both Save buttons start hidden; setbtnSaveHidden(false) brings them up together.
    btnSave_->setHidden(true);
    imgvTopbar().addSubview(btnSave_);

    ui::View& content = vContent();
    // An invisible button behind the whole form: a tap that lands on no other control closes the
    // keyboard. It must stay the first subview, or it would swallow taps meant for the fields.
    auto cover = std::make_shared<ui::Button>(bounds());
    cover->setBackgroundColor(ui::Color::clear());
    cover->addTarget(this, [this] { removeKeyBoard(); }, ui::ControlEventTouchUpInside);
    content.addSubview(cover);
    content.addSubview(picture(ui::Rect(9, 12, 301, 46), keeper::fileImage("categoryBG.png")));
    content.addSubview(picture(ui::Rect(9, 73, 301, 136), keeper::fileImage("editBG.png")));

    // The category: an icon on the left, the name, an arrow button on the right; never typed into.
    lblBtnTextTitle_ = std::make_shared<LabelBtnTextField>(ui::Rect(9, 13, 298, 44));
    lblBtnTextTitle_->setTag(kCategoryFieldTag);
    lblBtnTextTitle_->setBackgroundColor(ui::Color::clear());
    lblBtnTextTitle_->setFont(keeper::heiti(16));
    lblBtnTextTitle_->textColor = ui::Color::black();
    lblBtnTextTitle_->autocorrectionType = ui::TextAutocorrectionType::No;
    lblBtnTextTitle_->setReturnKeyType(ui::ReturnKeyType::Done);
    lblBtnTextTitle_->setDelegate(this);
    categoryLeft_ = std::make_shared<ui::View>(ui::Rect(2, 0, 50, 42));
    categoryIcon_ = std::make_shared<ui::ImageView>(ui::Rect(6, 4, 36, 36));
    categoryIcon_->setTag(kCategoryIconTag);
    categoryLeft_->addSubview(categoryIcon_);
    lblBtnTextTitle_->setLeftView(categoryLeft_);
    lblBtnTextTitle_->btnRight().setFrame(ui::Rect(0, 0, 44, 44));
    lblBtnTextTitle_->btnRight().setBackgroundColor(ui::Color::clear());
    // Sets the arrow's first image; the field has to exist by now.
    setCategoryArrowOpen(false);
    // Covers the full 298 by 44 points of the field, so a tap on the icon or the name opens the
    // category list just as the arrow does.
    btnShowPick_ = std::make_shared<ui::Button>(ui::Rect(0, 0, 298, 44));
    btnShowPick_->setBackgroundColor(ui::Color::clear());
    lblBtnTextTitle_->addSubview(btnShowPick_);
    content.addSubview(lblBtnTextTitle_);
    // A negative index shows the prompt with the empty-category icon, and strIconName then returns
    // that icon's file name too.
    if (selectIndex < 0) {
        setLblbtnTextField(keeper::text("Please select category,(required)"), "categoryEmpty.png");
    } else {
        const fnd::Array icons = IconData::sharedIconData().getIconData();
        // An index at or past the list's end, such as 10 in a list of 10, takes the null value
        // instead of reading outside the array. The string checks below then stand for a missing
        // name or icon with an empty text and no icon.
        const fnd::Value& entry = std::size_t(selectIndex) < icons.size() ? icons[std::size_t(selectIndex)] : fnd::Value::null();
        // In this list the shown name is stored under "imgID" and the icon's file under "imgName".
        const fnd::Value& name = entry["imgID"];
        const fnd::Value& icon = entry["imgName"];
        setLblbtnTextField(name.isString() ? name.asString() : std::string(),
                           icon.isString() ? std::optional(icon.asString()) : std::nullopt);
    }

    // Gives the three typed fields their common look, delegate and place in the content, then
    // returns the field for its member. It captures locals by reference, so it must not outlive
    // the constructor.
    auto field = [&](std::shared_ptr<LabelTextField> f, const char* placeholder, const char* label, double labelHeight, int tag) {
        f->setTag(tag);
        f->setBackgroundColor(ui::Color::clear());
        f->setFont(keeper::heiti(16));
        f->textColor = ui::Color::black();
        f->contentVerticalAlignment = ui::ContentVerticalAlignment::Center;
        f->setPlaceholder(keeper::text(placeholder));
        f->autocorrectionType = ui::TextAutocorrectionType::No;
        f->setReturnKeyType(ui::ReturnKeyType::Done);
        f->lblLeftIndicator().setFrame(ui::Rect(0, 0, 70, labelHeight));
        f->lblLeftIndicator().setFont(keeper::heiti(15));
        f->lblLeftIndicator().setText(keeper::text(label));
        f->lblLeftIndicator().setAdjustsFontSizeToFitWidth(true);
        f->lblLeftIndicator().setMinimumFontSize(10);
        f->setDelegate(this);
        content.addSubview(f);
        return f;
    };
    lblTextDetailTitle_ = field(std::make_shared<LabelTextField>(ui::Rect(10, 73, 300, 46)), "Required", "Name", 46, kNameFieldTag);
    lblTextAccount_ = field(std::make_shared<LabelTextField>(ui::Rect(9, 120, 300, 46)), "Optional", "Account", 46, kAccountFieldTag);
    // The subclass is what blocks copy and cut; a plain LabelTextField here would offer whatever
    // its base allows.
    lblTextPwd_ = field(std::make_shared<PasswordLabelTextField>(ui::Rect(9, 168, 300, 42)), "Required", "Password", 14,
                        kPasswordFieldTag);
    lblTextPwd_->setCanPaste(true);
    for (auto* f : {lblTextDetailTitle_.get(), lblTextAccount_.get()})
        f->addTarget(this, [this] { informDelegate(); }, ui::ControlEventEditingChanged);
    // Takes its own route: passwordEdited informs the delegate itself, once the text has been cut,
    // so the delegate never reads an overlong password from this event.
    lblTextPwd_->addTarget(this, [this] { passwordEdited(); }, ui::ControlEventEditingChanged);

    auto caption = plainLabel(ui::Rect(10, 230, 80, 16), keeper::text("Password strength: "), keeper::heiti(15));
    caption->setAdjustsFontSizeToFitWidth(true);
    caption->setMinimumFontSize(8);
    content.addSubview(caption);
    auto track = picture(ui::Rect(78, 230, 233, 18), keeper::stretchedFile("qiangdu_bg.png", 10, 0));
    content.addSubview(track);
    // Carries the strength word, not the coloured bar, which drawPwdStrength adds as a separate
    // view. The two line up: 65 plus the label's 15 gives the bar's x of 80.
    imageViewStrength_ = std::make_shared<ui::ImageView>(ui::Rect(65, 227, 230, 21));
    imageViewStrength_->setUserInteractionEnabled(true);
    lblPwdStrength_ = plainLabel(ui::Rect(15, 3, 36, 16), "", keeper::heiti(11));
    lblPwdStrength_->setTextAlignment(ui::TextAlignment::Center);
    lblPwdStrength_->setTextColor(ui::Color::whiteColor());
    lblPwdStrength_->setAdjustsFontSizeToFitWidth(true);
    lblPwdStrength_->setMinimumFontSize(7);
    imageViewStrength_->addSubview(lblPwdStrength_);
    content.addSubview(imageViewStrength_);

    auto remarkCaption = plainLabel(ui::Rect(9, 260, 100, 20), keeper::text("Remark"), keeper::heiti(16));
    remarkCaption->setTextAlignment(ui::TextAlignment::Left);
    content.addSubview(remarkCaption);
    content.addSubview(picture(ui::Rect(9, 280, 300, 80), keeper::fileImage("ico_remarkBG.png")));
    lblTextRemark_ = std::make_shared<ui::TextView>(ui::Rect(9, 280, 300, 80));
    lblTextRemark_->setBackgroundColor(ui::Color::clear());
    lblTextRemark_->layer().setCornerRadius(5);
    lblTextRemark_->setFont(keeper::heiti(16));
    lblTextRemark_->textColor = ui::Color::black();
    lblTextRemark_->autocorrectionType = ui::TextAutocorrectionType::No;
    lblTextRemark_->setDelegate(this);
    content.addSubview(lblTextRemark_);

    // Starts right below the remark box, at 280 + 80 = 360. The flexible top margin keeps it at
    // the bottom edge when layoutSubviews changes the content's height.
    bottomBar_ = std::make_shared<ui::ImageView>(ui::Rect(0, 280 + 80, 320, 49));
    bottomBar_->setUserInteractionEnabled(true);
    bottomBar_->setAutoresizingMask(ui::FlexibleTopMargin);
    btnDone_ = keeper::paleButton(ui::Rect(60, 5, 200, 40), keeper::text("Save"), ui::Font::systemFontOfSize(17));
    btnDone_->setHidden(true);
    bottomBar_->addSubview(btnDone_);
    // Shares its place with btnDone_, so setbtnSaveHidden shows one and hides the other. A new
    // entry has no such button, and code using it must check for null.
    if (stored) {
        btnDeleteAccount_ = keeper::paleButton(ui::Rect(60, 4, 200, 40), keeper::text("Delete account"), ui::Font::systemFontOfSize(17));
        bottomBar_->addSubview(btnDeleteAccount_);
    }
    content.addSubview(bottomBar_);

    // Added to the view itself rather than to the scrolled content, so it also covers the top bar
    // and stays put. It uses one image for both states, so a press doesn't change its look.
    // Removing it is left to the action added through addDetailBtnTarget.
    if (!guideSeen) {
        btnPressDetailBtn_ = std::make_shared<ui::Button>(ui::Rect(0, 0, 320, 460));
        auto guide = keeper::stretchedFile("btnDetail.png", 0, 300);
        btnPressDetailBtn_->setBackgroundImage(guide, ui::ControlStateNormal);
        btnPressDetailBtn_->setBackgroundImage(guide, ui::ControlStateHighlighted);
        btnPressDetailBtn_->setBackgroundColor(ui::Color::clear());
        btnPressDetailBtn_->contentVerticalAlignment = ui::ContentVerticalAlignment::Bottom;
        btnPressDetailBtn_->setAutoresizingMask(ui::FlexibleHeight);
        addSubview(btnPressDetailBtn_);
    }
}

// The delayed call made by showAlert captures `this` and can be pending for two seconds; left in
// place, it would run on a destroyed view.
PasswordDetailView::~PasswordDetailView() { fnd::RunLoop::main().cancelPerforms(this); }

// ---- wiring ----

void PasswordDetailView::setUpReturnButtonWithTarget(const void* owner, std::function<void()> action, unsigned events) {
    btnCancel_->addTarget(owner, std::move(action), events);
}
void PasswordDetailView::addSaveBtnTarget(const void* owner, std::function<void()> action, unsigned events) {
    btnSave_->addTarget(owner, std::move(action), events);
}
void PasswordDetailView::addDoneBtnTarget(const void* owner, std::function<void()> action, unsigned events) {
    btnDone_->addTarget(owner, std::move(action), events);
}
void PasswordDetailView::addDeleteBtnTarget(const void* owner, std::function<void()> action, unsigned events) {
    // Does nothing on the form for a new entry.
    if (btnDeleteAccount_) btnDeleteAccount_->addTarget(owner, std::move(action), events);
}
void PasswordDetailView::addDetailBtnTarget(const void* owner, std::function<void()> action, unsigned events) {
    // Does nothing when the guide was already seen.
    if (btnPressDetailBtn_) btnPressDetailBtn_->addTarget(owner, std::move(action), events);
}
void PasswordDetailView::addRightPickerBtnTarget(const void* owner, std::function<void()> action, unsigned events) {
    // The cover button and the arrow run the same action. The first gets a copy and the second the
    // moved original, so these lines can't be swapped.
    btnShowPick_->addTarget(owner, action, events);
    lblBtnTextTitle_->addRightBtnTarget(owner, std::move(action), events);
}

// ---- category ----

void PasswordDetailView::setLblbtnTextField(const std::string& text, const std::optional<std::string>& iconName) {
    // An absent icon is remembered as an empty name.
    strIconName_ = iconName.value_or("");
    if (iconName) {
        categoryIcon_->setImage(keeper::fileImage(*iconName));
        categoryIcon_->setFrame(ui::Rect(6, 3, 36, 36));
        categoryLeft_->setFrame(ui::Rect(2, 0, 50, 42));
    } else {
        // Without an icon the left view shrinks from 50 points to 2, so the name starts near the
        // field's edge instead of after a gap.
        categoryIcon_->setImage(nullptr);
        categoryIcon_->setFrame(ui::Rect());
        categoryLeft_->setFrame(ui::Rect(0, 0, 2, 42));
    }
    // Handed over again after the frame has changed, so the field gets the view at its new width.
    lblBtnTextTitle_->setLeftView(categoryLeft_);
    lblBtnTextTitle_->setText(text);
}

void PasswordDetailView::addLblBtnTextTitle(const std::shared_ptr<LabelBtnTextField>& field) {
    // Goes directly below the strength word's view and thus above the tap cover and the background
    // pictures, which would otherwise hide it or take its taps. A null field is ignored.
    if (field) vContent().insertSubviewBelow(field, imageViewStrength_.get());
}

void PasswordDetailView::setCategoryArrowOpen(bool open) {
    // The image shows what a tap will do: while the list is open it is the closing one.
    lblBtnTextTitle_->setRightBtnImage(keeper::fileImage(open ? "categoryClose.png" : "categoryBtnOpen.png"), ui::ControlStateNormal);
}

std::string PasswordDetailView::getUserDefaultTitle() const { return lblBtnTextTitle_->text(); }

void PasswordDetailView::setbtnSaveHidden(bool hidden) {
    btnDone_->setHidden(hidden);
    btnSave_->setHidden(hidden);
    // Takes the opposite state, since it occupies the same spot as btnDone_.
    if (btnDeleteAccount_) btnDeleteAccount_->setHidden(!hidden);
}

// ---- password and strength ----

void PasswordDetailView::passwordEdited() {
    std::string typed = fnd::text::replaceAll(lblTextPwd_->text(), kSixPerEmSpace, "");
    // Counted in UTF-16 units, so a character outside the basic plane, such as most emoji, takes
    // two of the 48. A pasted text of 50 plain letters brings up the message and keeps the first
    // 48.
    if (fnd::text::utf16Length(typed) > kMaxPasswordLength) {
        showAlert();
        typed = fnd::text::prefixUtf16(typed, kMaxPasswordLength);
        lblTextPwd_->setText(typed);
    }
    // Rates the shortened text, the one the field now holds; the delegate comes last so that it
    // finds field and strength both up to date.
    textDidChange(typed);
    informDelegate();
}

void PasswordDetailView::textDidChange(const std::string& password) {
    int level = DataManager::passwordStrengthOfPassword(password);
    // Text that rates 0 is raised to 1, so a bar appears as soon as something is typed.
    if (level == 0 && !password.empty()) level = 1;
    ui::View& content = vContent();
    // The old bar goes only when the level changes, and drawPwdStrength adds the new one under the
    // same condition. From 2 to 3 the bars are swapped; from 2 to 2 the old one stays and the new
    // one is dropped unused. Changing one test without the other would leave two bars or none.
    if (ui::View* old = content.viewWithTag(kStrengthBarTag); old && level != intLastPwdStrength_) old->removeFromSuperview();
    auto bar = std::make_shared<ui::ImageView>(ui::Rect());
    bar->setTag(kStrengthBarTag);
    numPwdStrength_ = level;
    drawPwdStrength(*bar, level);
}

// Levels outside 1 to 4 have no look: the frame and the word are emptied and no bar is added.
// Level 3 reads index 2, giving a bar 146 wide and "Normal". The bar must already be held by a
// shared_ptr, because it is added through sharedFromThis.
void PasswordDetailView::drawPwdStrength(ui::ImageView& bar, int level) {
    const bool shown = level >= 1 && level <= 4;
    const StrengthLook* look = shown ? &kStrength[level - 1] : nullptr;
    bar.setFrame(look ? ui::Rect(80, 231, look->width, 14) : ui::Rect());
    // As wide as the bar, so the centred word sits in the middle of the coloured part.
    lblPwdStrength_->setFrame(ui::Rect(15, 3, look ? look->width : 36, 16));
    lblPwdStrength_->setText(look ? keeper::text(look->word) : std::string());
    lblPwdStrength_->setTextAlignment(ui::TextAlignment::Center);
    lblPwdStrength_->setTextColor(ui::Color::whiteColor());
    // A width other than zero also means `look` is set, which makes reading its image below valid.
    if (bar.frame().width() != 0 && level != intLastPwdStrength_) {
        bar.setImage(keeper::stretchedFile(look->image, 10, 0));
        vContent().addSubview(bar.sharedFromThis());
    }
    // A bar just added lies on top and would cover the word.
    vContent().bringSubviewToFront(imageViewStrength_.get());
    // Stored last, because the tests here and in textDidChange compare with the previous level. It
    // starts at -1, so the first rating counts as a change.
    intLastPwdStrength_ = level;
}

void PasswordDetailView::showAlert() {
    // Made on the first overlong password and reused afterwards.
    if (!indicator_) {
        indicator_ = std::make_shared<IndicatorView>(ui::Rect(80, 148, 160, 45), IndicatorView::DarkBoxWithSpinner);
        indicator_->setIndicator(keeper::text("The password length can't longer than 48"), false);
        addSubview(indicator_);
    }
    // Restarts the two seconds. Without it, a message shown at 0 s and again at 1.5 s would vanish
    // at 2 s instead of 3.5 s.
    fnd::RunLoop::main().cancelPerforms(this, kIndicatorStop);
    indicator_->setAlpha(1);
    indicator_->setHidden(false);
    fnd::RunLoop::main().performAfter(this, kIndicatorStop, kLengthMessageSeconds, [this] { indicatorStop(); });
}

void PasswordDetailView::indicatorStop() {
    // Allows a call before the message has been made.
    if (!indicator_) return;
    indicator_->setAlpha(0);
    indicator_->setHidden(true);
}

void PasswordDetailView::informDelegate() {
    // The delegate isn't owned and may be unset; edits are then not reported.
    if (delegate_) delegate_->userInformationChanged();
}

// ---- keyboard and scrolling ----

ui::Rect PasswordDetailView::restingScrollFrame() const { return ui::Rect(0, 44, 320, bounds().height() - 44); }

bool PasswordDetailView::passwordActive() const { return lblTextPwd_->isFirstResponder(); }

void PasswordDetailView::removeKeyBoard() {
    for (ui::View* v : std::initializer_list<ui::View*>{lblBtnTextTitle_.get(), lblTextDetailTitle_.get(), lblTextAccount_.get(),
                                                        lblTextPwd_.get(), lblTextRemark_.get()})
        if (v->isFirstResponder()) v->resignFirstResponder();
    // The full height must come back here, as layoutSubviews refits the content at no other
    // height.
    scrollv().setFrame(restingScrollFrame());
    scrollv().setContentOffset({0, 0});
    isKeyBoardShown_ = false;
}

void PasswordDetailView::keyboardWillShow(const fnd::Notification& notification) {
    // Kept for the focus and drag handlers, which get no notification of their own.
    keyboardSize_ = ui::rectFromString(notification.userInfo[ui::KeyboardBoundsUserInfoKey].asString("")).size;
    const double h = bounds().height();
    // The part left between the bar and the keyboard: 460 - 216 - 44 = 200 points on a form 460
    // tall.
    scrollv().setFrame(ui::Rect(0, 44, 320, h - keyboardHeight() - 44));
    if (passwordActive()) {
        // Brings the password and its strength bar, which end at 248, into view. On a form 460
        // tall, offset 60 shows 60 to 260 above a 216-point keyboard, and offset 110 shows 110 to
        // 274 above one of 252. Other heights leave the offset as it is.
        if (keyboardHeight() == 216) setScrollViewContentOff({0, 60});
        else if (keyboardHeight() == 252) setScrollViewContentOff({0, 110});
    } else if (lblTextRemark_->isFirstResponder()) {
        // The remark box spans 280 to 360. On a form 460 tall with a 216-point keyboard, offset
        // 210 shows 210 to 410.
        setScrollViewContentOff({0, SysUtils::screenSize() != 0 ? 128.0 : 210.0});
    } else {
        setScrollViewContentOff({0, 0});
    }
    isKeyBoardShown_ = true;
}

void PasswordDetailView::keyboarddidChange(const fnd::Notification& notification) {
    keyboardSize_ = ui::rectFromString(notification.userInfo[ui::KeyboardBoundsUserInfoKey].asString("")).size;
    // Follows a switch to the taller keyboard while the password is being typed. With focus in the
    // name, account or remark the offset is left alone; with focus in none of the typed fields the
    // form returns to the top.
    if (passwordActive() && keyboardHeight() == 252) {
        setScrollViewContentOff({0, 110});
    } else if (!passwordActive() && !lblTextDetailTitle_->isFirstResponder() && !lblTextAccount_->isFirstResponder() &&
               !lblTextRemark_->isFirstResponder()) {
        scrollv().setContentOffset({0, 0});
    }
}

std::optional<bool> PasswordDetailView::textFieldShouldBeginEditing(ui::TextField& field) {
    // Refusing the category field keeps the keyboard away; its value comes from
    // setLblbtnTextField.
    if (&field == lblBtnTextTitle_.get()) return false;
    // A height set before the keyboard reports its size; keyboardWillShow replaces it with the
    // measured one.
    scrollv().setFrame(ui::Rect(0, 44, 320, stored_ ? 300 : 320));
    return true;
}

void PasswordDetailView::textFieldDidBeginEditing(ui::TextField& field) {
    // Moving here from another field may bring no new notification, so the last known keyboard
    // height decides; a height other than 252 gives 60.
    if (&field == lblTextPwd_.get()) scrollv().setContentOffset({0, keyboardHeight() == 252 ? 110.0 : 60.0});
    else setScrollViewContentOff({0, 0});
}

std::optional<bool> PasswordDetailView::textFieldShouldReturn(ui::TextField& field) {
    // Return walks from name to account to password. On the password it closes the keyboard and
    // restores the resting frame, as removeKeyBoard does.
    if (&field == lblTextDetailTitle_.get()) {
        lblTextAccount_->becomeFirstResponder();
    } else if (&field == lblTextAccount_.get()) {
        lblTextPwd_->becomeFirstResponder();
    } else {
        scrollv().setFrame(restingScrollFrame());
        scrollv().setContentOffset({0, 0});
        field.resignFirstResponder();
        isKeyBoardShown_ = false;
    }
    return true;
}

std::optional<bool> PasswordDetailView::textViewShouldChangeTextInRange(ui::TextView&, ui::TextRange, const std::string&) {
    // Runs before the text changes, so the bottom Save button appears with the first keystroke in
    // the remark; the delegate hears of the edit afterwards, from textViewDidChange.
    btnDone_->setHidden(false);
    return true;
}

void PasswordDetailView::textViewDidChange(ui::TextView&) { informDelegate(); }

void PasswordDetailView::scrollViewWillBeginDragging(ui::ScrollView&) {
    // Fits the scroll view to the keyboard again, since textFieldShouldBeginEditing may have left
    // it at 300 or 320 points, partly behind the keys. This is done for the two heights the form
    // knows.
    if (isKeyBoardShown_ && (keyboardHeight() == 216 || keyboardHeight() == 252))
        scrollv().setFrame(ui::Rect(0, 44, 320, bounds().height() - keyboardHeight() - 44));
}

void PasswordDetailView::layoutSubviews() {
    TopbarScrollBaseView::layoutSubviews();
    // At rest (no keyboard) the content is exactly as tall as the scroll view.
    const ui::Rect scroll = scrollv().frame();
    // With the keyboard up the scroll view is shorter and the content keeps its resting height,
    // which is what lets it scroll: 416 points of content in a 200-point window on a form 460
    // tall. Refitting then would squeeze the content and end the scrolling.
    if (scroll.height() != bounds().height() - 44) return;
    vContent().setFrame(ui::Rect(0, 0, 320, scroll.height()));
    scrollv().setContentSize(vContent().frame().size);
}
