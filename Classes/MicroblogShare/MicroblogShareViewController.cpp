/*
 * Builds a screen for writing and sending a post, and drives it from three sides: typing, the
 * client's outcomes and the thumbnail. viewDidLoad creates the views and the client, then either
 * fills the editor or queues the authorisation, so it has to run before the methods that use those
 * members untested. Client outcomes arrive in the engine callbacks, which mostly open an alert;
 * showAlert stores what closing it leads to, and alertViewClickedButtonAtIndex carries that out.
 * Whether the thumbnail is zoomed is kept in no flag: the code reads it from the thumbnail's
 * current frame.
 */
#include "MicroblogShare/MicroblogShareViewController.h"

#include "AppShell/SystemSettingsGuide.h"
#include "Foundation/Bundle.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/Text.h"
#include "TrelvaneWorks/KitSupport.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/GestureRecognizer.h"
#include "UI/Image.h"
#include "UI/Keyboard.h"
#include "UI/Screen.h"
#include "UI/Window.h"

namespace {

// The resting place in window coordinates. Its size also serves as the test for "not zoomed" in
// toggleThumbnail and showCloseButton, so the frame must be put back to exactly this value.
const ui::Rect kThumbnailFrame(13, 200, 40, 60);

// One holder shared by the setter and the reader. Being a local static, it is built on first use
// and does not depend on the order in which globals are initialised.
std::function<SystemSettingsGuide*()>& settingsGuideProvider() {
    static std::function<SystemSettingsGuide*()> provider;
    return provider;
}

// Null when no provider is set as well as when the provider returns null, so callers test the
// result.
SystemSettingsGuide* settingsGuide() { return settingsGuideProvider() ? settingsGuideProvider()() : nullptr; }

std::string shareText(std::string_view key) { return fnd::Bundle::main().localizedString(key); }

// Null while the application has no window. The pointer is borrowed from the window list and is
// not meant to be kept.
ui::Window* firstWindow() {
    auto windows = ui::Application::sharedApplication().windows();
    return windows.empty() ? nullptr : windows.front().get();
}

}  // namespace

void MicroblogShareViewController::setSettingsGuideProvider(std::function<SystemSettingsGuide*()> provider) {
    settingsGuideProvider() = std::move(provider);
}

// Sums in halves to stay in whole numbers, then rounds up. "ab中" gives 1 + 1 + 2 = 4 halves and
// weighs 2; "abc" gives 3 halves and also weighs 2. Surrogates count one half each, so a character
// outside the basic plane, made of two of them, weighs 1.
int MicroblogShareViewController::textWeight(const std::string& text) {
    int halves = 0;
    for (char16_t u : fnd::text::toUtf16(text)) halves += (u >= 0x800 && (u < 0xD800 || u > 0xDFFF)) ? 2 : 1;
    return (halves + 1) / 2;
}

MicroblogShareViewController::MicroblogShareViewController() = default;

// The client, the alert and the editor hold plain pointers to this object, so they are cut loose
// first. The tests for null cover a screen destroyed before viewDidLoad ran.
MicroblogShareViewController::~MicroblogShareViewController() {
    fnd::NotificationCenter::defaultCenter().removeObserversFor(this);
    if (client_) client_->setDelegate(nullptr);
    if (alert_) {
        alert_->setDelegate(nullptr);
        alert_->dismissUnheard();
    }
    // The thumbnail is a child of the window, not of this screen's view, so it would stay on
    // display with an action that captures this object unless it is taken out here.
    if (editor_) editor_->setDelegate(nullptr);
    if (thumb_) thumb_->removeFromSuperview();
}

void MicroblogShareViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Screen::mainScreen().applicationFrame());
    root->setBackgroundColor(ui::Color::whiteColor());
    setView(root);
}

