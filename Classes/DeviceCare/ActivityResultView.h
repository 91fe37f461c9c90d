#pragma once
// The prize page laid over the game for a won or lost draw: the activity's own page from the
// answer's http(s) address, or a page of its own built from the answer's status and content when
// that cannot be had. A win's page may hold a prize form; the page's own "success" address brings
// back the built page with the close and share buttons, an "error" address closes the page at the
// next step. Before a win is shared its prize code is masked, so the snapshot shows "****".
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "DeviceCare/WinningInfo.h"
#include "UI/View.h"
#include "UI/WebView.h"

namespace ui {
class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
}  // namespace ui
class ActivityResultView;

class ActivityResultViewDelegate {
public:
    virtual ~ActivityResultViewDelegate() = default;
    // 0 close, 1 winning records, 2 tips, 3 share.
    virtual void activityResultView(ActivityResultView&, int buttonIndex) { (void)buttonIndex; }
};

class ActivityResultView : public ui::View, ui::WebViewDelegate {
public:
    enum Button { kClose = 0, kRecords = 1, kTips = 2, kShare = 3 };
    static constexpr double kSuccessDelay = 0.2, kShareDelay = 0.05;

    explicit ActivityResultView(const ui::Rect& frame);
    ~ActivityResultView() override;
    std::string className() const override { return "ActivityResultView"; }

    ActivityResultViewDelegate* delegate() const { return delegate_; }
    void setDelegate(ActivityResultViewDelegate* d) { delegate_ = d; }  // not owned

    // Stores the answer and lays out the buttons at once; when it names a page (an empty address
    // included) fetches it on the calling thread, which may be any, and shows it on the main one.
    void setWinInfo(const WinningInfo& info);
    WinningInfo winInfo() const;
    void setBInfoShown(bool shown);

    void btnShareWeibo();
    void btnCancelTapped();
    void btnWinningRecord();
    void btnInfoToGetHigherScore();
    void btnShutUp();

    // The built page for an answer: its status and content in the win's or the loss's template.
    static std::string stringAssembledHTML(const WinningInfo& info);
    // The prize code: the text between the first "<c>" and the first "</c>" after it; none when
    // the markers are missing or hold nothing.
    static std::optional<std::string> prizeCode(const std::string& content);
    // The content with every appearance of its prize code, outside tags, as "<span>****</span>".
    static std::string maskedContent(const std::string& content);
    // Whether a win's page waits for the prize form (the content is absent or holds a code).
    bool waitsForForm() const;

    ui::ImageView& imgVBg() const { return *imgVBg_; }
    ui::WebView& webView() const { return *webView_; }
    ui::Button& cancelButton() const { return *btnCancel_; }
    ui::Button& shareButton() const { return *btnShare_; }
    ui::Button& shutUpButton() const { return *btnShutUp_; }
    ui::Button& recordsButton() const { return *btnWinningRecord_; }
    ui::View& networkErrorView() const { return *vInterneterErr_; }
    bool bErrUrl() const { return bErrUrl_; }
    bool isSpinning() const;

    std::optional<bool> shouldStartLoadWithRequest(ui::WebView&, const net::URLRequest&, ui::WebViewNavigationType) override;
    void webViewDidFinishLoad(ui::WebView&) override;
    void didFailLoadWithError(ui::WebView&, const net::Error&) override;

private:
    void loadHtml(const WinningInfo& info);
    void setHtmlToWebView(const std::string& html, bool errUrl);
    void hiddenCodeInLocalHtml();
    void submittedToSuccess();
    void setCancelAndShareWeiboButtonHidden(bool hidden);
    void tell(int index);
    static std::string baseURL();

    ActivityResultViewDelegate* delegate_ = nullptr;
    mutable std::mutex infoLock_;
    WinningInfo winInfo_;
    std::shared_ptr<ui::ImageView> imgVBg_;
    std::shared_ptr<ui::Label> lblStatement_;
    std::shared_ptr<ui::Button> btnCancel_, btnShare_, btnShutUp_, btnWinningRecord_, btnTips_;
    std::shared_ptr<ui::ActivityIndicatorView> indicatorView_;
    std::shared_ptr<ui::WebView> webView_;
    std::shared_ptr<ui::View> vInterneterErr_;
    bool bErrUrl_ = false;
    bool isDismiss_ = false;
    bool webCtr_ = false;
    bool bShouldShareToWeibo_ = false;
};
