#include "HomePanel/MainPanelViewController.h"

#include "TrelvaneWorks/NavigationController.h"

#include <atomic>

#include "AppShell/Configuration.h"
#include "AppShell/RZMotionManager.h"
#include "Device/AddressBook.h"
#include "Device/MotionManager.h"
#include "Foundation/Bundle.h"
#include "Foundation/Clock.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/OperationQueue.h"
#include "Foundation/RunLoop.h"
#include "HomePanel/AboutViewController.h"
#include "HomePanel/HalvernSettingViewController.h"
#include "HomePanel/HomeNavigation.h"
#include "HomePanel/HomePanelSettings.h"
#include "HomePanel/MainPanelFigures.h"
#include "HomePanel/MainPanelModules.h"
#include "HomePanel/MainPanelRules.h"
#include "HomePanel/MetroBackgroundController.h"
#include "HomePanel/MetroButton.h"
#include "HomePanel/PageNumberView.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/Device.h"
#include "UI/ImageView.h"
#include "UI/NavigationBar.h"
#include "UI/NavigationController.h"
#include "UI/Screen.h"
#include "UI/Window.h"

namespace {

struct TileEntry {
    const char* icon;
    const char* titleKey;
};
constexpr TileEntry kTiles[MainPanelFigures::kTileCount] = {
    {"home_module_block_normal", "Block Service"},
    {"home_module_clear_normal", "Mobile Acceleration"},
    {"home_module_nettraffic_normal", "NetworkTraffic"},
    {"home_module_backup_normal", "ContactsBackup"},
    {"home_module_zadividav_normal", "Velto Privacy Space"},
    {"home_module_apps_normal", "App Advice"},
    {"home_module_battery_normal", "BatteryMonitor"},
    {"home_module_enquiries_normal", "Directory Enquiries"},
    {"home_module_systeminfo_normal", "System information"},
    {"home_module_diskscan_normal", "DiskScan"},
    {"home_module_2dcode_normal", "2 Dimension Code"},
    {"home_module_alarm_normal", "TheftAlarm"},
};

constexpr int kSettingsNewTag = 5000;
constexpr int kBarCodeNewTag = 5001;

// A burst of samples must open the game once: only one check waits on the main thread at a time.
std::atomic<bool> shakeCheckPending{false};

std::shared_ptr<ui::Button> panelButton(const ui::Rect& frame, const char* image, const char* label) {
    auto b = std::make_shared<ui::Button>(frame);
    b->setImage(ui::Image::imageNamed(image));
    b->setAccessibilityLabel(label);
    return b;
}

}  // namespace

MainPanelViewController::MainPanelViewController(const std::string&) : alive_(std::make_shared<bool>(true)) {}

MainPanelViewController::~MainPanelViewController() {
    *alive_ = false;
    for (auto token : observers_) fnd::NotificationCenter::defaultCenter().removeObserver(token);
    if (shakeTriggerOn_) RZMotionManager::sharedMotionManager().stopAccelerometerUpdates();
}

bool MainPanelViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
    return o == ui::InterfaceOrientation::Portrait;
}

ui::Rect MainPanelViewController::tileFrame(int i, bool fourInch) {
    const int page = i / 6, column = i % 2, row = (i % 6) / 2;
    return ui::Rect(page * 320 + 18 + column * 123, row * 108 + (fourInch ? 120 : 90), 115, 100);
}