void MicroblogShareViewController::viewDidLoad() {
    editor_ = std::make_shared<ui::TextView>(editorFrame());
    editor_->setEditable(true);
    editor_->setDelegate(this);
    // The return key arrives as a "\n" replacement in textViewShouldChangeTextInRange, which sends
    // instead of breaking the line.
    editor_->setReturnKeyType(ui::ReturnKeyType::Send);
    editor_->setBackgroundColor(ui::Color::whiteColor());
    editor_->setFont(ui::Font::systemFontOfSize(16));
    editor_->layer().setBorderWidth(1);
    editor_->layer().setBorderColor(ui::Color::gray());
    view()->addSubview(editor_);

    counter_ = std::make_shared<ui::Button>(ui::Rect(240, 170, 65, 27));
    counter_->setBackgroundImage(ui::Image::imageNamed("weibo_button_normal.png"));
    counter_->setBackgroundImage(ui::Image::imageNamed("weibo_button_click.png"), ui::ControlStateHighlighted);
    counter_->titleLabel().setFont(ui::Font::systemFontOfSize(15));
    counter_->addTarget(this, [this] { askToClear(); }, ui::ControlEventTouchUpInside);
    view()->addSubview(counter_);

    // The thumbnail lies in the application's first window, so that it can cover the whole screen.
    thumb_ = std::make_shared<ui::Button>(kThumbnailFrame);
    // Filling both ways makes the image view follow the button's frame, so the picture grows with
    // the zoom while the aspect fit keeps its proportions.
    thumb_->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Fill;
    thumb_->contentVerticalAlignment = ui::ContentVerticalAlignment::Fill;
    thumb_->imageView().setContentMode(ui::ContentMode::ScaleAspectFit);
    thumb_->setBackgroundColor(ui::Color::white(0.1));
    // Stays hidden until setThumbnailPicture receives a picture.
    thumb_->setHidden(true);
    thumb_->addTarget(this, [this] { toggleThumbnail(); }, ui::ControlEventTouchUpInside);
    if (ui::Window* w = firstWindow()) w->addSubview(thumb_);

    client_ = MicroblogClient::withBundleSettings();
    client_->setRootViewController(this);
    client_->setDelegate(this);
    client_->isUserExclusive = false;

    if (client_->isLoggedIn()) {
        fillEditor();
        if (thumbnailRemovable()) {
            longPress_ = std::make_shared<ui::LongPressGestureRecognizer>([this](ui::GestureRecognizer& g) {
                // A long press reports several states as it goes on; acting on Began alone makes
                // one press count once.
                if (g.state() == ui::GestureState::Began) showCloseButton();
            });
            longPress_->minimumPressDuration = 0.3;
            thumb_->addGestureRecognizer(longPress_);
        }
    } else {
        // Once the screen is on its way in: the page comes over it.
        std::weak_ptr<ui::ViewController> weak = weak_from_this();
        // The queued block holds the screen weakly, because the screen may be gone by the time the
        // main queue reaches it; in that case nothing is started.
        fnd::DispatchQueue::main()->async([weak] {
            if (auto self = std::static_pointer_cast<MicroblogShareViewController>(weak.lock())) self->startAuthorisation();
        });
    }
    // Needed for the path without authorisation, where fillEditor has not run and the counter
    // would have no title yet.
    updateCounter();
    fnd::NotificationCenter::defaultCenter().addObserverFor(this, ui::ApplicationDidEnterBackgroundNotification, nullptr,
                                                            [this](const fnd::Notification&) { enteredBackground(); });
}

// Also recounts, so the counter is right after setText without relying on textViewDidChange.
void MicroblogShareViewController::fillEditor() {
    if (auto text = authorisedText()) editor_->setText(*text);
    editor_->becomeFirstResponder();
    updateCounter();
}

// The title and action are picked from the login state at the moment of the call, so this has to
// be called again after a login or logout. Without a NavigationController around the screen it
// does nothing.
void MicroblogShareViewController::setRightButton() {
    auto* nav = dynamic_cast<NavigationController*>(navigationController());
    if (!nav) return;
    if (client_->isLoggedIn()) nav->setRightButtonTitle(shareText("Logout"), this, [this] { askToLogOut(); });
    else nav->setRightButtonTitle("授权", this, [this] { startAuthorisation(); });
}

void MicroblogShareViewController::viewWillAppear(bool animated) {
    (void)animated;
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, false);
    if (auto* nav = dynamic_cast<NavigationController*>(navigationController())) nav->setTitle(shareText("Weibo Share"));
    setRightButton();
    auto& center = fnd::NotificationCenter::defaultCenter();
    // The keyboard can change height while it stays up, for instance when a candidate bar appears,
    // so the frame change is watched as well as the showing. Both go through the same handler.
    for (const char* name : {ui::KeyboardWillShowNotification, ui::KeyboardWillChangeFrameNotification})
        center.addObserverFor(this, name, nullptr, [this](const fnd::Notification& n) { keyboardChanged(n.userInfo); });
    makeMainWindowKey(false);
    thumbnailWillAppear();
}

void MicroblogShareViewController::viewDidAppear(bool animated) { (void)animated; }

