/*
 * Stacks step titles, an explanatory text, a field table and an action button in one scroll view,
 * and keeps the edited field in sight. viewDidLoad creates the views once, then layoutStepView
 * places them from top to bottom. The scroll view's height is what the keyboard methods share:
 * shortened while typing, restored when the keyboard hides or the screen appears again. The
 * virtual methods that supply the texts are called during viewDidLoad, so their answers must be
 * ready by then.
 */
#include "AccountCentre/UCStepViewController.h"

#include <cmath>

#include "AccountCentre/Label+Cal_Size.h"
#include "AccountCentre/UCLook.h"
#include "AccountCentre/UCStepView.h"
#include "AccountCentre/UCStepViewCell.h"
#include "AccountCentre/UCTextField.h"
#include "Foundation/Text.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/Label.h"
#include "UI/ScrollView.h"

namespace {
constexpr double kFormX = 15, kFormWidth = 290, kButtonHeight = 36, kContentBelow = 44;
constexpr double kSmsButtonX = 217;
}  // namespace

UCStepViewController::UCStepViewController() = default;
UCStepViewController::~UCStepViewController() = default;

std::vector<std::string> UCStepViewController::titlesOfUCStepProgressView(UCStepProgressView&) { return {}; }

ui::Font UCStepViewController::fontOfTitleInUCStepProgressView(UCStepProgressView&) {
    return ui::Font::boldSystemFontOfSize(12);
}

double UCStepViewController::overlapWidthOfUCStepProgressView(UCStepProgressView&) { return 19; }

void UCStepViewController::btnTouchUpInside(ui::Button&) {}

void UCStepViewController::viewDidLoad() {
    UCListViewController::viewDidLoad();
    ui::View& root = *view();
    scrollView_ = std::make_shared<ui::ScrollView>(root.bounds());
    root.addSubview(scrollView_);

    progressView_ = std::make_shared<UCStepProgressView>(ui::Rect(0, 0, 320, 30), this);
    progressView_->setStep(step_);
    // An empty frame has maxY 0, so progressBottom gives 0 and the text starts at y 12 when there
    // are no titles.
    if (progressView_->numberOfSteps() == 0) progressView_->setFrame(ui::Rect());
    scrollView_->addSubview(progressView_);

    stepView_ = std::make_shared<UCStepView>(root.bounds());
    stepView_->lblIndicator().setText(stepIndicator());
    stepView_->btn().addTarget(this, [this] { btnTouchUpInside(stepView_->btn()); }, ui::ControlEventTouchUpInside);
    scrollView_->addSubview(stepView_);

    dressFormTable(stepView_->tv());
    stepView_->tv().setDelegate(this);
    layoutStepView();
}

double UCStepViewController::formTableHeight() const {
    return stepView_->tv().rowHeight * double(storedTxtfIndicators().size()) + 10;
}

double UCStepViewController::progressBottom() const { return progressView_->frame().maxY(); }

// Works downwards: each frame must be set before the next one reads its maxY. Without step titles,
// a text 30 high spans 12 to 42, three rows of 46 make a table from 54 to 202, the button spans
// 214 to 250, and the content is 294 high.
void UCStepViewController::layoutStepView() {
    ui::Label& label = stepView_->lblIndicator();
    const ui::Size text = sizeToFitContentForSize(label, {kFormWidth, 1e7});
    label.setFrame(ui::Rect(24, progressBottom() + kGap, text.width, text.height));

    ui::TableView& table = stepView_->tv();
    table.setFrame(ui::Rect(kFormX, label.frame().maxY() + kGap, kFormWidth, formTableHeight()));

    ui::Button& button = stepView_->btn();
    button.setFrame(ui::Rect(kFormX, table.frame().maxY() + kGap, kFormWidth, kButtonHeight));
    scrollView_->setContentSize({scrollView_->bounds().width(), button.frame().maxY() + kContentBelow});
}

void UCStepViewController::viewWillAppear(bool animated) {
    UCListViewController::viewWillAppear(animated);
    addKeyboardObserver();
    // A hide notification is missed once viewWillDisappear has removed the observer, so a height
    // left shortened is restored here.
    scrollView_->setFrame(view()->bounds());
}