// The interface file "MainPanelViewController", in code: the paged scroll view over the whole
// view, the three buttons across the top right and the two page indicators at the bottom.
void MainPanelViewController::loadView() {
    const double height = ui::Screen::mainScreen().bounds().height() - 20;
    auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 320, height));
    root->setBackgroundColor(ui::Color::black());
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    scrollView_ = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, 320, 460));
    scrollView_->pagingEnabled = true;
    scrollView_->showsHorizontalScrollIndicator = false;
    scrollView_->showsVerticalScrollIndicator = false;
    scrollView_->setBackgroundColor(ui::Color::clear());
    scrollView_->setOpaque(false);
    scrollView_->setAutoresizingMask(ui::FlexibleHeight);
    root->addSubview(scrollView_);

    imgvLogo_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed("home_logo_120x30.png"));
    imgvLogo_->setFrame(ui::Rect(18, 34, 120, 30));
    root->addSubview(imgvLogo_);
    btnBarCode_ = panelButton(ui::Rect(178, 30, 40, 40), "home_btn_2dcode_28x28.png", "2 Dimension Code");
    btnSettings_ = panelButton(ui::Rect(224, 30, 40, 40), "home_btn_settings_28x28.png", "Settings");
    btnAbout_ = panelButton(ui::Rect(270, 30, 40, 40), "home_btn_about_28x28.png", "About");
    for (auto* b : {&btnBarCode_, &btnSettings_, &btnAbout_}) root->addSubview(*b);
    btnSettings_->addTarget(this, [this] { doTapSettingBtn(); }, ui::ControlEventTouchUpInside);
    btnAbout_->addTarget(this, [this] { doTapInfoBtn(); }, ui::ControlEventTouchUpInside);
    btnBarCode_->addTarget(this, [this] { doTapBarCode(); }, ui::ControlEventTouchUpInside);

    auto indicator = [](double x) {
        auto v = std::make_shared<ui::ImageView>(ui::Image::imageNamed("home_page_indicator_8x8.png"),
                                                 ui::Image::imageNamed("home_page_indicator_on_8x8.png"));
        v->setFrame(ui::Rect(x, 424, 8, 8));
        return v;
    };
    imgvPageIndicatorLeft_ = indicator(150);
    imgvPageIndicatorRight_ = indicator(162);
    root->addSubview(imgvPageIndicatorLeft_);
    root->addSubview(imgvPageIndicatorRight_);
    setView(root);
}

void MainPanelViewController::viewDidLoad() {
    const bool fourInch = isFourInchScreen();
    if (fourInch) {
        for (auto* v : {(ui::View*)imgvPageIndicatorLeft_.get(), (ui::View*)imgvPageIndicatorRight_.get()})
            v->setFrame(v->frame().offsetBy(0, 80));
        // The logo keeps its line with the three buttons.
        for (auto* b : {(ui::View*)btnSettings_.get(), (ui::View*)btnAbout_.get(), (ui::View*)btnBarCode_.get(), (ui::View*)imgvLogo_.get()})
            b->setFrame(b->frame().offsetBy(0, 30));
        scrollView_->setFrame(ui::Rect(0, 0, 320, 568));
        scrollView_->setAutoresizingMask(ui::AutoresizingNone);
    }
    backgroundController_ = std::make_shared<MetroBackgroundController>();
    backgroundController_->view()->setFrame(view()->bounds());
    backgroundController_->view()->setBackgroundColor(ui::Color::rgb255(24, 38, 52));
    view()->insertSubviewBelow(backgroundController_->view(), scrollView_.get());

    const ui::Rect sf = scrollView_->frame();
    scrollView_->setContentSize({sf.width() * 2, sf.height()});
    scrollView_->setDelegate(this);

    pageNumberView_ = std::make_shared<PageNumberView>(ui::Rect(275, fourInch ? 475 : 382, 24, 24));
    pageNumberView_->setCurNumber(1, 2);
    view()->addSubview(pageNumberView_);
    layoutPageControl();

    auto& center = fnd::NotificationCenter::defaultCenter();
    std::weak_ptr<bool> alive = alive_;
    observers_.push_back(center.addObserver(ui::ApplicationDidBecomeActiveNotification, [this, alive](const fnd::Notification&) {
        if (auto a = alive.lock(); a && *a) applicationBecomeActive();
    }));
    observers_.push_back(center.addObserver(ui::ApplicationDidEnterBackgroundNotification, [this, alive](const fnd::Notification&) {
        if (auto a = alive.lock(); a && *a) applicationEnterBackground();
    }));
    if (auto& scan = MainPanelModules::shared().mediaSizeScan) scan();
}

void MainPanelViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, false);
    if (auto* custom = dynamic_cast<NavigationController*>(navigationController())) {
        custom->setTitleView(nullptr);
        custom->setLeftButton(nullptr, false);
        custom->setRightButton(nullptr, false);
        custom->setHideBackButtonItemAnimated(false);
    } else {
        navigationItem().setTitleView(nullptr);
        navigationItem().setLeftBarButtonItem(nullptr, false);
        navigationItem().setRightBarButtonItem(nullptr, false);
        navigationItem().setHidesBackButton(true);
    }
    updateMainPanelView();
    if (auto charge = MainPanelModules::shared().charge) {
        std::weak_ptr<bool> alive = alive_;
        charge->setDelegate([this, alive](int from, int to, float level, double time) {
            if (auto a = alive.lock(); a && *a) stateMachineChanged(from, to, level, time);
        });
    }
}

void MainPanelViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    backgroundController_->stopUpdateBackground();
    if (auto charge = MainPanelModules::shared().charge) charge->setDelegate(nullptr);
}

void MainPanelViewController::updateTileButtons() {
    if (tiles_.empty()) {
        const bool fourInch = isFourInchScreen();
        for (int i = 0; i < MainPanelFigures::kTileCount; ++i) {
            auto tile = std::make_shared<MetroButton>(tileFrame(i, fourInch));
            tile->setIconImage(ui::Image::imageNamed(kTiles[i].icon));
            tile->setTitleText(homeText(kTiles[i].titleKey));
            tile->setTag(MainPanelFigures::kTileTagBase + i);
            tile->setExclusiveTouch(true);
            MetroButton* raw = tile.get();
            tile->addTarget(this, [this, raw] { doTapBtn(*raw); }, ui::ControlEventTouchUpInside);
            scrollView_->addSubview(tile);
            tiles_.push_back(tile);
        }
    }
    for (auto& tile : tiles_) {
        MainPanelFigures::updateMetroButtonContent(*tile);
        if (!tile->superview()) scrollView_->addSubview(tile);
    }
}

void MainPanelViewController::updateNewTag(ui::Button& button, int tag, bool show, double dx, double dy) {
    auto& slot = tag == kSettingsNewTag ? settingsNewTag_ : barCodeNewTag_;
    if (!show) {
        if (slot) slot->removeFromSuperview();
        return;
    }
    if (!slot) {
        slot = std::make_shared<ui::ImageView>(ui::Image::imageNamed("new_settings_indicator"));
        slot->setTag(tag);
    }
    const ui::Rect b = button.frame();
    slot->setFrame(ui::Rect(b.x() + dx, b.y() + dy, slot->frame().width(), slot->frame().height()));
    if (!slot->superview()) view()->insertSubviewAbove(slot, &button);
}

void MainPanelViewController::updateMainPanelView() {
    updateTileButtons();
    backgroundController_->stopUpdateBackground();
    backgroundController_->startUpdateBackground();
    auto& host = *MainPanelModules::shared().host;
    if (host.hasEnterPictureSafe()) {
        auto* nav = navigationController();
        const auto& isVault = MainPanelModules::shared().isVaultStartScreen;
        const bool inVault = nav && nav->viewControllers().size() >= 2 && isVault && isVault(*nav->viewControllers()[1]);
        if (!inVault) {
            host.setHasEnterPictureSafe(false);
            host.cancelAutoLockApp();
        }
    }
    host.cancelPerformPopToRootViewController();
    registerBounceBallTrigger();
    updateNewTag(*btnSettings_, kSettingsNewTag,
                 !Configuration::hasKey("kHalvernSettingsNewItem") || !Configuration::hasKey("kHalvernSettingsNewTagVibrate"),
                 25, -10);
    updateNewTag(*btnBarCode_, kBarCodeNewTag, !Configuration::hasKey("kHalvernBarCodeIsNew"), 18, -14);
}

void MainPanelViewController::count(int event) const {
    if (!Configuration::objectForKey("KeyJoinUserExperience").truth()) return;
    if (auto& c = MainPanelModules::shared().countEvent) c(event);
}

void MainPanelViewController::push(const std::shared_ptr<ui::ViewController>& screen) {
    if (auto* nav = navigationController(); nav && screen) nav->pushViewController(screen, false);
}

void MainPanelViewController::presentInNavigation(const std::shared_ptr<ui::ViewController>& root) {
    presentViewController(makeHomeNavigationController(root), true);
}