void MicroblogShareViewController::viewWillDisappear(bool animated) {
    (void)animated;
    // From here a late outcome or an alert still open can no longer pop or open anything on a
    // screen that is leaving.
    client_->setDelegate(nullptr);
    if (alert_) alert_->setDelegate(nullptr);
    fnd::NotificationCenter::defaultCenter().removeObserversFor(this);
    // An authorisation still under way may have left the indicator on.
    ui::Application::sharedApplication().setNetworkActivityIndicatorVisible(false);
    thumbnailWillDisappear();
}

// Prefers the application delegate's window and falls back to the first in the list. With true the
// window is also shown; with false it just takes the key status. No window at all leaves
// everything as it is.
void MicroblogShareViewController::makeMainWindowKey(bool visible) {
    auto& app = ui::Application::sharedApplication();
    std::shared_ptr<ui::Window> main = app.delegate() ? app.delegate()->window() : nullptr;
    ui::Window* w = main ? main.get() : firstWindow();
    if (!w) return;
    if (visible) w->makeKeyAndVisible();
    else w->makeKeyWindow();
}

void MicroblogShareViewController::popScreen() {
    if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- Counter and editor -------------------------------------------------------------------------

void MicroblogShareViewController::updateCounter() {
    // Either view may still be missing before viewDidLoad has created it.
    if (!counter_ || !editor_) return;
    // May go below zero, since typing is not stopped at the limit: with a limit of 140 and a
    // weight of 143 the counter shows -3 in red. Zero stays black, in line with send, which
    // accepts a weight equal to the limit.
    const int left = limit() - textWeight(editor_->text());
    counter_->setTitle(std::to_string(left));
    counter_->setTitleColor(left >= 0 ? ui::Color::black() : ui::Color(0.8, 0, 0));
}

std::optional<bool> MicroblogShareViewController::textViewShouldChangeTextInRange(ui::TextView&, ui::TextRange, const std::string& text) {
    // Just a lone line break counts as the return key; a pasted text that contains one among other
    // characters goes in unchanged. Returning false keeps the break out of the editor.
    if (text != "\n") return true;
    send();
    return false;
}

void MicroblogShareViewController::textViewDidChange(ui::TextView&) { updateCounter(); }

void MicroblogShareViewController::send() {
    // The first check that fails shows its alert and ends the attempt, leaving the text in the
    // editor.
    const std::string typed = editor_->text();
    if (typed.empty()) return showAlert("新浪微博", "请输入微博内容", "确定", std::nullopt, AlertAction::Nothing);
    // Weighs the typed text alone; whatever postedText adds is not counted here.
    if (textWeight(typed) > limit())
        return showAlert("新浪微博", "对不起，您输入的字符数超出了限制，请重新编辑！", "确定", std::nullopt, AlertAction::Nothing);
    if (!client_->isLoggedIn())
        return showAlert("", "您的新浪微博帐号尚未授权。现在去授权？", "取消", "确定", AlertAction::Authorise);
    // A web address in what the user typed is refused, whatever the case of its letters; the
    // address a screen appends itself comes after this check.
    if (fnd::text::toLower(typed).find("http") != std::string::npos)
        return showAlert("", shareText("Please remove website adress away from the content. Thank you for your cooperation. :)"),
                         shareText("OK"), std::nullopt, AlertAction::Nothing);
    // The result comes later through the engine callbacks, so didHandOverPost marks the hand-over
    // and not a successful post. picture_ is null when there is none to send.
    client_->sendWeibo(postedText(typed), picture_);
    didHandOverPost();
}

// Puts the keyboard away first, as the page covers the whole app. The outcome arrives in
// engineDidLogIn, engineDidFailToLogIn or, when an authorisation is already stored,
// engineAlreadyLoggedIn.
void MicroblogShareViewController::startAuthorisation() {
    if (editor_) editor_->resignFirstResponder();
    client_->logIn();
    ui::Application::sharedApplication().setNetworkActivityIndicatorVisible(true);
}

void MicroblogShareViewController::askToClear() { showAlert("", "删除所有分享的内容?", "取消", "确定", AlertAction::Clear); }

void MicroblogShareViewController::askToLogOut() { showAlert("新浪微博", "您确定要解除授权吗？", "取消", "确定", AlertAction::LogOut); }

// ---- Alerts -------------------------------------------------------------------------------------

void MicroblogShareViewController::showAlert(const std::string& title, const std::string& message, const std::string& cancel,
                                            const std::optional<std::string>& confirm, AlertAction action) {
    // One alert at a time. The old one loses its delegate before it is dismissed, so its closing
    // cannot trigger the action about to be stored for the new one.
    if (alert_) {
        alert_->setDelegate(nullptr);
        alert_->dismissUnheard();
    }
    alert_ = std::make_shared<ui::AlertView>(title, message, this, cancel, confirm ? std::vector<std::string>{*confirm} : std::vector<std::string>{});
    alertAction_ = action;
    alert_->show();
}

void MicroblogShareViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    // A click from an alert that has since been replaced is ignored, because alertAction_ belongs
    // to the current one.
    if (&alert != alert_.get()) return;
    const AlertAction action = alertAction_;
    // Taken and reset before the action runs: the action may lead to another showAlert, and a
    // reset afterwards would wipe out the action that one has stored.
    alertAction_ = AlertAction::Nothing;
    // Matters to the two-button questions. Pop and KeyWindow run whichever button closed the
    // alert.
    const bool confirmed = buttonIndex == alert.firstOtherButtonIndex();
    switch (action) {
        case AlertAction::Nothing: break;
        case AlertAction::Pop: popScreen(); break;
        case AlertAction::KeyWindow: makeMainWindowKey(true); break;
        case AlertAction::Authorise:
            if (confirmed) startAuthorisation();
            break;
        case AlertAction::Clear:
            if (confirmed) {
                editor_->setText("");
                updateCounter();
            }
            break;
        case AlertAction::LogOut:
            if (confirmed) client_->logOut();
            break;
    }
}