void UCStepViewController::viewWillDisappear(bool animated) {
    UCListViewController::viewWillDisappear(animated);
    removeKeyboardObserver();
}

void UCStepViewController::shortenForKeyboard() {
    ui::Rect f = scrollView_->frame();
    f.size.height = view()->bounds().height() - kKeyboardHeight;
    scrollView_->setFrame(f);
}

void UCStepViewController::keyboardWillShow(const fnd::Notification&) { shortenForKeyboard(); }

void UCStepViewController::keyboardWillHide(const fnd::Notification&) {
    ui::Rect f = scrollView_->frame();
    f.size.height = view()->bounds().height();
    scrollView_->setFrame(f);
}

// Aims to centre the row above the keyboard. In a view 480 high, a row of 46 gives m = (480 - 216
// - 46) / 2 = 109, the space wanted on each side. The height is shortened first because scrolling
// depends on the visible size.
void UCStepViewController::textFieldDidBeginEditing(ui::TextField& field) {
    shortenForKeyboard();
    ui::View* row = field.superview();
    while (row && !dynamic_cast<ui::TableViewCell*>(row)) row = row->superview();
    if (!row) return;
    const ui::Rect r = row->convertRectToView(row->bounds(), scrollView_.get());
    const double m = std::floor((view()->bounds().height() - kKeyboardHeight - r.height()) / 2);
    // A row starting above m + 10 (119 in the example) sends the form to its top. Otherwise a
    // strip m high is brought into sight: the one above the row if the row starts above the
    // visible part, else the one below it.
    if (r.minY() < m + 10)
        scrollView_->scrollRectToVisible(ui::Rect(0, 0, r.width(), r.height()), true);
    else if (scrollView_->contentOffset().y > r.minY())
        scrollView_->scrollRectToVisible(ui::Rect(r.minX(), r.minY() - m, r.width(), m), true);
    else
        scrollView_->scrollRectToVisible(ui::Rect(r.minX(), r.maxY(), r.width(), m), true);
}

std::optional<bool> UCStepViewController::textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                                                                 const std::string& replacement) {
    auto* limited = dynamic_cast<UCTextField*>(&field);
    if (!limited || limited->maxLen() == 0) return true;
    const std::size_t length = fnd::text::utf16Length(field.text()) + fnd::text::utf16Length(replacement);
    // At a limit of 11, replacing one of 11 units with one gives 12 - 1 = 11 and passes; replacing
    // it with two gives 12 and is refused. The first test keeps the unsigned subtraction from
    // wrapping when the range is longer than the total.
    return length >= range.length && length - range.length <= limited->maxLen();
}

void UCStepViewController::setUpRetrieveSmsCodeBtnWithIndexPath(ui::IndexPath buttonRow, std::function<void()> action,
                                                                 ui::IndexPath cellRow, UCStepViewCell& cell) {
    ui::View& content = cell.contentView();
    ui::View* existing = content.viewWithTag(kSmsCodeButtonTag);
    UCTextField& field = cell.textField();
    ui::Rect f = field.frame();
    // A reused cell may still hold the button from its earlier row, so it is removed and the field
    // widened to 180 again.
    if (cellRow != buttonRow) {
        if (existing) existing->removeFromSuperview();
        f.size.width = UCStepViewCell::kFieldWidth;
        field.setFrame(f);
        return;
    }
    if (existing) return;
    auto button = std::make_shared<ui::Button>(ui::Rect(kSmsButtonX, 8, 68, 30), ui::ButtonType::Custom);
    button->setTag(kSmsCodeButtonTag);
    button->setBackgroundImage(kit::stretchable(ui::Image::imageNamed("uc_btn_smscode.png"), 7, 0));
    button->setTitle(UCText("Retrieve Sms Code"));
    button->setTitleColor(ui::Color::whiteColor());
    button->titleLabel().setFont(ui::Font::boldSystemFontOfSize(14));
    button->addTarget(this, std::move(action), ui::ControlEventTouchUpInside);
    content.addSubview(button);
    // 185 - (280 - 217) = 122, so a field that starts at x 95 ends at 217.
    f.size.width = 185 - (280 - kSmsButtonX);
    field.setFrame(f);
}
