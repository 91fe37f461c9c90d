/*
 * Shows a win or a loss as a page in a web view, with buttons that report an index to the
 * delegate. setWinInfo stores the result under a lock, lays out the buttons on the main thread and
 * then fetches the page on the calling thread, falling back to a page built here when no fetch
 * succeeds; the page is handed to the main thread for drawing. From there the web view's callbacks
 * lead: a "success" address ends the form, a finished load may release a waiting share, and a
 * failed one may bring up the network error.
 */
#include "DeviceCare/ActivityResultView.h"

#include "DeviceCare/DeviceCareKit.h"
#include "DeviceCare/DeviceCareText.h"
#include "DeviceCare/ShakeResponse.h"
#include "DeviceCare/WinningRecords.h"
#include "Foundation/Bundle.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"
#include "Foundation/Text.h"
#include "Net/URLConnection.h"
#include "UI/ActivityIndicatorView.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

namespace {

// The short frame ends at 159 + 193 = 352, above the button row at 360; the tall one ends at 400
// and covers that row, so the web view takes it only while close and share are hidden.
const ui::Rect kWebFrameTall(25, 159, 275, 241), kWebFrameShort(25, 159, 275, 193);

// The built page: a win's and a loss's differ only in the event block's picture. Filled with the
// status, then the content.
constexpr const char* kPrizePageHead =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0, maximum-scale=1.0, user-scalable=no\">"
    "<style>*{margin:0;padding:0;}"
    "body{font-size:14px;color:#4E4E50;background:#ECF3F5;padding:0 10px 20px 10px;line-height:20px;}"
    ".clearfix{overflow:hidden;clear:both;}"
    ".event{border-bottom:1px solid #BCC2C5;box-shadow:0 1px 0 #FFFFFF;padding:5px;margin-bottom:10px;}"
    ".event img{float:left;}.event p{margin-top:14px;}"
    "p a{text-decoration:underline;color:#5C5CFF;}p span{color:#E15A00;}"
    "a.info{display:block;margin:0 auto;width:256px;height:50px;line-height:50px;text-align:center;font-size:16px;"
    "color:#007900;background:url(";

bool isWebAddress(const std::string& url) {
    const std::string lower = fnd::text::toLower(url.substr(0, 8));
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

}  // namespace

ActivityResultView::ActivityResultView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::black());
    const double height = frame.height();
    imgVBg_ = std::make_shared<ui::ImageView>(bounds());
    imgVBg_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    addSubview(imgVBg_);

    webView_ = std::make_shared<ui::WebView>(kWebFrameShort);
    webView_->setDelegate(this);
    addSubview(webView_);
    indicatorView_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
    indicatorView_->setCenter(ui::Point(kWebFrameShort.midX(), kWebFrameShort.midY()));
    indicatorView_->setHidesWhenStopped(true);
    indicatorView_->startAnimating();
    addSubview(indicatorView_);

    vInterneterErr_ = std::make_shared<ui::View>(kWebFrameTall);
    vInterneterErr_->setBackgroundColor(ui::Color::rgb255(236, 243, 245));
    auto errorPicture = std::make_shared<ui::ImageView>(ui::Rect(87, 40, 100, 100));
    errorPicture->setImage(ui::Image::imageNamed("network_error.png"));
    vInterneterErr_->addSubview(errorPicture);
    auto errorText = devicecare::plainLabel(ui::Rect(0, 150, 275, 20), 14, ui::Color::rgb255(78, 78, 80));
    errorText->setTextAlignment(ui::TextAlignment::Center);
    errorText->setText(deviceCareText("Network Unavailable"));
    vInterneterErr_->addSubview(errorText);
    vInterneterErr_->setHidden(true);
    addSubview(vInterneterErr_);

    using devicecare::ButtonLook;
    btnCancel_ = devicecare::careButton(ui::Rect(25, 360, 130, 34), deviceCareText("Close"), ButtonLook::Gray);
    btnShare_ = devicecare::careButton(ui::Rect(170, 360, 130, 34), deviceCareText("Share"), ButtonLook::Green);
    // Spans 95 to 225 and so overlaps both buttons of the row (25 to 155 and 170 to 300): it
    // starts hidden, and the failure handler hides those two when it shows this one.
    btnShutUp_ = devicecare::careButton(ui::Rect(95, 360, 130, 34), deviceCareText("Close"), ButtonLook::Gray);
    btnShutUp_->setHidden(true);
    btnTips_ = devicecare::careButton(ui::Rect(25, height - 76, 130, 30), deviceCareText("Get Higher Score"), ButtonLook::Gray, 14);
    btnWinningRecord_ = devicecare::careButton(ui::Rect(170, height - 76, 130, 30), deviceCareText("Winning Records"), ButtonLook::Gray, 14);
    btnCancel_->addTarget(this, [this] { btnCancelTapped(); }, ui::ControlEventTouchUpInside);
    btnShare_->addTarget(this, [this] { btnShareWeibo(); }, ui::ControlEventTouchUpInside);
    btnShutUp_->addTarget(this, [this] { btnShutUp(); }, ui::ControlEventTouchUpInside);
    btnTips_->addTarget(this, [this] { btnInfoToGetHigherScore(); }, ui::ControlEventTouchUpInside);
    btnWinningRecord_->addTarget(this, [this] { btnWinningRecord(); }, ui::ControlEventTouchUpInside);
    for (auto* b : {&btnCancel_, &btnShare_, &btnShutUp_, &btnTips_, &btnWinningRecord_}) addSubview(*b);

    // On a dark strip, so that it reads on the bright pictures of a win as on a loss's.
    lblStatement_ = devicecare::plainLabel(ui::Rect(20, height - 36, 280, 24), 11, ui::Color::whiteColor());
    lblStatement_->setBackgroundColor(ui::Color::white(0, 0.55));
    lblStatement_->layer().setCornerRadius(4);
    lblStatement_->setTextAlignment(ui::TextAlignment::Center);
    lblStatement_->setText(deviceCareText("Prize Statement"));
    addSubview(lblStatement_);
}

