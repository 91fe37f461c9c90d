/*
 * Composes the texts for sharing an application and fetches its first screenshot as the picture.
 * The download starts when the screen first appears, runs on a background queue and hands the
 * picture over on the main queue. One shared flag links the screen and the download: it marks that
 * a download was started and tells it when the picture is no longer wanted.
 */
#include "AppAdvisor/AppShareViewController.h"

#include "Foundation/DispatchQueue.h"
#include "Net/URLConnection.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/Image.h"

AppShareViewController::AppShareViewController() = default;

// The download holds its own reference to the flag, so it can still read it after the screen is
// gone.
AppShareViewController::~AppShareViewController() {
    if (downloadCancelled_) *downloadCancelled_ = true;
}

void AppShareViewController::setAppInfo(const AppInfo& info) { appInfo_ = info.copy(); }

// Typing "好" posts "好，下载链接：" followed by the store page; without a record nothing follows the
// label.
std::string AppShareViewController::postedText(const std::string& typed) const {
    return typed + "，下载链接：" + (appInfo_ ? appInfo_->url : std::string());
}

std::optional<std::string> AppShareViewController::authorisedText() const {
    if (!appInfo_) return std::nullopt;
    return "分享软件 " + appInfo_->name + "，分享自iPhone版 @Halvern 的限免推荐，赶快来下载吧";
}

void AppShareViewController::viewDidLoad() {
    MicroblogShareViewController::viewDidLoad();
    ui::Application::sharedApplication().setNetworkActivityIndicatorVisible(true);
}

// This runs at every appearance. The flag exists once a download was started, so coming back does
// not fetch again, not even after the picture was removed.
void AppShareViewController::viewDidAppear(bool animated) {
    MicroblogShareViewController::viewDidAppear(animated);
    if (appInfo_ && !appInfo_->image.empty() && !downloadCancelled_) startDownload();
}

void AppShareViewController::startDownload() {
    downloadCancelled_ = std::make_shared<std::atomic<bool>>(false);
    auto cancelled = downloadCancelled_;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    const std::string url = appInfo_->image.front();
    // The request blocks its thread, so it runs off the main queue. The block takes the address by
    // value and the screen only weakly, and so does not keep the screen alive while waiting.
    fnd::DispatchQueue::global()->async([weak, cancelled, url] {
        auto data = net::URLConnection::sendSynchronousRequest(net::URLRequest(url));
        if (*cancelled || !data) return;
        auto picture = ui::Image::imageWithData(ui::Image::Bytes(data->begin(), data->end()));
        if (!picture) return;
        fnd::DispatchQueue::main()->async([weak, cancelled, picture] {
            auto self = std::static_pointer_cast<AppShareViewController>(weak.lock());
            // Checked again here, since the picture may have been removed while this block was
            // queued.
            if (!self || *cancelled) return;
            self->setThumbnailPicture(picture);
            ui::Application::sharedApplication().setNetworkActivityIndicatorVisible(false);
        });
    });
}

// The flag is set before the view goes, so a download that finishes later cannot bring the picture
// back.
void AppShareViewController::thumbnailWillDisappear() {
    if (downloadCancelled_) *downloadCancelled_ = true;
    thumb_->removeFromSuperview();
}
