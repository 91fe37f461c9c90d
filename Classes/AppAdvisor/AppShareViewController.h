#pragma once
// The microblog share of a recommended application: a default text naming it, its store page
// appended as the download link, and its first screenshot, downloaded in the background, as the
// picture.
#include <atomic>
#include <memory>
#include <string>

#include "AppAdvisor/AppInfo.h"
#include "MicroblogShare/MicroblogShareViewController.h"

class AppShareViewController : public MicroblogShareViewController {
public:
    static constexpr int kLimit = 109;

    AppShareViewController();
    ~AppShareViewController() override;
    std::string className() const override { return "AppShareViewController"; }

    // A copy of the record.
    void setAppInfo(const AppInfo& info);
    const AppInfo* appInfo() const { return appInfo_.get(); }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    int limit() const override { return kLimit; }
    std::string postedText(const std::string& typed) const override;
    std::optional<std::string> authorisedText() const override;
    ui::Rect editorFrame() const override { return ui::Rect(13, 10, 294, 115); }

protected:
    bool thumbnailRemovable() const override { return appInfo_ != nullptr; }
    void thumbnailWillDisappear() override;

private:
    void startDownload();
    std::shared_ptr<AppInfo> appInfo_;
    // Set when the screen goes away: a download still running then drops its picture.
    std::shared_ptr<std::atomic<bool>> downloadCancelled_;
};