ActivityResultView::~ActivityResultView() {
    // The delayed blocks capture the bare this and are keyed by it, so they must go before the
    // view does. Blocks posted elsewhere carry a weak pointer and need no cancelling.
    fnd::RunLoop::main().cancelPerforms(this);
    webView_->setDelegate(nullptr);
}

// The bundle as base lets relative names such as zhongjiang_gift.png in the page find the app's
// own pictures.
std::string ActivityResultView::baseURL() { return fnd::Sandbox::bundle(); }

WinningInfo ActivityResultView::winInfo() const {
    std::lock_guard g(infoLock_);
    return winInfo_;
}

bool ActivityResultView::isSpinning() const { return indicatorView_->isAnimating(); }

void ActivityResultView::setBInfoShown(bool shown) {
    if (shown) indicatorView_->stopAnimating();
}

// With the opening tag at 1 and the closing one at 6, the code starts at 4 and is 6 - 1 - 3 = 2
// characters long. An empty pair of tags counts as no code, so a returned code is never empty.
std::optional<std::string> ActivityResultView::prizeCode(const std::string& content) {
    const auto open = content.find("<c>");
    if (open == std::string::npos) return std::nullopt;
    const auto close = content.find("</c>", open + 3);
    if (close == std::string::npos || close == open + 3) return std::nullopt;
    return content.substr(open + 3, close - open - 3);
}

