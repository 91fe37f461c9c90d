#pragma once
// The details of one recommended application: information with its rating, price and fee kind,
// size and downloads, fee and privacy warnings, the description with a More / Less toggle, a paged
// strip of screenshots, and buttons to collect, buy or download, and share it. Details fetched once
// in a run are served from the temporary folder after that.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

#include "AppAdvisor/AppInfo.h"
#include "AppAdvisor/TBInterface.h"
#include "UI/ScrollView.h"
#include "UI/ViewController.h"

namespace ui {
class ActivityIndicatorView;
class Button;
class Control;
class ImageView;
class Label;
class PageControl;
}  // namespace ui
class UIStrikeLable;

class AppDetailViewController : public ui::ViewController, public TBInterfaceDelegate, public ui::ScrollViewDelegate {
public:
    enum State { Loading = 0, Shown = 1, NetworkError = 2, NoData = 3 };
    // The screenshot strip: a shot is 210 wide, 20 apart, with 55 on either side.
    static constexpr double kShotWidth = 210, kShotGap = 20, kShotMargin = 55;

    AppDetailViewController();
    ~AppDetailViewController() override;
    std::string className() const override { return "AppDetailViewController"; }

    void setAppId(std::int32_t id) { appId_ = id; }
    std::int32_t appId() const { return appId_; }
    int freeType() const { return freeType_; }
    const AppInfo* appInfo() const { return appInfo_.get(); }
    State state() const { return state_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void request();
    void requestFinished(TBInterface&, const TBRequest& request) override;
    void requestFailed(TBInterface&, const TBRequest& request) override;
    void setup();
    // Lays out the warning box; the y just below it.
    double setupPermission();
    static void setStars(ui::View& in, int score);
    void switchDetailState(int state);

    void shareAppToWeibo();
    void priceBtnPressed();
    void onCollectButtonTouched();
    void onMoreButtonTouched();
    void changePage();
    void errorBgTap();

    void scrollViewDidScroll(ui::ScrollView&) override;
    void scrollViewDidEndDecelerating(ui::ScrollView&) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override;

    ui::ScrollView& scrollView() const { return *scrollView_; }
    ui::ScrollView& imageScrollView() const { return *imageScrollView_; }
    ui::PageControl& pageControl() const { return *pageControl_; }
    ui::Control& errorTapView() const { return *errorTapView_; }
    ui::Button& collectbutton() const { return *collectbutton_; }
    ui::Button& priceBtn() const { return *priceBtn_; }
    ui::Button* morebutton() const { return morebutton_.get(); }
    ui::Label* desText() const { return desText_.get(); }
    ui::ImageView* imgBG() const { return imgBG_.get(); }
    UIStrikeLable* priceLabel() const { return priceLabel_.get(); }
    ui::Label* feeLabel() const { return feeLabel_.get(); }
    ui::View* permissionBox() const { return permissionBox_.get(); }
    bool isShowAllText() const { return isShowAllText_; }
    ui::ActivityIndicatorView& loadingView() const { return *loadingView_; }

    static std::string cacheKey(std::int32_t appId) { return "detail" + std::to_string(appId); }
    static std::string cachePath(std::int32_t appId);

private:
    void showShareButton();
    void updateCollectButton();
    void placeBelowDescription();
    double descriptionHeight() const;

    int freeType_ = 2;
    std::int32_t appId_ = -1;
    std::unique_ptr<TBInterface> tbInterface_;
    std::shared_ptr<ui::View> infoView_;
    std::shared_ptr<ui::Button> priceBtn_, collectbutton_, morebutton_;
    std::shared_ptr<ui::Label> nameLabel_, sizeLabel_, downloadLabel_, dateLabel_, desText_, feeLabel_;
    std::shared_ptr<UIStrikeLable> priceLabel_;
    std::array<std::shared_ptr<ui::Label>, 2> splits_;
    std::shared_ptr<ui::ImageView> iconImage_, imgBG_;
    std::shared_ptr<AppInfo> appInfo_;
    std::shared_ptr<ui::ScrollView> scrollView_, imageScrollView_;
    std::shared_ptr<ui::ActivityIndicatorView> loadingView_;
    std::shared_ptr<ui::Control> errorTapView_;
    std::shared_ptr<ui::PageControl> pageControl_;
    std::shared_ptr<ui::View> permissionBox_, caption_;
    bool isShowAllText_ = false;
    bool pageControlIsChangingPage_ = false;
    State state_ = Loading;
};
