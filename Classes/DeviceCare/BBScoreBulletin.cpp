/*
 * Builds a fixed-size score board over a dimmed background and reports button taps to a delegate.
 * The constructor makes all the subviews; the owner then fills in the total through
 * setIntTotalScore, the verdict picture through setImgResult, and the other texts through the
 * label accessors. A spinner runs from construction until setBInfoShown(true). Every tap ends in
 * tell, which passes on an index and leaves it to the delegate to act, closing the board included.
 */
#include "DeviceCare/BBScoreBulletin.h"

#include <algorithm>

#include "DeviceCare/DeviceCareKit.h"
#include "DeviceCare/DeviceCareText.h"
#include "DeviceCare/WinningRecords.h"
#include "Foundation/Format.h"
#include "UI/ActivityIndicatorView.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

namespace {
constexpr double kBoardWidth = 280, kBoardHeight = 336;
const ui::Color kBoardText = ui::Color::rgb255(38, 54, 68);
const ui::Color kBoardCaption = ui::Color::rgb255(96, 104, 110);
}  // namespace

BBScoreBulletin::BBScoreBulletin(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::white(0, 0.55));
    imgvBulletin_ = std::make_shared<ui::ImageView>(ui::Rect(20, 0, kBoardWidth, kBoardHeight));
    imgvBulletin_->setImage(ui::Image::imageNamed("bb_score_board.png"));
    // The buttons are children of this image view, so it has to accept touches itself for them to
    // receive any.
    imgvBulletin_->setUserInteractionEnabled(true);
    addSubview(imgvBulletin_);
    ui::View& board = *imgvBulletin_;

    auto title = devicecare::plainLabel(ui::Rect(0, 14, kBoardWidth, 22), 16, kBoardText, true);
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setText(deviceCareText("Score Total"));
    board.addSubview(title);
    // The tiles start at x 68, 118 and 168 and are 44 wide, so the row spans 68 to 212 and is
    // centred on the 280-wide board.
    for (int i = 0; i < 3; ++i) {
        auto tile = std::make_shared<ui::ImageView>(ui::Rect(68 + 50.0 * i, 44, 44, 60));
        tile->setImage(ui::Image::imageNamed("bb_digit_bg.png"));
        board.addSubview(tile);
        digits_[i] = devicecare::plainLabel(ui::Rect(68 + 50.0 * i, 44, 44, 60), 40, ui::Color::whiteColor(), true);
        digits_[i]->setTextAlignment(ui::TextAlignment::Center);
        // A total of 1000 or more puts two or more figures in the first tile, which then shrink to
        // fit, down to size 18.
        digits_[i]->setAdjustsFontSizeToFitWidth(true);
        digits_[i]->setMinimumFontSize(18);
        digits_[i]->setText("0");
        board.addSubview(digits_[i]);
    }
    const char* captions[4] = {"Score Memory", "Score Health", "Score Security", "Score Motion"};
    // Pointers to the members let one loop create the four labels; this order must match the
    // captions above, or a score would stand under the wrong heading.
    std::shared_ptr<ui::Label>* scores[4] = {&lblMemoryScore_, &lblHealthScore_, &lblSecurityScore_, &lblMotionScore_};
    for (int i = 0; i < 4; ++i) {
        auto caption = devicecare::plainLabel(ui::Rect(12 + 64.0 * i, 116, 64, 18), 13, kBoardCaption);
        caption->setTextAlignment(ui::TextAlignment::Center);
        caption->setText(deviceCareText(captions[i]));
        board.addSubview(caption);
        *scores[i] = devicecare::plainLabel(ui::Rect(12 + 64.0 * i, 134, 64, 24), 20, kBoardText, true);
        (*scores[i])->setTextAlignment(ui::TextAlignment::Center);
        board.addSubview(*scores[i]);
    }
    imgvResult_ = std::make_shared<ui::ImageView>(ui::Rect(20, 172, 44, 44));
    board.addSubview(imgvResult_);
    lblResult_ = devicecare::plainLabel(ui::Rect(74, 168, 190, 52), 14, kBoardText);
    lblResult_->setNumberOfLines(2);
    lblResult_->setLineBreakMode(ui::LineBreakMode::WordWrap);
    board.addSubview(lblResult_);
    indicatorView_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
    // Centred at the height of the verdict's picture and text (172 + 22 = 168 + 26 = 194), whose
    // place it holds while it spins.
    indicatorView_->setCenter(ui::Point(kBoardWidth / 2, 194));
    indicatorView_->setHidesWhenStopped(true);
    indicatorView_->startAnimating();
    board.addSubview(indicatorView_);

    using devicecare::ButtonLook;
    btnShare_ = devicecare::careButton(ui::Rect(20, 234, 115, 36), deviceCareText("Share"), ButtonLook::Green);
    btnTips_ = devicecare::careButton(ui::Rect(145, 234, 115, 36), deviceCareText("Get Higher Score"), ButtonLook::Gray);
    btnWinningRecord_ = devicecare::careButton(ui::Rect(20, 280, 115, 36), deviceCareText("Winning Records"), ButtonLook::Gray);
    btnCancel_ = devicecare::careButton(ui::Rect(145, 280, 115, 36), deviceCareText("Close"), ButtonLook::Gray);
    btnShare_->addTarget(this, [this] { btnShareTapped(); }, ui::ControlEventTouchUpInside);
    btnTips_->addTarget(this, [this] { btnInfoToGetHigherScore(); }, ui::ControlEventTouchUpInside);
    btnWinningRecord_->addTarget(this, [this] { btnWinningRecord(); }, ui::ControlEventTouchUpInside);
    btnCancel_->addTarget(this, [this] { btnCancelTapped(); }, ui::ControlEventTouchUpInside);
    for (auto* b : {&btnShare_, &btnTips_, &btnWinningRecord_, &btnCancel_}) board.addSubview(*b);
    // The records are counted once, here, so one gained while the board is up does not bring the
    // button back.
    btnWinningRecord_->setHidden(WinningRecords::numberOfWinningRecords() < 1);
}