// ---- Client callbacks ---------------------------------------------------------------------------

void MicroblogShareViewController::engineAlreadyLoggedIn(MicroblogClient&) {
    showAlert("", "您的微博已经授权！", "确定", std::nullopt, AlertAction::Nothing);
}

// The right button is set again because the login state has just changed, which turns it from
// authorising to logging out.
void MicroblogShareViewController::engineDidLogIn(MicroblogClient&) {
    showAlert("", "微博授权成功！", "确定", std::nullopt, AlertAction::Nothing);
    setRightButton();
    fillEditor();
}

void MicroblogShareViewController::engineDidFailToLogIn(MicroblogClient&, MicroblogAuthorizeFailure failure) {
    ui::Application::sharedApplication().setNetworkActivityIndicatorVisible(false);
    // A user who refused or closed the page knows why, so the screen leaves without a word. A page
    // that did not load is explained first, and the screen leaves when that alert closes. Other
    // keeps the screen open.
    switch (failure) {
        case MicroblogAuthorizeFailure::RefusedOrIncomplete:
        case MicroblogAuthorizeFailure::ClosedByUser: popScreen(); break;
        case MicroblogAuthorizeFailure::PageLoadFailed: showAlert("", "未能连接授权服务器", "确定", std::nullopt, AlertAction::Pop); break;
        case MicroblogAuthorizeFailure::Other: break;
    }
}

void MicroblogShareViewController::engineDidLogOut(MicroblogClient&) {
    showAlert("", "解除授权成功！", "确定", std::nullopt, AlertAction::Pop);
    setRightButton();
}

void MicroblogShareViewController::engineDidFailToLogOut(MicroblogClient&) {
    // The screen stays open here; closing the alert makes the main window key and visible again.
    showAlert("", "解除授权失败！", "确定", std::nullopt, AlertAction::KeyWindow);
}

// Starts over at once without an alert, unlike an expired authorisation, which is announced and
// then leaves the screen.
void MicroblogShareViewController::engineNotAuthorized(MicroblogClient&) { startAuthorisation(); }

void MicroblogShareViewController::engineAuthorizeExpired(MicroblogClient&) {
    showAlert("", "授权已过期，请重新授权！", "确定", std::nullopt, AlertAction::Pop);
}

void MicroblogShareViewController::engineDidSucceedToPost(MicroblogClient&) {
    showAlert("", "微博发送成功！", "确定", std::nullopt, AlertAction::Pop);
}

void MicroblogShareViewController::engineDidFailToPost(MicroblogClient&, const std::string& errorText) {
    // The service's error text is compared whole, so any other wording gets the general message.
    // Nothing keeps the screen and its text, so the user can edit and send again.
    showAlert("", errorText == "repeat content!" ? "这条微博已经发送过了" : "微博发送失败！", "确定", std::nullopt, AlertAction::Nothing);
}

// ---- Thumbnail ----------------------------------------------------------------------------------

void MicroblogShareViewController::setThumbnailPicture(std::shared_ptr<const ui::Image> picture) {
    // Needs thumb_, so a screen calls this after viewDidLoad has created it. The same picture_ is
    // what send posts, which keeps the picture shown and the picture posted in step.
    picture_ = std::move(picture);
    thumb_->setImage(picture_);
    thumb_->setImage(picture_, ui::ControlStateHighlighted);
    thumb_->setHidden(!picture_);
}