void MainPanelViewController::doTapBtn(MetroButton& tile) {
    unregisterBounceBallTrigger();
    view()->setUserInteractionEnabled(false);
    std::weak_ptr<bool> alive = alive_;
    tile.flip(0.5, [this, alive](MetroButton& t) {
        if (auto a = alive.lock(); a && *a) tileDidFinishRotate(t);
    });
}

void MainPanelViewController::tileDidFinishRotate(MetroButton& tile) {
    const auto& m = MainPanelModules::shared();
    // A module missing from this build opens nothing and counts nothing.
    auto open = [&](const MainPanelModules::ScreenFactory& factory, int event) {
        if (!factory) return;
        push(factory());
        count(event);
    };
    switch (tile.tag() - MainPanelFigures::kTileTagBase) {
    case 0:
        if (m.callIntercepter) {
            if (shouldShowCallIntercepterUseGuide() && m.seedCallIntercepterSettings) m.seedCallIntercepterSettings();
            showCallIntercepter();
            m.host->setBadgeBlockService(0);
            count(19000);
        }
        break;
    case 1: open(m.memoryManager, 17000); break;
    case 2: componentNetworkTraffic(); break;
    case 3: componentContactsBackup(); break;
    case 4:
        if (m.vaultStart) {
            if (m.setVaultSoundOpen) m.setVaultSoundOpen(Configuration::objectForKey("KeySoundOpen").truth());
            auto start = m.vaultStart();
            if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, false);
            m.host->setHasEnterPictureSafe(true);
            push(start);
            count(4001);
        }
        break;
    case 5: open(m.installRecommend, 3000); break;
    case 6:
        if (canOpenCompanion("BatteryAppScheme")) {
            ui::Application::sharedApplication().openURL(companionURL("BatteryAppScheme"));
            count(2000);
        } else if (m.battery) {
            if (!battery_) battery_ = m.battery();
            push(battery_);
            count(2000);
        }
        break;
    case 7: open(m.directoryEnquiries, 16000); break;
    case 8: open(m.systemInfo, 11000); break;
    case 9: componentDiskScan(); break;
    case 10: doTapBarCode(); break;
    case 11:
        if (canOpenCompanion("AntiTheftAppScheme")) {
            ui::Application::sharedApplication().openURL(companionURL("AntiTheftAppScheme"));
        } else {
            auto poster = std::make_shared<ProductRecommendView>(ui::Rect(0, 0, 320, view()->bounds().height()));
            poster->setPoster(ui::Image::imageNamed("adv_antitheftalarm_poster.png"));
            poster->setIcon(ui::Image::imageNamed(homePanelSettingString("AntiTheftAppIcon")));
            poster->setAppId(homePanelSettingString("AntiTheftAppStoreId"));
            poster->setDelegate(this);
            view()->addSubview(poster);
            poster->show(true);
        }
        break;
    default: break;
    }
    view()->setUserInteractionEnabled(true);
}

bool MainPanelViewController::shouldShowCallIntercepterUseGuide() {
    const auto& should = MainPanelModules::shared().shouldSeedCallIntercepterSettings;
    return should && should();
}

void MainPanelViewController::showCallIntercepter() {
    const auto& m = MainPanelModules::shared();
    if (!m.callIntercepter) return;
    push(m.callIntercepter());
    if (m.host->badgeBlockService() != 0) fnd::NotificationCenter::defaultCenter().post("NotificationShowHistory");
}

bool MainPanelViewController::shouldEnterNetworkTrafficGuideView() {
    const fnd::Value version(fnd::Bundle::main().bundleVersion());
    if (Configuration::objectForKey("KeyFirstEnterNetworkTrafficGuideView") == version) return false;
    Configuration::setObject(version, "KeyFirstEnterNetworkTrafficGuideView");
    return true;
}

void MainPanelViewController::componentNetworkTraffic() {
    const auto& m = MainPanelModules::shared();
    if (!m.trafficScreen) return;
    if (!traffic_) traffic_ = m.trafficScreen();
    if (shouldEnterNetworkTrafficGuideView() && m.traffic && m.traffic->contractBytes() == 0 && m.trafficGuide)
        push(m.trafficGuide(traffic_));
    else
        push(traffic_);
    m.host->setBadgeNetworkTraffic(0);
    count(7000);
}

