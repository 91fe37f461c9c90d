/*
 * Lays out one record as three captions with their values and a button beneath, built once when
 * the view loads. The constructor strips the "<c>" markers from the controller's own record, and
 * viewDidLoad turns "<br/>" into line breaks before measuring the content, because the measured
 * height decides where the button goes. Each appearance sets up the navigation bar again, since
 * other screens may have changed it.
 */
#include "DeviceCare/WinningDetailViewController.h"

#include <algorithm>

#include "DeviceCare/DeviceCareKit.h"
#include "DeviceCare/DeviceCareText.h"
#include "DeviceCare/WinningHistoryViewController.h"
#include "Foundation/Text.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/Label.h"
#include "UI/Screen.h"

namespace {
const ui::Color kDetailCaption = ui::Color::rgb255(96, 104, 110);
const ui::Color kDetailText = ui::Color::rgb255(38, 54, 68);
}  // namespace

WinningDetailViewController::WinningDetailViewController(WinningInfo info) : info_(std::move(info)) {
    // winningInfo() therefore returns the content without the markers. Content that is absent
    // stays absent and does not become an empty string.
    if (info_.content) info_.content = fnd::text::replaceAll(fnd::text::replaceAll(*info_.content, "<c>", ""), "</c>", "");
}

void WinningDetailViewController::loadView() {
    devicecare::setScreenView(*this, ui::Color::rgb255(250, 254, 255));
}

void WinningDetailViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto caption = [&](const char* text, double y) {
        auto l = devicecare::plainLabel(ui::Rect(20, y, 100, 22), 14, kDetailCaption);
        l->setText(deviceCareText(text));
        view()->addSubview(l);
    };
    caption("Activity Title", 24);
    caption("Winning Time", 58);
    caption("Prize Content", 92);
    winningTitleLabel_ = devicecare::plainLabel(ui::Rect(120, 24, kDetailWidth + 10, 22), 14, kDetailText, true);
    winningTitleLabel_->setText(info_.title.value_or(""));
    view()->addSubview(winningTitleLabel_);
    winningDateLabel_ = devicecare::plainLabel(ui::Rect(120, 58, kDetailWidth + 10, 22), 14, kDetailText);
    winningDateLabel_->setAdjustsFontSizeToFitWidth(true);
    winningDateLabel_->setMinimumFontSize(10);
    winningDateLabel_->setText(WinningHistoryViewController::dateText(info_.date));
    view()->addSubview(winningDateLabel_);
    winningDetailLabel_ = devicecare::plainLabel(ui::Rect(120, 94, kDetailWidth, 22), 14, kDetailText);
    // Zero lifts the line limit. This, the wrapping and the text must all be set before the label
    // is measured, or the height would not fit what is shown.
    winningDetailLabel_->setNumberOfLines(0);
    winningDetailLabel_->setLineBreakMode(ui::LineBreakMode::WordWrap);
    // The content as text: its line breaks "<br/>" break the line.
    winningDetailLabel_->setText(fnd::text::replaceAll(info_.contentText(), "<br/>", "\n"));
    // The width is fixed, and 10000 is only a ceiling high enough not to cut the text short.
    const double height = winningDetailLabel_->sizeThatFits({kDetailWidth, 10000}).height;
    winningDetailLabel_->setFrame(ui::Rect(120, 94, kDetailWidth, height));
    view()->addSubview(winningDetailLabel_);

    // Sits 20 points below the content but never above y 150: a height of 22 gives 136 and so 150,
    // a height of 80 gives 194.
    shareButton_ = devicecare::careButton(ui::Rect(20, std::max(150.0, 94 + height + 20), 280, 40), deviceCareText("Share"), devicecare::ButtonLook::Green);
    shareButton_->setTitleEdgeInsets({3, 7, 7, 7});
    shareButton_->addTarget(this, [this] { shareWeiboButtonIsPressed(); }, ui::ControlEventTouchUpInside);
    view()->addSubview(shareButton_);
}

void WinningDetailViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    auto* nav = dynamic_cast<NavigationController*>(navigationController());
    // Without a NavigationController around it, the screen leaves the bar alone.
    if (!nav) return;
    nav->setNavigationBarHidden(false, false);
    nav->setTitle(deviceCareText("中奖内容"));
    nav->setRightButton(nullptr, false);
}

void WinningDetailViewController::popToRootViewController() {
    // Any navigation controller will do here, so there is no cast; with none, nothing happens.
    if (auto* nav = navigationController()) nav->popToRootViewControllerAnimated(false);
}
