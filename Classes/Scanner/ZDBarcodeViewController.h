#pragma once
// The QR scanner's screen: the live camera picture under the scan frame; the square under the
// frame of each camera frame is decoded (QR codes only) on the serial queue "barcodeQueue". A
// decoded text beeps, goes to the delegate and shows on a result card; a web address is first
// checked with the URL safety service: safe ones open in the in-app browser, dangerous ones are
// blocked, a failed check can be dismissed to scan again.
//
// Its owner presents it inside a plain navigation controller and dismisses it when told; the
// screen never dismisses itself.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Net/URL.h"
#include "Scanner/YKQRDecoder.h"
#include "Scanner/YKToolBarView.h"
#include "UI/AlertView.h"
#include "UI/ViewController.h"

namespace dev {
class CaptureSession;
struct CameraFrame;
}  // namespace dev
namespace fnd {
class Timer;
}
namespace net {
class Reachability;
}
namespace ui {
class CaptureVideoPreviewLayer;
}
class YKFreshTipView;
class YKNavigationBar;
class YKOverlayView;
class YKResultView;
class ZDBarcodeViewController;

class ZDBarcodeViewControllerDelegate {
public:
    virtual ~ZDBarcodeViewControllerDelegate() = default;
    // The user leaves the scanner: the owner dismisses it.
    virtual void barcodeWillDismiss(ZDBarcodeViewController& scanner) = 0;
    // A code was decoded, before anything shows.
    virtual void barcodeParsed(ZDBarcodeViewController& scanner, const std::string& result) { (void)scanner, (void)result; }
};

class ZDBarcodeViewController : public ui::ViewController,
                                public YKToolBarViewDelegate,
                                public ui::AlertViewDelegate,
                                public YKQRDecoderDelegate {
public:
    static constexpr int kCameraAlertTag = 1010;
    static constexpr int kNetworkAlertTag = 1011;
    static constexpr const char* kEnableNetworkNotification = "Dustral_Notification_Barcode_EnableNetWork";

    ZDBarcodeViewController();
    ~ZDBarcodeViewController() override;
    std::string className() const override { return "ZDBarcodeViewController"; }

    ZDBarcodeViewControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(ZDBarcodeViewControllerDelegate* d) { delegate_ = d; }  // not owned

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidUnload() override;
    void didReceiveMemoryWarning() override;

    void initCapture();
    void stopCapture();
    void presentResultForString(const std::string& text);
    void showResultViewWithType(int type);
    void createToolbarViewWithStyle(int style);
    void showResultViewWithAnimaton();
    void hideResultViewWithAnimation();
    void showToolBarAndResultView();
    void hideToolBarAndResultView();
    void delayRequltSafeCenter();
    void requltSafeCenter(const net::URL& address);
    // The network-restore path; nothing starts it.
    void detectNetConnection();
    void reDetectNetConnection();
    void startTipTimer();
    void detectScanStart();
    void updateInterfaceWithReachability();
    void showCameraSettingAlertView();
    void showNetworkSettingAlertView();
    void backButtonClick();
    void notifyDelegate();

    // YKToolBarViewDelegate
    void continueScanWithToolBar(YKToolBarView* toolBar) override;
    void openNetworkWithToolBar(YKToolBarView* toolBar) override;
    void cancelWithToolBar(YKToolBarView* toolBar) override;
    void reOpenNetworkWithToolBar(YKToolBarView* toolBar) override;
    // AlertViewDelegate
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;
    // YKQRDecoderDelegate, on the main queue
    void decoderDidDecodeImage(YKQRDecoder& decoder, const std::string& text) override;
    void decoderFailedToDecodeImage(YKQRDecoder& decoder, const std::string& reason) override;

    // What tests and the simulator look at.
    bool isDecoding() const { return decoding_->load(); }
    bool didScanFinished() const { return didScanFinished_; }
    bool networkConnected() const { return networkConnected_; }
    const std::string& resultString() const { return resultString_; }
    YKOverlayView& overlayView() const { return *overlayView_; }
    YKResultView* resultView() const { return resltView_.get(); }
    YKToolBarView* toolbarView() const { return toolbarView_.get(); }
    YKNavigationBar* navView() const { return navView_.get(); }
    YKFreshTipView* freshTipView() const { return freshTipView_.get(); }
    dev::CaptureSession* captureSession() const { return captureSession_.get(); }
    ui::CaptureVideoPreviewLayer* prevLayer() const { return prevLayer_.get(); }
    std::uint32_t beepSound() const { return beepSound_; }

    // The frame queue's handler: decodes the square under the scan frame while decoding is on.
    static void handleFrame(const dev::CameraFrame& frame, const ui::Rect& cropRect, std::atomic<bool>& decoding,
                            const std::weak_ptr<YKQRDecoderDelegate>& delegate);

private:
    template <class T>
    std::weak_ptr<T> weakAs();
    double resultHeight();
    ui::Rect resultShownFrame();
    ui::Rect resultParkedFrame();
    ui::Rect toolbarShownFrame();
    ui::Rect toolbarParkedFrame();
    void didBecomeActive();
    void willResignActive();
    void showFreshTip();
    // The first-use tip's pending or shown self goes away with the scanner.
    void cancelFreshTip();
    void stopTipTimer();
    void showAlert(int tag, const std::string& message, const std::string& settingsMessage, const std::string& settingsURL);

    std::uint32_t beepSound_ = 0;
    std::shared_ptr<net::Reachability> reachability_;
    std::shared_ptr<YKResultView> resltView_;
    std::shared_ptr<YKOverlayView> overlayView_;
    std::string soundToPlay_;
    std::shared_ptr<YKFreshTipView> freshTipView_;
    std::shared_ptr<YKToolBarView> toolbarView_;
    std::vector<std::shared_ptr<YKToolBarView>> parkedToolbars_;
    std::string resultString_;
    // The scanned web address as parsed once: what is judged is what the browser opens.
    std::optional<net::URL> resultURL_;
    std::shared_ptr<fnd::Timer> detectScanTimer_;
    std::shared_ptr<YKNavigationBar> navView_;
    // Read and written by the frame queue and the main thread.
    std::shared_ptr<std::atomic<bool>> decoding_ = std::make_shared<std::atomic<bool>>(false);
    bool didScanFinished_ = false;
    bool viewDisapeared_ = false;
    bool checkPending_ = false;  // the checking card is up: from the read to the check's verdict
    bool freshUser_ = false;
    ZDBarcodeViewControllerDelegate* delegate_ = nullptr;
    std::shared_ptr<dev::CaptureSession> captureSession_;
    bool networkConnected_ = false;
    std::shared_ptr<ui::CaptureVideoPreviewLayer> prevLayer_;
    // The preview draws in a view at the back: a free layer would draw over the subviews.
    std::shared_ptr<ui::View> previewHost_;
    std::shared_ptr<ui::AlertView> alert_;
    std::uint64_t freshTipTask_ = 0;
    std::shared_ptr<fnd::Timer> reDetectTimer_;
};
