/*
 * Runs the scanner's cycle: frames reach handleFrame on the frame queue, a decoded text comes back
 * through decoderDidDecodeImage, and presentResultForString picks a text card, a URL check or a
 * network alert. decoding_ is the gate: a successful read closes it, and continueScanWithToolBar
 * or initCapture opens it again. checkPending_ keeps a rebuilt camera from reading while an
 * address is being checked. The card and tool bars slide in from outside the screen. Timers,
 * delayed tasks and replies hold the screen weakly, while the notification observers hold it
 * plainly and are removed in the destructor.
 */
#include "Scanner/ZDBarcodeViewController.h"

#include <cstdio>

#include "Device/AudioPlayer.h"
#include "Device/Camera.h"
#include "Foundation/DarwinNotificationCenter.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Timer.h"
#include "Net/Reachability.h"
#include "Net/URL.h"
#include "Scanner/YKBrowserViewController.h"
#include "Scanner/YKDataService.h"
#include "Scanner/YKFreshTipView.h"
#include "Scanner/YKImageUtil.h"
#include "Scanner/YKNavigationBar.h"
#include "Scanner/YKOverlayView.h"
#include "Scanner/YKPathUtil.h"
#include "Scanner/YKResultView.h"
#include "Scanner/YKSafeURLUtil.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/CaptureVideoPreviewLayer.h"
#include "UI/NavigationController.h"
#include "UI/Screen.h"
#include "UI/Window.h"

namespace {

constexpr double kCardAnimation = 0.3;
constexpr int kFrameWidth = 320, kFrameHeight = 240;

}  // namespace

// Gives a weak pointer to the screen as itself or as one of its base classes. A shared_ptr must
// already own the screen, so the constructor and destructor cannot use this.
template <class T>
std::weak_ptr<T> ZDBarcodeViewController::weakAs() {
    return std::static_pointer_cast<ZDBarcodeViewController>(shared_from_this());
}

ZDBarcodeViewController::ZDBarcodeViewController() {
    setTitle(YKText("Title"));
    soundToPlay_ = YKPathUtil::ZDBPathForPrivateBundleResource("beep-beep.aiff");
    // Made here rather than with the view, because initCapture and stopCapture use it without a
    // null check. 32 + 256 + 32 = 320 centres it on a screen 320 points wide.
    overlayView_ = std::make_shared<YKOverlayView>(ui::Rect(32, 128, 256, 256));
    auto& center = fnd::NotificationCenter::defaultCenter();
    // Observing before the notifier starts means no change slips by between the two; the direct
    // call below gives networkConnected_ its first value.
    center.addObserverFor(this, net::Reachability::kReachabilityChangedNotification, nullptr,
                          [this](const fnd::Notification&) { updateInterfaceWithReachability(); });
    reachability_ = net::Reachability::reachabilityForInternetConnection();
    reachability_->startNotifier();
    updateInterfaceWithReachability();
    center.addObserverFor(this, ui::ApplicationDidBecomeActiveNotification, nullptr,
                          [this](const fnd::Notification&) { didBecomeActive(); });
    center.addObserverFor(this, ui::ApplicationWillResignActiveNotification, nullptr,
                          [this](const fnd::Notification&) { willResignActive(); });
}

ZDBarcodeViewController::~ZDBarcodeViewController() {
    stopCapture();
    // The observers captured a plain this, so they must be gone before the members are.
    fnd::NotificationCenter::defaultCenter().removeObserversFor(this);
    if (reachability_) reachability_->stopNotifier();
    if (beepSound_) dev::SystemSound::dispose(beepSound_);
    // The bars hold a plain pointer to this screen and may outlive it in the view tree, so each is
    // told to forget it, the parked ones included.
    if (toolbarView_) toolbarView_->setDelegate(nullptr);
    for (auto& parked : parkedToolbars_) parked->setDelegate(nullptr);
    stopTipTimer();
    if (reDetectTimer_) reDetectTimer_->invalidate();
    cancelFreshTip();
    if (alert_) {
        // Cleared before the dismissal, so that the alert cannot call back into a screen that is
        // being destroyed.
        alert_->setDelegate(nullptr);
        alert_->dismissUnheard();
    }
}

// ---- view lifecycle ----

void ZDBarcodeViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Screen::mainScreen().applicationFrame());
    root->setBackgroundColor(ui::Color::black());
    previewHost_ = std::make_shared<ui::View>(root->bounds());
    previewHost_->setBackgroundColor(ui::Color::clear());
    previewHost_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    root->addSubview(previewHost_);
    navView_ = std::make_shared<YKNavigationBar>(ui::Rect(0, 0, 320, 44));
    navView_->setTitle(YKText("Title"));
    navView_->leftBtn().addTarget(this, [this] { backButtonClick(); }, ui::ControlEventTouchUpInside);
    root->addSubview(navView_);
    setView(root);

    // On first use the tip comes first: viewDidAppear leaves the tip timer alone, and the
    // notification that the tip closed starts it.
    freshUser_ = YKDataService::isFreshUser();
    if (freshUser_) {
        fnd::NotificationCenter::defaultCenter().addObserverFor(this, YKFreshTipView::kCloseNotification, nullptr,
                                                                [this](const fnd::Notification&) { startTipTimer(); });
        const ui::Rect b = root->bounds();
        freshTipView_ = std::make_shared<YKFreshTipView>(ui::Rect(0, 0, b.width(), b.height() + 64));
        // Three seconds on, unless the scanner has gone by then.
        freshTipTask_ = fnd::RunLoop::main().postAfter(3, [weak = weakAs<ZDBarcodeViewController>()] {
            if (auto self = weak.lock()) self->showFreshTip();
        });
    }
}

void ZDBarcodeViewController::viewDidLoad() { navView_->setFrame({0, 0, 320, 44}); }

void ZDBarcodeViewController::showFreshTip() {
    // Zero means no task is waiting, which cancelFreshTip and didReceiveMemoryWarning rely on.
    freshTipTask_ = 0;
    ui::Window* window = ui::Application::sharedApplication().keyWindow();
    if (!window || !freshTipView_) return;
    // The tip goes into the window, not into this screen's view, so removing the view would not
    // take it down; cancelFreshTip has to.
    window->addSubview(freshTipView_);
    freshTipView_->startDisappearTimer();
}

void ZDBarcodeViewController::cancelFreshTip() {
    if (freshTipTask_) fnd::RunLoop::main().cancel(freshTipTask_);
    freshTipTask_ = 0;
    if (freshTipView_) freshTipView_->cancel();
}

void ZDBarcodeViewController::viewWillAppear(bool) {
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, false);
    // The view can appear many times, for instance on return from the browser; disposing of the
    // old sound first keeps it to one sound at a time.
    if (beepSound_) dev::SystemSound::dispose(beepSound_);
    beepSound_ = dev::SystemSound::createWithFile(soundToPlay_);
}

void ZDBarcodeViewController::viewDidAppear(bool) {
    // Lets didBecomeActive restart the camera again; viewDidDisappear sets it back, so the camera
    // stays off behind another screen.
    viewDisapeared_ = false;
    initCapture();
    if (freshUser_)
        freshUser_ = false;  // the tip timer starts when the tip closes
    else
        startTipTimer();
}

// Stopped as the screen starts to go, so that no tick changes the overlay behind the browser;
// viewDidAppear starts a new timer.
void ZDBarcodeViewController::viewWillDisappear(bool) { stopTipTimer(); }

void ZDBarcodeViewController::viewDidDisappear(bool) {
    viewDisapeared_ = true;
    overlayView_->removeFromSuperview();
    stopCapture();
}

void ZDBarcodeViewController::viewDidUnload() {
    stopTipTimer();
    // The card and the tool bars went with the view; the next view makes its own.
    if (toolbarView_) toolbarView_->setDelegate(nullptr);
    for (auto& parked : parkedToolbars_) parked->setDelegate(nullptr);
    resltView_.reset();
    toolbarView_.reset();
    parkedToolbars_.clear();
}

void ZDBarcodeViewController::didReceiveMemoryWarning() {
    std::fprintf(stderr, "didReceiveMemoryWarning...\n");
    ui::ViewController::didReceiveMemoryWarning();
    // Freed only when the tip is neither on show nor still waiting for its three seconds.
    if (freshTipView_ && !freshTipView_->window() && !freshTipTask_) freshTipView_.reset();
}

void ZDBarcodeViewController::didBecomeActive() {
    // A session whose camera is still connected is kept as it is. After willResignActive there is
    // none, so the code goes on to build a new one.
    if (captureSession_) {
        const auto device = captureSession_->inputDevice();
        if (device && dev::Camera::isConnected(device->uniqueID)) return;
    }
    if (viewDisapeared_) return;
    stopCapture();
    initCapture();
}