void MicroblogShareViewController::toggleThumbnail() {
    if (!picture_) return;
    auto& app = ui::Application::sharedApplication();
    const ui::Rect current = thumb_->frame();
    // The animation blocks capture this copy and the frames by reference, so they may not be kept
    // for use after this method returns.
    auto thumb = thumb_;
    // Small when either side matches: 40 by 60 zooms in, while 320 by 480 matches neither and goes
    // on to the shrinking part below.
    if (current.width() == kThumbnailFrame.width() || current.height() == kThumbnailFrame.height()) {
        if (auto* guide = settingsGuide()) guide->changeLogoWindowLevelWithHidden(true);
        editor_->resignFirstResponder();
        ui::Rect full = ui::Screen::mainScreen().bounds();
        // Below version 5 the status bar stays, so the picture starts 20 points down: a 320 by 480
        // screen gives 320 by 460. Later versions hide the bar and use the whole screen. The width
        // is the full one in both cases, which enteredBackground relies on.
        if (kit::systemVersionBelow(5)) full = ui::Rect(0, 20, full.width(), full.height() - 20);
        else app.setStatusBarHidden(true, true);
        // The close button belongs to the small thumbnail and would otherwise remain on the corner
        // of the zoomed picture.
        if (closeButton_) {
            closeButton_->removeFromSuperview();
            closeButton_.reset();
        }
        ui::View::animate(kZoomSeconds, 0, ui::AnimationOptionCurveEaseInOut, [&] { thumb->setFrame(full); });
        return;
    }
    // Undoes the zoom step by step: logo window, status bar, frame, then the focus and with it the
    // keyboard.
    if (auto* guide = settingsGuide()) guide->createLogoWindow();
    app.setStatusBarHidden(false, true);
    ui::View::animate(kZoomSeconds, 0, ui::AnimationOptionCurveEaseInOut, [&] { thumb->setFrame(kThumbnailFrame); });
    editor_->becomeFirstResponder();
}

void MicroblogShareViewController::showCloseButton() {
    // A second long press adds no second button, and a zoomed picture gets none.
    if (closeButton_ || thumb_->frame().width() != kThumbnailFrame.width()) return;
    // In the thumbnail's own coordinates: from -10 to 14 both ways, so the button overhangs the
    // top left corner.
    closeButton_ = std::make_shared<ui::Button>(ui::Rect(-10, -10, 24, 24));
    closeButton_->setImage(ui::Image::imageNamed("close.png"));
    closeButton_->addTarget(this, [this] { removePicture(); }, ui::ControlEventTouchUpInside);
    thumb_->addSubview(closeButton_);
}

// Dropping the picture also hides the thumbnail, and a later send posts the text alone.
void MicroblogShareViewController::removePicture() {
    if (closeButton_) {
        closeButton_->removeFromSuperview();
        closeButton_.reset();
    }
    setThumbnailPicture(nullptr);
}

void MicroblogShareViewController::enteredBackground() {
    // A thumbnail as wide as the screen is a zoomed one; any other is left alone. The small frame
    // is then restored directly, without animation.
    if (!thumb_ || thumb_->frame().width() != ui::Screen::mainScreen().bounds().width()) return;
    ui::Application::sharedApplication().setStatusBarHidden(false, false);
    thumb_->setFrame(kThumbnailFrame);
    editor_->becomeFirstResponder();
}

void MicroblogShareViewController::keyboardChanged(const fnd::Value& userInfo) {
    // Keyboards raised for another field do not move this screen's layout.
    if (!editor_ || !editor_->isFirstResponder()) return;
    const double height = ui::rectFromString(userInfo[ui::KeyboardFrameEndUserInfoKey].asString("")).height();
    // Just these two heights have a layout here; any other leaves the counter and editor where
    // they are.
    if (height != 216 && height != 252) return;
    const bool candidateBar = height == 252;
    // The counter moves by the difference between the keyboards: 252 - 216 = 36, and 170 - 36 =
    // 134, so it keeps its distance from the keyboard's top edge.
    counter_->setFrame(ui::Rect(240, candidateBar ? 134 : 170, 65, 27));
    // A screen that returns no height keeps its editor as it is; otherwise the height alone
    // changes, with position and width kept.
    if (auto h = editorHeight(candidateBar)) {
        ui::Rect f = editor_->frame();
        editor_->setFrame(ui::Rect(f.x(), f.y(), f.width(), *h));
    }
}
