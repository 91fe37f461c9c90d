/*
 * Builds a card of two stacked panels once and refills the same views for each state of the check.
 * setResultViewContent is the way in: it puts the icon upright, starts or stops the spinner timer,
 * then sets picture and texts. The safe state goes through flipToSafe instead, which fills in the
 * texts when its animation completes. setContentText sizes the label and the scrolled content, and
 * fittingHeight works from that size, so it answers for the text set last. Timer and animation
 * callbacks hold the card weakly.
 */
#include "Scanner/YKResultView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Foundation/Timer.h"
#include "Scanner/YKClipLabel.h"
#include "Scanner/YKPathUtil.h"
#include "UI/Animation.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/ScrollView.h"

namespace {

const ui::Color kGreen(80 / 255.0, 240 / 255.0, 0);
// Lighter than half grey: the card is translucent, and over a bright camera picture half grey
// would not stand out from it enough to read.
const ui::Color kDimText = ui::Color::white(0.66);
// The card's upper part, its least height, and where the scanned text starts in the lower panel
// and how much room it keeps below it.
constexpr double kMainHeight = 200, kCardHeight = 300, kContentTop = 40, kContentBottom = 10, kContentInset = 24;

std::shared_ptr<ui::Label> label(const ui::Rect& frame, double size, const ui::Color& color, ui::TextAlignment alignment) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setBackgroundColor(ui::Color::clear());
    l->setTextAlignment(alignment);
    l->setFont(ui::Font::systemFontOfSize(size));
    l->setTextColor(color);
    return l;
}

std::shared_ptr<const ui::Image> picture(const char* name) { return ui::Image::imageNamed(std::string("Barcode.bundle/") + name); }

}  // namespace

YKResultView::YKResultView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    const double w = frame.width();
    mainContentView_ = std::make_shared<ui::View>(ui::Rect(0, 0, w, kMainHeight));
    mainContentView_->setBackgroundColor(ui::Color(0, 0, 0, 0.8));
    iconImagView_ = std::make_shared<ui::ImageView>(ui::Rect(0, 60, w, 82));
    iconImagView_->setContentMode(ui::ContentMode::Center);
    titleLabel_ = label({0, 142, w, 30}, 18, ui::Color::whiteColor(), ui::TextAlignment::Center);
    subTitleLabel_ = label({0, 170, w, 24}, 16, kDimText, ui::TextAlignment::Center);
    // The element type is spelled out because the icon and the labels are different pointer types,
    // from which a bare braced list could not be deduced.
    for (auto& v : std::initializer_list<std::shared_ptr<ui::View>>{iconImagView_, titleLabel_, subTitleLabel_})
        mainContentView_->addSubview(v);
    addSubview(mainContentView_);

    subContentView_ = std::make_shared<ui::View>(ui::Rect(0, kMainHeight, w, kCardHeight - kMainHeight));
    subContentView_->setBackgroundColor(ui::Color(0, 0, 0, 0.9));
    lineView_ = std::make_shared<ui::View>(ui::Rect(0, 0, w, 1));
    lineView_->setBackgroundColor(kDimText);
    textIntroLabel_ = label({20, 20, w, 20}, 16, kDimText, ui::TextAlignment::Left);
    // The panel starts 300 - 200 = 100 points high and takes up whatever the card gains; the upper
    // panel has no such mask and keeps its 200.
    subContentView_->setAutoresizingMask(ui::FlexibleHeight);
    // The text reads whole: the card grows for it (fittingHeight), and what the room cannot take
    // scrolls.
    textContentScroll_ = std::make_shared<ui::ScrollView>(
        ui::Rect(kContentInset, kContentTop, w - 2 * kContentInset, kCardHeight - kMainHeight - kContentTop - kContentBottom));
    textContentScroll_->setAutoresizingMask(ui::FlexibleHeight);
    textContentScroll_->indicatorStyle = ui::ScrollViewIndicatorStyle::White;
    textContentLabel_ = std::make_shared<YKClipLabel>(ui::Rect(0, 0, w - 2 * kContentInset, 0));
    textContentLabel_->setBackgroundColor(ui::Color::clear());
    textContentLabel_->setTextAlignment(ui::TextAlignment::Left);
    // Zero means no limit on lines, so sizeThatFits in setContentText measures the whole wrapped
    // text.
    textContentLabel_->setNumberOfLines(0);
    textContentLabel_->setFont(ui::Font::systemFontOfSize(16));
    textContentLabel_->setTextColor(ui::Color::whiteColor());
    textContentScroll_->addSubview(textContentLabel_);
    for (auto& v : std::initializer_list<std::shared_ptr<ui::View>>{lineView_, textIntroLabel_, textContentScroll_})
        subContentView_->addSubview(v);
    addSubview(subContentView_);
}

YKResultView::~YKResultView() { stopSpinner(); }

void YKResultView::stopSpinner() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void YKResultView::setTexts(const char* icon, const std::string& titleKey, const std::string& subtitleKey) {
    iconImagView_->setImage(picture(icon));
    titleLabel_->setText(YKText(titleKey));
    subTitleLabel_->setText(YKText(subtitleKey));
}

