#pragma once
// The home panel: twelve tiles on two pages over the home background, the page number, and the
// settings, about and scanner buttons. A tap flips the tile and opens its module; a shake opens
// the ball game; each activation checks the nuisance-number file once a day and reminds about
// address-book access.
#include <memory>
#include <string>
#include <vector>

#include "HomePanel/ProductRecommendView.h"
#include "UI/AlertView.h"
#include "UI/ScrollView.h"
#include "UI/ViewController.h"

namespace ui {
class Button;
class ImageView;
class View;
}  // namespace ui
namespace fnd {
class OperationQueue;
}

class MetroBackgroundController;
class MetroButton;
class PageNumberView;

class MainPanelViewController : public ui::ViewController,
                                public ui::ScrollViewDelegate,
                                public ui::AlertViewDelegate,
                                public ProductRecommendDelegate {
public:
    explicit MainPanelViewController(const std::string& nibName = "MainPanelViewController");
    ~MainPanelViewController() override;
    std::string className() const override { return "MainPanelViewController"; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;

    // Entry points of local notifications.
    void componentNetworkTraffic();
    void componentContactsBackup();
    void componentDiskScan();
    void showCallIntercepter();
    bool shouldShowCallIntercepterUseGuide();

    void doTapBtn(MetroButton& tile);
    void doTapSettingBtn();
    void doTapInfoBtn();
    void doTapBarCode();

    void layoutPageControl();
    void scrollViewDidEndDecelerating(ui::ScrollView&) override;
    void productRecommendCompleteAnimation(ProductRecommendView& poster) override;
    void barcodeWillDismiss();
    void barcodeParsed(const std::string& result);
    void stateMachineChanged(int fromState, int toState, float level, double chargeTime);
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;
    static bool isHaveAllAlertAndActionSheetWithSubviews(const std::vector<ui::View*>& views);
    void messageShow(const std::string& text);

    // The panel's parts, as the interface file names them.
    ui::ScrollView& scrollView() const { return *scrollView_; }
    ui::Button& btnSettings() const { return *btnSettings_; }
    ui::Button& btnAbout() const { return *btnAbout_; }
    ui::Button& btnBarCode() const { return *btnBarCode_; }
    ui::ImageView& imgvPageIndicatorLeft() const { return *imgvPageIndicatorLeft_; }
    ui::ImageView& imgvLogo() const { return *imgvLogo_; }
    ui::ImageView& imgvPageIndicatorRight() const { return *imgvPageIndicatorRight_; }
    const std::vector<std::shared_ptr<MetroButton>>& tiles() const { return tiles_; }
    PageNumberView& pageNumberView() const { return *pageNumberView_; }
    MetroBackgroundController& backgroundController() const { return *backgroundController_; }
    bool isShakeTriggerOn() const { return shakeTriggerOn_; }
    // The queue the accelerometer samples arrive on while the shake trigger is on.
    fnd::OperationQueue* shakeQueue() const { return shakeQueue_.get(); }

    // The frame of tile i (page i / 6, column i mod 2, row (i mod 6) / 2).
    static ui::Rect tileFrame(int index, bool fourInch);

private:
    void applicationBecomeActive();
    void applicationEnterBackground();
    void updateMainPanelView();
    void updateTileButtons();
    void updateNewTag(ui::Button& button, int tag, bool show, double dx, double dy);
    void tileDidFinishRotate(MetroButton& tile);
    void count(int event) const;
    void push(const std::shared_ptr<ui::ViewController>& screen);
    void presentInNavigation(const std::shared_ptr<ui::ViewController>& root);
    bool panelIsInFront() const;
    void registerBounceBallTrigger();
    void unregisterBounceBallTrigger();
    void modalBounceBall();
    void checkCloudSpamList();
    void checkAddressBookAuthority();
    bool shouldEnterNetworkTrafficGuideView();

    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::Button> btnSettings_, btnAbout_, btnBarCode_;
    std::shared_ptr<ui::ImageView> imgvPageIndicatorLeft_, imgvPageIndicatorRight_;
    std::shared_ptr<ui::ImageView> imgvLogo_;
    std::vector<std::shared_ptr<MetroButton>> tiles_;
    std::shared_ptr<PageNumberView> pageNumberView_;
    std::shared_ptr<MetroBackgroundController> backgroundController_;
    std::shared_ptr<fnd::OperationQueue> shakeQueue_;
    bool shakeTriggerOn_ = false;
    std::weak_ptr<ui::ViewController> bounceBall_;
    std::shared_ptr<ui::ViewController> battery_, traffic_;
    std::shared_ptr<ui::AlertView> addressBookAlert_, messageAlert_;
    std::shared_ptr<ui::ImageView> settingsNewTag_, barCodeNewTag_;
    std::vector<std::size_t> observers_;
    std::shared_ptr<bool> alive_;
};