// Drops the whole session rather than pausing it; didBecomeActive builds another if the screen is
// still showing.
void ZDBarcodeViewController::willResignActive() { stopCapture(); }

// ---- camera ----

void ZDBarcodeViewController::initCapture() {
    // While an address is being checked, the camera comes back without reading: a second read
    // would schedule a second check and open a second browser over the first.
    decoding_->store(!checkPending_);
    ui::View& root = *view();
    auto session = std::make_shared<dev::CaptureSession>();
    const auto device = dev::Camera::defaultDevice();
    // The tests run in order and stop at the first failure: no camera, no support for the preset,
    // or an input the session refuses. Each ends in the same camera alert.
    if (!device || !session->canSetSessionPreset("medium") || !session->addInput(*device)) {
        showCameraSettingAlertView();
    } else {
        dev::VideoDataOutput output;
        output.queue = fnd::DispatchQueue::create("barcodeQueue");
        output.width = kFrameWidth;
        output.height = kFrameHeight;
        output.alwaysDiscardsLateVideoFrames = true;
        // The handler runs on the frame queue: it reads nothing of the screen but what it was given.
        session->setVideoDataOutput(output, [crop = overlayView_->cropRect(), decoding = decoding_,
                                             delegate = weakAs<YKQRDecoderDelegate>()](const dev::CameraFrame& frame) {
            // The handler shares ownership of the flag and holds the delegate weakly, so a late
            // frame finds the flag still there and does not keep the screen alive.
            handleFrame(frame, crop, *decoding, delegate);
        });
        session->setSessionPreset("medium");
        captureSession_ = session;
        // stopCapture drops the layer, so a new one is usual; one left from an earlier start is
        // pointed at the new session.
        if (!prevLayer_) prevLayer_ = std::make_shared<ui::CaptureVideoPreviewLayer>();
        prevLayer_->setSession(captureSession_);
        prevLayer_->setFrame(previewHost_->bounds());
        prevLayer_->videoGravity = ui::VideoGravity::ResizeAspectFill;
        previewHost_->layer().addSublayer(prevLayer_);
        captureSession_->startRunning();
    }
    // The overlay goes up even when the camera failed. It is added on top, so the title bar must
    // be brought forward again to stay visible and tappable.
    root.addSubview(overlayView_);
    overlayView_->setHighlight(true);
    root.bringSubviewToFront(navView_.get());
}

void ZDBarcodeViewController::stopCapture() {
    // The gate closes first, so frames that arrive during the teardown are dropped undecoded. Each
    // later step copes with having nothing to stop, since leaving can call this from
    // backButtonClick, viewDidDisappear and the destructor in turn.
    decoding_->store(false);
    if (captureSession_) {
        captureSession_->stopRunning();
        captureSession_->removeInput();
        captureSession_->removeOutput();
    }
    if (prevLayer_) {
        prevLayer_->removeFromSuperlayer();
        prevLayer_->setSession(nullptr);
    }
    prevLayer_.reset();
    captureSession_.reset();
    overlayView_->removeFromSuperview();
}

void ZDBarcodeViewController::handleFrame(const dev::CameraFrame& frame, const ui::Rect& cropRect,
                                          std::atomic<bool>& decoding, const std::weak_ptr<YKQRDecoderDelegate>& delegate) {
    // The camera keeps running while a result is up; its frames end here at the cost of one atomic
    // read. A frame with no code leaves the flag set, so the next one gets its turn.
    if (!decoding.load() || !frame.pixelBuffer) return;
    auto decoder = std::make_shared<YKQRDecoder>();
    decoder->setDelegate(delegate);
    // The square is read in place in the frame: a copy of it would cost a tenth of the decode.
    // Cleared at once, before the result reaches the main queue, so that no second code is read.
    if (decoder->decodeImage(*frame.pixelBuffer, YKImageUtil::centredRect(*frame.pixelBuffer, cropRect))) decoding.store(false);
}

void ZDBarcodeViewController::decoderDidDecodeImage(YKQRDecoder& decoder, const std::string& text) {
    decoder.clearDelegate();
    // Makes the tip timer's next tick count this period as a successful one; see detectScanStart.
    didScanFinished_ = true;
    overlayView_->showOrHiddenTipImage(true);
    presentResultForString(text);
}