// A type without a case, such as 2 or 5, still stops the spinner and puts the icon upright, but
// leaves picture and texts alone.
void YKResultView::setResultViewContent(int type, const std::string& result) {
    // The spinner leaves the icon at some angle, and the next picture would inherit it.
    iconImagView_->layer().setTransform(ui::Transform::identity());
    if (type == Checking) {
        // When Checking comes twice in a row, the running timer has to be invalidated before its
        // pointer is overwritten.
        stopSpinner();
        // Six ticks of 60 degrees make a full turn, so the icon goes round in about 0.6 seconds.
        timer_ = fnd::Timer::scheduledTimer(0.1, true, [weak = weak_from_this()](fnd::Timer&) {
            if (auto self = std::static_pointer_cast<YKResultView>(weak.lock())) self->updateSpinner();
        });
        setTexts("yk_icon_detecting.png", "Checking", "Checking subtitle");
    } else {
        degrees_ = 0;
        stopSpinner();
    }
    switch (type) {
    case Text: setTexts("yk_icon_text_ok.png", "Text title", "Text subtitle"); break;
    case Dangerous: setTexts("yk_icon_warn.png", "Dangerous title", "Dangerous subtitle"); break;
    case NoNetwork:
        setTexts("yk_icon_text_warn.png", "No network title", "No network subtitle");
        // The green stays for the cards that follow.
        subTitleLabel_->setTextColor(kGreen);
        break;
    case CheckFailed: setTexts("yk_icon_text_ok.png", "Check failed title", "Check failed subtitle"); break;
    case ConnectionFailed:
        setTexts("yk_icon_text_warn.png", "Connection failed title", "Connection failed subtitle");
        textIntroLabel_->setText(YKText("Result intro"));
        return;  // the scanned text stays as it was
    // Leaves before the shared lines below: the card keeps its earlier texts until the flip has
    // ended.
    case Safe: flipToSafe(result); return;
    case Checking: break;
    default: return;
    }
    textIntroLabel_->setText(YKText("Result intro"));
    setContentText(result);
}

void YKResultView::setContentText(const std::string& text) {
    textContentLabel_->setText(text);
    const double width = textContentLabel_->frame().width();
    // A short text stays centred in the card's two lines, as before it grew.
    const double twoLines = kCardHeight - kMainHeight - kContentTop - kContentBottom;
    // Rounded up so that a fraction of a point does not cut the last line: 83.2 gives 84, while a
    // single line of 20 gets the least height, 50.
    const double height = std::max(twoLines, std::ceil(textContentLabel_->sizeThatFits({width, 0}).height));
    textContentLabel_->setFrame(ui::Rect(0, 0, width, height));
    textContentScroll_->setContentSize({width, height});
    // Shows the new text from its start even if the previous one had been scrolled.
    textContentScroll_->setContentOffset({0, 0});
}

// A content height of 50 gives 200 + 40 + 50 + 10 = 300. One of 250 wants 500, and with a room of
// 420 gets 420 and scrolls. The 300 is applied last, so it wins over a smaller room.
double YKResultView::fittingHeight(double room) const {
    const double wanted = kMainHeight + kContentTop + textContentScroll_->contentSize().height + kContentBottom;
    return std::max(kCardHeight, std::min(wanted, room));
}

// The checking icon turns over once and becomes the safe one; the texts follow, fading in.
void YKResultView::flipToSafe(const std::string& result) {
    iconImagView_->setImage(picture("yk_icon_detecting.png"));
    degrees_ = 180;
    auto flip = ui::BasicAnimation::animationWithKeyPath("transform.scale.y");
    flip->fromValue = 1.0;
    flip->toValue = -1.0;  // half a turn about the horizontal axis, as the flat picture shows it
    flip->duration = 1;
    // Together with the next line this holds the flipped picture after the last frame; otherwise
    // it could jump upright before the completion swaps it.
    flip->fillMode = ui::FillMode::Forwards;
    flip->removedOnCompletion = false;
    // The text is captured by value because the caller's string may be gone a second later.
    flip->completion = [weak = weak_from_this(), result](bool) {
        auto self = std::static_pointer_cast<YKResultView>(weak.lock());
        if (!self) return;
        // The animation does not remove itself, so it is taken off here under the key it was added
        // with; left on, it would show the safe icon upside down.
        self->iconImagView_->layer().removeAnimationForKey("rotationAnimation");
        self->iconImagView_->layer().setTransform(ui::Transform::identity());
        self->iconImagView_->setImage(picture("yk_icon_ok.png"));
        self->titleLabel_->setAlpha(0);
        self->subTitleLabel_->setAlpha(0);
        ui::View::animate(1, [&] {
            self->titleLabel_->setAlpha(1);
            self->subTitleLabel_->setAlpha(1);
        });
        self->titleLabel_->setText(YKText("Safe title"));
        self->subTitleLabel_->setText(YKText("Safe subtitle"));
        self->textIntroLabel_->setText(YKText("Result intro"));
        self->setContentText(result);
    };
    iconImagView_->layer().addAnimation(flip, "rotationAnimation");
}

void YKResultView::updateSpinner() {
    degrees_ += 60;
    // The angle runs through 60, 120 and so on to 360; 360 itself is kept, and the next step, 420,
    // becomes 60.
    if (degrees_ > 360) degrees_ -= 360;
    iconImagView_->layer().setTransform(ui::Transform::rotation(degrees_ * std::numbers::pi / 180));
}

void YKResultView::hideContent(bool show) { subContentView_->setHidden(!show); }