void MainPanelViewController::componentContactsBackup() {
    const auto& m = MainPanelModules::shared();
    if (!m.contactsBackup) return;
    push(m.contactsBackup());
    m.host->setBadgeContactsBackup(0);
    count(8000);
}

void MainPanelViewController::componentDiskScan() {
    const auto& m = MainPanelModules::shared();
    if (!m.diskScan) return;
    push(m.diskScan());
    count(11500);
}

void MainPanelViewController::doTapSettingBtn() {
    unregisterBounceBallTrigger();
    presentInNavigation(std::make_shared<HalvernSettingViewController>());
}

void MainPanelViewController::doTapInfoBtn() {
    unregisterBounceBallTrigger();
    presentInNavigation(std::make_shared<AboutViewController>());
    count(12000);
}

void MainPanelViewController::doTapBarCode() {
    if (!Configuration::hasKey("kHalvernBarCodeIsNew")) Configuration::setObject(fnd::Value(true), "kHalvernBarCodeIsNew");
    unregisterBounceBallTrigger();
    const auto& m = MainPanelModules::shared();
    if (m.barcode) {
        std::weak_ptr<bool> alive = alive_;
        auto scanner = m.barcode(
            [this, alive] {
                if (auto a = alive.lock(); a && *a) barcodeWillDismiss();
            },
            [this, alive](const std::string& result) {
                if (auto a = alive.lock(); a && *a) barcodeParsed(result);
            });
        presentViewController(std::make_shared<ui::NavigationController>(scanner), true);
        count(21000);
    }
    updateNewTag(*btnBarCode_, kBarCodeNewTag, false, 0, 0);
    if (!tiles_.empty()) MainPanelFigures::updateMetroButtonContent(*tiles_[10]);
}

void MainPanelViewController::barcodeWillDismiss() { dismissViewControllerAnimated(true); }

void MainPanelViewController::barcodeParsed(const std::string&) { count(21001); }

void MainPanelViewController::stateMachineChanged(int, int toState, float level, double) {
    if (auto* tile = dynamic_cast<MetroButton*>(view()->viewWithTag(1006)))
        MainPanelFigures::updateChargeTile(*tile, toState, level);
}

void MainPanelViewController::layoutPageControl() {
    const double width = scrollView_->frame().width();
    const int index = width > 0 ? int(double(int(scrollView_->contentOffset().x)) / width) : 0;
    if (index == 1) count(18000);
    if ((index == 0 && imgvPageIndicatorRight_->isHighlighted()) ||
        (index == 1 && imgvPageIndicatorLeft_->isHighlighted()))
        pageNumberView_->animateToNumber(index + 1, 2, true);
    imgvPageIndicatorLeft_->setHighlighted(index == 0);
    imgvPageIndicatorRight_->setHighlighted(index != 0);
}

void MainPanelViewController::scrollViewDidEndDecelerating(ui::ScrollView&) { layoutPageControl(); }

void MainPanelViewController::productRecommendCompleteAnimation(ProductRecommendView& poster) {
    auto keep = poster.sharedFromThis();
    ui::View::animate(1.5, 0, ui::AnimationOptionCurveEaseInOut, [keep] { keep->setAlpha(0); });
    std::weak_ptr<bool> alive = alive_;
    fnd::RunLoop::main().postAfter(1.6, [this, alive, keep] {
        keep->removeFromSuperview();
        if (auto a = alive.lock(); a && *a) registerBounceBallTrigger();
    });
}

bool MainPanelViewController::isHaveAllAlertAndActionSheetWithSubviews(const std::vector<ui::View*>& views) {
    for (auto* v : views) {
        if (!v) continue;
        if (dynamic_cast<ui::AlertView*>(v)) return true;
        std::vector<ui::View*> children;
        for (const auto& c : v->subviews()) children.push_back(c.get());
        if (isHaveAllAlertAndActionSheetWithSubviews(children)) return true;
    }
    return false;
}

void MainPanelViewController::messageShow(const std::string& text) {
    messageAlert_ = std::make_shared<ui::AlertView>(text, "", nullptr, "确定");
    messageAlert_->show();
}