void ZDBarcodeViewController::decoderFailedToDecodeImage(YKQRDecoder& decoder, const std::string&) { decoder.clearDelegate(); }

// ---- results ----

// The card under the title bar, as tall as its text asks, down to the tool bar at most.
double ZDBarcodeViewController::resultHeight() {
    // With a view 460 points high the tool bar starts at 460 - 62 = 398, so the card may take up
    // to 398 - 44 = 354 points. 300 stands in until the card exists.
    return resltView_ ? resltView_->fittingHeight(toolbarShownFrame().minY() - 44) : 300;
}
ui::Rect ZDBarcodeViewController::resultShownFrame() { return {0, 44, view()->bounds().width(), resultHeight()}; }
ui::Rect ZDBarcodeViewController::resultParkedFrame() {
    const double h = resultHeight();
    // Moved up by its own height, so its bottom edge lies exactly on the top of the view.
    return {0, -h, view()->bounds().width(), h};
}
ui::Rect ZDBarcodeViewController::toolbarShownFrame() {
    const ui::Rect b = view()->bounds();
    return {0, b.height() - 62, b.width(), 62};
}
ui::Rect ZDBarcodeViewController::toolbarParkedFrame() {
    const ui::Rect b = view()->bounds();
    // Its top edge lies on the bottom of the view, 62 points below the shown place.
    return {0, b.height(), b.width(), 62};
}

void ZDBarcodeViewController::presentResultForString(const std::string& text) {
    if (delegate_) delegate_->barcodeParsed(*this, text);
    overlayView_->setHighlight(false);
    // Stored before any card is filled, because showResultViewWithType takes its text from here.
    resultString_ = text;
    resultURL_ = YKSafeURLUtil::webURL(text);
    if (beepSound_) dev::SystemSound::play(beepSound_);
    // Text that gives no web address needs no check or network: it is shown with the bar of style
    // 3, whose button resumes scanning.
    if (!resultURL_) {
        showResultViewWithType(YKResultView::Text);
        createToolbarViewWithStyle(3);
        showToolBarAndResultView();
    } else if (networkConnected_) {
        delayRequltSafeCenter();
    } else {
        showNetworkSettingAlertView();
    }
}

void ZDBarcodeViewController::showResultViewWithType(int type) {
    if (!resltView_) {
        // There is no card yet when this frame is worked out, so it is 300 points high; the next
        // line measures the real card and parks it, ready to slide in from above.
        resltView_ = std::make_shared<YKResultView>(resultShownFrame());
        resltView_->setFrame(resultParkedFrame());
        view()->addSubview(resltView_);
    }
    view()->bringSubviewToFront(resltView_.get());
    resltView_->setResultViewContent(type, resultString_);
}

void ZDBarcodeViewController::createToolbarViewWithStyle(int style) {
    // A bar's style is fixed when it is built, so another style needs a new bar, while the same
    // style reuses the present one with its buttons wired.
    if (!toolbarView_ || toolbarView_->toolBarStyle() != style) {
        // The tool bar of another style stays parked below the screen.
        if (toolbarView_) parkedToolbars_.push_back(toolbarView_);
        toolbarView_ = std::make_shared<YKToolBarView>(toolbarShownFrame(), style);
        toolbarView_->setDelegate(this);
        toolbarView_->setFrame(toolbarParkedFrame());
        view()->addSubview(toolbarView_);
    }
    view()->bringSubviewToFront(toolbarView_.get());
}

void ZDBarcodeViewController::showResultViewWithAnimaton() {
    // The frame is measured after the card got its content, since its height follows the text;
    // callers must fill the card first. The block holds the frame by reference, so it has to run
    // before animate returns.
    const ui::Rect shown = resultShownFrame();
    ui::View::animate(kCardAnimation, [&] { resltView_->setFrame(shown); });
}

void ZDBarcodeViewController::hideResultViewWithAnimation() {
    const ui::Rect parked = resultParkedFrame();
    ui::View::animate(kCardAnimation, [&] { resltView_->setFrame(parked); });
}

void ZDBarcodeViewController::showToolBarAndResultView() {
    const ui::Rect card = resultShownFrame(), bar = toolbarShownFrame();
    ui::View::animate(kCardAnimation, [&] {
        resltView_->setFrame(card);
        toolbarView_->setFrame(bar);
    });
}