std::string ActivityResultView::maskedContent(const std::string& content) {
    const auto code = prizeCode(content);
    if (!code) return content;
    // Only the content's text is masked, never a tag or the page around it, so a code such as "a"
    // or "p" leaves the markup whole.
    std::string out;
    std::size_t i = 0;
    while (i < content.size()) {
        if (content[i] == '<') {
            const auto end = content.find('>', i);
            const std::size_t stop = end == std::string::npos ? content.size() : end + 1;
            out.append(content, i, stop - i);
            i = stop;
            continue;
        }
        // A run of text reaches to the next tag or the end. With the code "7F", every "7F" in the
        // run becomes stars, not just the one between the code tags.
        const auto tag = content.find('<', i);
        std::string text = content.substr(i, tag == std::string::npos ? std::string::npos : tag - i);
        out += fnd::text::replaceAll(text, *code, "<span>****</span>");
        i = tag == std::string::npos ? content.size() : tag;
    }
    return out;
}

std::string ActivityResultView::stringAssembledHTML(const WinningInfo& info) {
    const bool won = info.won();
    std::string html = kPrizePageHead;
    // The head stops inside a style rule's "url(", so the button picture's address has to follow
    // it directly.
    html += ShakeResponse::baseAddress() + "btn.png) no-repeat;}</style></head><body>";
    html += "<div class=\"event clearfix\"><img src=\"";
    html += won ? "zhongjiang_gift.png" : "zhongjiang_none.png";
    html += "\" width=\"60\" height=\"60\"><p>" + info.status.value_or("") + "</p></div>";
    html += "<p>" + info.contentText() + "</p></body></html>";
    return html;
}

bool ActivityResultView::waitsForForm() const {
    std::lock_guard g(infoLock_);
    // A win without content counts as waiting, and so does one whose content has a closing code
    // tag. Besides holding the buttons back, the answer makes btnShareWeibo mask the code first.
    return winInfo_.won() && (!winInfo_.content || winInfo_.content->find("</c>") != std::string::npos);
}

void ActivityResultView::setWinInfo(const WinningInfo& info) {
    {
        // The lock ends with this block, because layout, which can run right below, takes it again
        // through waitsForForm.
        std::lock_guard g(infoLock_);
        winInfo_ = info;
    }
    // The buttons are laid out before the page is first drawn: a win waiting for its prize form
    // keeps close and share back until the form is sent.
    std::weak_ptr<ui::View> weak = weak_from_this();
    auto layout = [weak] {
        auto self = std::static_pointer_cast<ActivityResultView>(weak.lock());
        if (!self) return;
        if (self->waitsForForm() && !self->bErrUrl_) self->setCancelAndShareWeiboButtonHidden(true);
        if (WinningRecords::numberOfWinningRecords() < 1) self->btnWinningRecord_->setHidden(true);
    };
    if (fnd::RunLoop::isMainThread()) layout();
    else fnd::RunLoop::main().post(layout);
    // loadHtml reads the url unchecked, so a result without one stops here. The fetch blocks the
    // calling thread until it ends.
    if (info.url) loadHtml(info);
}

void ActivityResultView::loadHtml(const WinningInfo& info) {
    std::optional<std::string> fetched;
    // Only a web page is fetched: another scheme (a file of the device, say) could put what it
    // names into a page the user shares.
    if (isWebAddress(*info.url)) {
        if (auto data = net::URLConnection::sendSynchronousRequest(net::URLRequest(*info.url)))
            fetched = std::string(data->begin(), data->end());
    }
    const bool errUrl = !fetched;
    std::string html = fetched ? *fetched : stringAssembledHTML(info);
    if (info.img && !info.img->empty())
        html = fnd::text::replaceAll(html, *info.img, info.won() ? "zhongjiang_gift.png" : "zhongjiang_none.png");
    // The view may be gone by the time the block runs; the page is then dropped.
    std::weak_ptr<ui::View> weak = weak_from_this();
    fnd::RunLoop::main().post([weak, html, errUrl] {
        if (auto self = std::static_pointer_cast<ActivityResultView>(weak.lock())) self->setHtmlToWebView(html, errUrl);
    });
}