bool MainPanelViewController::panelIsInFront() const {
    auto& app = ui::Application::sharedApplication();
    if (MainPanelModules::shared().host->settingsGuideIsShowing()) return false;
    std::vector<ui::View*> windows;
    for (const auto& w : app.windows()) windows.push_back(w.get());
    if (isHaveAllAlertAndActionSheetWithSubviews(windows)) return false;
    if (app.applicationState() != ui::ApplicationState::Active) return false;
    auto* nav = navigationController();
    if (!nav || nav->topViewController() != this) return false;
    // Screens are presented by the stack that holds the panel.
    return presentedViewController() == nullptr && nav->presentedViewController() == nullptr;
}

void MainPanelViewController::applicationBecomeActive() {
    if (!isViewLoaded()) return;
    for (auto& tile : tiles_)
        if (tile->tag() == 1001 || tile->tag() == 1003) tile->setIsBulletinCover(false);
    updateMainPanelView();
    if (!panelIsInFront()) return;
    checkCloudSpamList();
    checkAddressBookAuthority();
}

void MainPanelViewController::applicationEnterBackground() {
    auto& motion = RZMotionManager::sharedMotionManager();
    motion.stopAccelerometerUpdates();
    motion.stopDeviceMotionUpdates();
    if (isViewLoaded()) backgroundController_->stopUpdateBackground();
}

void MainPanelViewController::checkCloudSpamList() {
    if (!MainPanelRules::shouldCheckCloudSpamList(fnd::Clock::now())) return;
    if (auto& download = MainPanelModules::shared().downloadBlockList) download(0);
}

void MainPanelViewController::checkAddressBookAuthority() {
    if (ui::Device::currentDevice().majorVersion() > 5) dev::AddressBook::requestAccess([](bool) {});
    auto ci = MainPanelModules::shared().callSettings;
    if (!ci) return;  // no call interception in this build
    if (ci->doesAllowAcessAdressBook()) {
        ci->showNoneAddressbookAuthorityAlert(true);
    } else if (ci->shouldShowNoneAddressbookAuthorityAlert() && !addressBookAlert_) {
        addressBookAlert_ = std::make_shared<ui::AlertView>(
            "Halvern提醒",
            "显示来电归属地，需要开启Halvern访问通讯录的权限，请前往“设置”->“隐私”->“通讯录”启用Halvern的访问权限！",
            this, homeText("I Know"));
        addressBookAlert_->show();
    }
}

void MainPanelViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int) {
    if (&alert != addressBookAlert_.get()) return;
    if (auto ci = MainPanelModules::shared().callSettings) ci->showNoneAddressbookAuthorityAlert(false);
    addressBookAlert_.reset();
}

void MainPanelViewController::registerBounceBallTrigger() {
    auto& motion = RZMotionManager::sharedMotionManager();
    if (!Configuration::objectForKey("KeyBounceBallOpen").truth()) {
        motion.stopAccelerometerUpdates();
        shakeTriggerOn_ = false;
        return;
    }
    if (shakeTriggerOn_) motion.stopAccelerometerUpdates();
    bounceBall_.reset();
    shakeQueue_ = std::make_shared<fnd::OperationQueue>("home.shake");
    shakeTriggerOn_ = true;
    std::weak_ptr<bool> alive = alive_;
    motion.startAccelerometerUpdatesToQueue(shakeQueue_, [this, alive](const dev::AccelerometerData& data) {
        if (!MainPanelRules::isShake(data.acceleration)) return;
        if (shakeCheckPending.exchange(true)) return;
        // The interface state is read on the main thread, where it lives.
        fnd::RunLoop::main().post([this, alive] {
            shakeCheckPending = false;
            auto a = alive.lock();
            if (!a || !*a || !shakeTriggerOn_ || !panelIsInFront()) return;
            unregisterBounceBallTrigger();
            modalBounceBall();
        });
    });
}

void MainPanelViewController::unregisterBounceBallTrigger() {
    RZMotionManager::sharedMotionManager().stopAccelerometerUpdates();
    shakeTriggerOn_ = false;
}

void MainPanelViewController::modalBounceBall() {
    count(3005);
    if (!bounceBall_.expired()) return;
    const auto& factory = MainPanelModules::shared().bounceBall;
    if (!factory) return;
    auto game = factory();
    bounceBall_ = game;
    push(game);
}