void ZDBarcodeViewController::hideToolBarAndResultView() {
    const ui::Rect card = resultParkedFrame(), bar = toolbarParkedFrame();
    ui::View::animate(kCardAnimation, [&] {
        if (resltView_) resltView_->setFrame(card);
        if (toolbarView_) toolbarView_->setFrame(bar);
    });
}

void ZDBarcodeViewController::continueScanWithToolBar(YKToolBarView*) {
    const ui::Rect card = resultParkedFrame(), bar = toolbarParkedFrame();
    ui::View::animate(
        kCardAnimation,
        [&] {
            // Either may be missing: the network alert also leads here, and it can come up before
            // a card or bar was made.
            if (resltView_) resltView_->setFrame(card);
            if (toolbarView_) toolbarView_->setFrame(bar);
        },
        [weak = weakAs<ZDBarcodeViewController>()](bool) {
            auto self = weak.lock();
            if (!self) return;
            self->overlayView_->setHighlight(true);
            // Reading resumes when the slide has finished, so no new code can call the card back
            // while it is still leaving.
            self->decoding_->store(true);
        });
}

// Neither touches the network: both put the card and bar away and resume scanning, as the continue
// button does.
void ZDBarcodeViewController::openNetworkWithToolBar(YKToolBarView* toolBar) { continueScanWithToolBar(toolBar); }
void ZDBarcodeViewController::cancelWithToolBar(YKToolBarView* toolBar) { continueScanWithToolBar(toolBar); }

void ZDBarcodeViewController::reOpenNetworkWithToolBar(YKToolBarView*) {
    // A Darwin notification reaches other processes too and carries no data. Nothing here waits
    // for an answer; the connection is looked at again after two seconds.
    fnd::DarwinNotificationCenter::post(kEnableNetworkNotification);
    hideToolBarAndResultView();
    // A second tap starts the two seconds afresh instead of leaving two re-checks to run.
    if (reDetectTimer_) reDetectTimer_->invalidate();
    reDetectTimer_ = fnd::Timer::scheduledTimer(2, false, [weak = weakAs<ZDBarcodeViewController>()](fnd::Timer&) {
        if (auto self = weak.lock()) self->reDetectNetConnection();
    });
}

// ---- the URL check ----

void ZDBarcodeViewController::delayRequltSafeCenter() {
    // Stays set through the two-second wait and the request, so that a camera rebuilt meanwhile
    // starts with reading off.
    checkPending_ = true;
    showResultViewWithType(YKResultView::Checking);
    showResultViewWithAnimaton();
    fnd::DispatchQueue::main()->after(2, [weak = weakAs<ZDBarcodeViewController>()] {
        if (auto self = weak.lock(); self && self->resultURL_) self->requltSafeCenter(*self->resultURL_);
    });
}

void ZDBarcodeViewController::requltSafeCenter(const net::URL& address) {
    // The address is copied into the reply, so the browser opens exactly the one that was judged,
    // whatever resultURL_ holds by then.
    YKDataService::safeURLRequest(address, [weak = weakAs<ZDBarcodeViewController>(), address](int verdict) {
        auto self = weak.lock();
        if (!self) return;
        if (verdict == YKDataService::kVerdictSafe) {
            self->showResultViewWithType(YKResultView::Safe);
            self->showResultViewWithAnimaton();
            const ui::Rect parked = self->resultParkedFrame();
            // The safe card stays for two seconds and slides away in one, so the browser opens
            // about three seconds after the verdict.
            ui::View::animate(
                1, 2, ui::AnimationOptionNone, [&] { self->resltView_->setFrame(parked); },
                [weak, address](bool) {
                    auto me = weak.lock();
                    // Cleared before the push, so that the camera reads again when the user comes
                    // back and viewDidAppear calls initCapture.
                    if (me) me->checkPending_ = false;
                    if (!me || !me->navigationController()) return;
                    me->navigationController()->pushViewController(std::make_shared<YKBrowserViewController>(address), true);
                });
            return;
        }
        self->checkPending_ = false;
        // A verdict that is neither safe nor dangerous counts as a failed check. In both cases the
        // address is not opened, and the bar's button, style 3 or 5, resumes scanning.
        const bool dangerous = verdict == YKDataService::kVerdictDangerous;
        self->hideResultViewWithAnimation();
        self->showResultViewWithType(dangerous ? YKResultView::Dangerous : YKResultView::CheckFailed);
        self->createToolbarViewWithStyle(dangerous ? 3 : 5);
        self->showToolBarAndResultView();
    });
}