void ActivityResultView::setHtmlToWebView(const std::string& html, bool errUrl) {
    if (errUrl) {
        // Nothing here clears the flag again, so a later setWinInfo no longer hides close and
        // share.
        bErrUrl_ = true;
        indicatorView_->stopAnimating();
    }
    webView_->loadHTMLString(html, baseURL());
    // The fetched page would have carried the form; without it no sending would bring the buttons
    // back, so they return now.
    if (winInfo().won() && bErrUrl_) setCancelAndShareWeiboButtonHidden(false);
}

void ActivityResultView::setCancelAndShareWeiboButtonHidden(bool hidden) {
    btnCancel_->setHidden(hidden);
    btnShare_->setHidden(hidden);
    webView_->setFrame(hidden ? kWebFrameTall : kWebFrameShort);
}

void ActivityResultView::hiddenCodeInLocalHtml() {
    WinningInfo masked = winInfo();
    // Only this copy is masked. winInfo_ keeps the code, so submittedToSuccess can still show it
    // whole.
    masked.content = maskedContent(masked.contentText());
    webView_->loadHTMLString(stringAssembledHTML(masked), baseURL());
}

// The page is rebuilt from the stored result because the request that announced success was
// refused, and the two buttons held back for the form return.
void ActivityResultView::submittedToSuccess() {
    webView_->loadHTMLString(stringAssembledHTML(winInfo()), baseURL());
    setCancelAndShareWeiboButtonHidden(false);
}

void ActivityResultView::tell(int index) {
    if (delegate_) delegate_->activityResultView(*this, index);
}

void ActivityResultView::btnShareWeibo() {
    // The share waits here: the masked page is loaded first, and webViewDidFinishLoad sees the
    // flag and tells the delegate after a delay.
    if (waitsForForm()) {
        hiddenCodeInLocalHtml();
        bShouldShareToWeibo_ = true;
        return;
    }
    tell(kShare);
}

void ActivityResultView::btnCancelTapped() { tell(kClose); }
void ActivityResultView::btnWinningRecord() { tell(kRecords); }
void ActivityResultView::btnInfoToGetHigherScore() { tell(kTips); }
void ActivityResultView::btnShutUp() { tell(kClose); }

std::optional<bool> ActivityResultView::shouldStartLoadWithRequest(ui::WebView&, const net::URLRequest& request,
                                                                   ui::WebViewNavigationType) {
    const std::string& url = request.url();
    // Set by an earlier "error" address: that page is still let through, and the next request,
    // whatever its address, closes instead of loading.
    if (isDismiss_) {
        tell(kClose);
        return false;
    }
    if (url.empty() || url.find("success") != std::string::npos) {
        // With webCtr_ false, a load failure reported after this refusal only stops the spinner
        // and does not bring up the network error.
        webCtr_ = false;
        fnd::RunLoop::main().performAfter(this, "submittedToSuccess", kSuccessDelay, [this] { submittedToSuccess(); });
        return false;
    }
    if (url.find("error") != std::string::npos) isDismiss_ = true;
    webCtr_ = true;
    return true;
}

void ActivityResultView::webViewDidFinishLoad(ui::WebView&) {
    indicatorView_->stopAnimating();
    if (!bShouldShareToWeibo_) return;
    // One share for the one press: a later page of the view does not share again.
    bShouldShareToWeibo_ = false;
    fnd::RunLoop::main().performAfter(this, "share", kShareDelay, [this] { tell(kShare); });
}

void ActivityResultView::didFailLoadWithError(ui::WebView&, const net::Error&) {
    indicatorView_->stopAnimating();
    if (!webCtr_) return;
    // The one close button takes the place of the two, and the error view that of the web view,
    // which leaves the user a way out.
    btnShutUp_->setHidden(false);
    vInterneterErr_->setHidden(false);
    btnCancel_->setHidden(true);
    btnShare_->setHidden(true);
    webView_->setHidden(true);
}