void BBScoreBulletin::layoutSubviews() {
    // The board keeps its size and is centred again at each layout; a 320 by 460 view puts it at
    // (20, 62).
    imgvBulletin_->setFrame(ui::Rect((bounds().width() - kBoardWidth) / 2, (bounds().height() - kBoardHeight) / 2,
                                     kBoardWidth, kBoardHeight));
}

// A place out of range gives the nearest digit: -1 the hundreds, 5 the units.
ui::Label& BBScoreBulletin::digit(int place) const { return *digits_[std::clamp(place, 0, 2)]; }

bool BBScoreBulletin::isSpinning() const { return indicatorView_->isAnimating(); }

// Each tile takes its share by integer division: 257 gives 2, then 25 - 20 = 5, then 7. For 1003
// the tiles read 10, 0 and 3, since the hundreds are not cut to one figure.
void BBScoreBulletin::setIntTotalScore(int score) {
    intTotalScore_ = score;
    digits_[0]->setText(fnd::format("%d", {score / 100}));
    digits_[1]->setText(fnd::format("%d", {score / 10 - (score / 100) * 10}));
    digits_[2]->setText(fnd::format("%d", {score % 10}));
}

void BBScoreBulletin::setImgResult(std::shared_ptr<const ui::Image> image) { imgvResult_->setImage(std::move(image)); }

// Works one way: true stops and hides the spinner, while false changes nothing and does not start
// it again.
void BBScoreBulletin::setBInfoShown(bool shown) {
    if (shown) indicatorView_->stopAnimating();
}

void BBScoreBulletin::tell(int index) {
    if (delegate_) delegate_->bounceBallScoreBulletin(*this, index);
}

// The indices are this board's own: share is 1 and records 3 here, the reverse of
// ActivityResultView, so a delegate serving both must not mix them.
void BBScoreBulletin::btnCancelTapped() { tell(kClose); }
void BBScoreBulletin::btnShareTapped() { tell(kShare); }
void BBScoreBulletin::btnInfoToGetHigherScore() { tell(kTips); }
void BBScoreBulletin::btnWinningRecord() { tell(kRecords); }