void ZDBarcodeViewController::detectNetConnection() {
    // Without a connection this offers the bar of style 4, whose first button leads through the
    // two-second wait to reDetectNetConnection.
    if (networkConnected_) return delayRequltSafeCenter();
    showResultViewWithType(YKResultView::ConnectionFailed);
    createToolbarViewWithStyle(4);
    showToolBarAndResultView();
}

void ZDBarcodeViewController::reDetectNetConnection() {
    if (networkConnected_)
        delayRequltSafeCenter();
    else
        showNetworkSettingAlertView();
}

void ZDBarcodeViewController::updateInterfaceWithReachability() {
    // A missing reachability object counts as no connection.
    networkConnected_ = reachability_ && reachability_->currentReachabilityStatus() != net::Reachability::NotReachable;
}

// ---- the tip timer ----

void ZDBarcodeViewController::startTipTimer() {
    // Both the closing tip and viewDidAppear start this timer; stopping the old one first keeps a
    // single timer ticking.
    stopTipTimer();
    detectScanTimer_ = fnd::Timer::scheduledTimer(5, true, [weak = weakAs<ZDBarcodeViewController>()](fnd::Timer&) {
        if (auto self = weak.lock()) self->detectScanStart();
    });
    didScanFinished_ = false;
    overlayView_->showOrHiddenTipImage(true);
}

void ZDBarcodeViewController::stopTipTimer() {
    if (detectScanTimer_) detectScanTimer_->invalidate();
    detectScanTimer_.reset();
}

void ZDBarcodeViewController::detectScanStart() {
    // Each tick judges the five seconds before it. With a read at second 7, the tick at 5 passes
    // false, the one at 10 passes true and clears the flag, and the one at 15 passes false unless
    // another code was read.
    if (didScanFinished_) {
        overlayView_->showOrHiddenTipImage(true);
        didScanFinished_ = false;
    } else {
        overlayView_->showOrHiddenTipImage(false);
    }
}

// ---- alerts and leaving ----

void ZDBarcodeViewController::showAlert(int tag, const std::string& message, const std::string& settingsMessage,
                                        const std::string& settingsURL) {
    // One alert at a time: an earlier one still up goes without a word.
    if (alert_) {
        // Its buttons act on the screen, such as leaving it, so the replaced alert must not report
        // any more.
        alert_->setDelegate(nullptr);
        alert_->dismissUnheard();
    }
    // When the settings address can be opened the alert gets Cancel and OK, otherwise a single OK
    // with the plain message.
    const bool canOpen = ui::Application::sharedApplication().canOpenURL(settingsURL);
    alert_ = canOpen ? std::make_shared<ui::AlertView>(YKText("Alert title"), YKText(settingsMessage), this, YKText("Cancel"),
                                                       std::vector<std::string>{YKText("OK")})
                     : std::make_shared<ui::AlertView>(YKText("Alert title"), YKText(message), this, YKText("OK"));
    alert_->setTag(tag);
    alert_->show();
}

void ZDBarcodeViewController::showCameraSettingAlertView() {
    showAlert(kCameraAlertTag, "Camera restricted", "Camera restricted, open settings", "prefs:root=General");
}

void ZDBarcodeViewController::showNetworkSettingAlertView() {
    showAlert(kNetworkAlertTag, "Network off", "Network off, open settings", "prefs:root=General&path=Network");
}

void ZDBarcodeViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    // Taken before acting: backButtonClick may lead the owner to let go of the screen, so nothing
    // of it is used after that call.
    const int tag = alert.tag();
    auto& app = ui::Application::sharedApplication();
    if (tag == kCameraAlertTag) {
        backButtonClick();
        if (buttonIndex == 1) app.openURL("prefs:root=General");
    } else if (tag == kNetworkAlertTag) {
        // Index 0 is Cancel or the single OK, and resumes scanning. Index 1 leaves for the
        // settings; the camera starts anew through didBecomeActive on return.
        if (buttonIndex == 0)
            continueScanWithToolBar(nullptr);
        else if (buttonIndex == 1)
            app.openURL("prefs:root=General&path=Network");
    }
}

void ZDBarcodeViewController::backButtonClick() {
    stopCapture();
    cancelFreshTip();
    // Comes last, because the owner may release the screen inside this call.
    notifyDelegate();
}

void ZDBarcodeViewController::notifyDelegate() {
    if (delegate_) delegate_->barcodeWillDismiss(*this);
}
