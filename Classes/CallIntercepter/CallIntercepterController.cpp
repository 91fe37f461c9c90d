/*
 * Builds the four interception tabs and keeps the drawn highlight in step with the controller
 * shown. A tap by the user reaches didSelectViewController, which moves the highlight and counts
 * the event; code that changes tabs goes through switchToTab, which also selects the controller.
 * highlighted_ holds the choice even before the view loads, and viewDidLoad draws from it. The
 * left bar button lives from one appearance to the next disappearance, as does the timer that
 * holds back the store's damage notice while another popup is up.
 */
#include "CallIntercepter/CallIntercepterController.h"

#include "AppShell/Configuration.h"
#include "AppShell/FeatureCount.h"
#include "CallIntercepter/CIBlackListViewController.h"
#include "CallIntercepter/CIHistoryViewController.h"
#include "CallIntercepter/CIModeViewController.h"
#include "CallIntercepter/CIWhiteListViewController.h"
#include "CallIntercepter/CallIntercepterKit/Model/CIDataManager.h"
#include "CallIntercepter/TabImage.h"
#include "CallIntercepter/UseGuideViewController.h"
#include "Foundation/Bundle.h"
#include "Foundation/NotificationCenter.h"
#include "TrelvaneWorks/NavigationController.h"
#include "Foundation/Timer.h"
#include "UI/AlertView.h"
#include "UI/PopupView.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/TabBar.h"

namespace {
// Indexed by tab, so entry 0 belongs to Mode and entry 3 to History; a new tab needs an entry here
// to be counted.
constexpr int kUsageEvents[] = {19010, 19020, 19030, 19040};
// The mask leaves (80 - 64) / 2 = 8 points on each side of its slot, so for tab 2 it starts at 80
// * 2 + 8 = 168. Four slots fill the 320-point bar.
constexpr double kTabWidth = 80, kMaskWidth = 64;
// The selection's green block, centred in its tab's 80-point slot under the tab's picture.
ui::Rect maskFrame(int index) { return ui::Rect(kTabWidth * index + (kTabWidth - kMaskWidth) / 2, 0, kMaskWidth, 49); }
}  // namespace

CallIntercepterController::CallIntercepterController() {
    setDelegate(this);
    // The view is not loaded yet: there is no mask and items_ is empty, so this only sets
    // highlighted_ and counts the event.
    tabBarDidSelectItemManually(kTabMode);
}

CallIntercepterController::~CallIntercepterController() {
    // The timer's block and the notification block both capture this, so both are cut off before
    // the object goes.
    if (damageWait_) damageWait_->invalidate();
    setDelegate(nullptr);
    fnd::NotificationCenter::defaultCenter().removeObserversFor(this);
}

void CallIntercepterController::countEvent(int event) {
    if (Configuration::objectForKey("KeyJoinUserExperience").truth()) FeatureCount::sharedFetureCount().count(event);
}

void CallIntercepterController::viewDidLoad() {
    ui::TabBarController::viewDidLoad();
    std::vector<std::shared_ptr<ui::ViewController>> tabs = {
        std::make_shared<CIModeViewController>(), std::make_shared<CIBlackListViewController>(),
        std::make_shared<CIWhiteListViewController>(), std::make_shared<CIHistoryViewController>()};
    // The tag carries the tab's index, which didSelectViewController reads back. Title and picture
    // stay empty because a TabImage draws them.
    for (std::size_t i = 0; i < tabs.size(); ++i)
        tabs[i]->setTabBarItem(std::make_shared<ui::TabBarItem>(std::string(), nullptr, int(i)));
    setViewControllers(tabs);

    ui::TabBar& bar = tabBar();
    // Later subviews lie over earlier ones: the background first, then the mask, then the
    // pictures, so the mask never covers a picture.
    bar.addSubview(std::make_shared<ui::ImageView>(ui::Image::imageNamed("tabbar_background.png")));
    bar.subviews().back()->setFrame(ui::Rect(0, 0, 320, 49));
    selectItemMask_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed("tabbar_click.png"));
    selectItemMask_->setFrame(maskFrame(highlighted_));
    bar.addSubview(selectItemMask_);
    for (unsigned i = 0; i < tabs.size(); ++i) {
        auto item = std::make_shared<TabImage>(ui::Rect(kTabWidth * i, 2, kTabWidth, 49), i);
        item->setSelected(int(i) == highlighted_);
        bar.addSubview(item);
        items_.push_back(item);
    }
    ui::Layer& layer = bar.layer();
    layer.setShadowOpacity(0.5);
    layer.setShadowColor(ui::Color::rgb255(14, 14, 14));
    // The negative height throws the shadow upwards, onto the content above the bar.
    layer.setShadowOffset({0, -5});

    fnd::NotificationCenter::defaultCenter().addObserverFor(this, kNotificationShowHistory, nullptr,
                                                            [this](const fnd::Notification&) { receiveNotification(); });
}

void CallIntercepterController::viewWillAppear(bool animated) {
    ui::TabBarController::viewWillAppear(animated);
    auto* nav = dynamic_cast<NavigationController*>(navigationController());
    if (!nav) return;
    nav->setNavigationBarHidden(false, false);
    auto button = std::make_shared<ui::Button>(ui::Rect(5, 7, 50, 29));
    button->setBackgroundImage(ui::Image::imageNamed("nav_button_back_normal.png"));
    button->setBackgroundImage(ui::Image::imageNamed("nav_button_back_click.png"), ui::ControlStateHighlighted);
    button->setTitle(fnd::localizedString("  Back"));
    button->titleLabel().setFont(ui::Font::fontWithName("STHeitiSC-Medium", 13));
    button->setTitleColor(ui::Color::whiteColor());
    button->addTarget(this, [this] { back(); }, ui::ControlEventTouchUpInside);
    // Built anew at each appearance, since viewWillDisappear takes the button off the bar.
    nav->setLeftButton(button, false);
}

void CallIntercepterController::viewDidAppear(bool animated) {
    ui::TabBarController::viewDidAppear(animated);
    sayStoreDamage();
}

void CallIntercepterController::sayStoreDamage() {
    auto& store = CIDataManager::shareCallIntercepterData();
    if (!store.damageNoticePending()) return;
    if (!ui::PopupView::shownPopups().empty()) {
        // The timer repeats, so a tick that still finds a popup keeps the one already running.
        if (!damageWait_)
            damageWait_ = fnd::Timer::scheduledTimer(0.3, true, [this](fnd::Timer&) { sayStoreDamage(); });
        return;
    }
    if (damageWait_) damageWait_->invalidate();
    damageWait_.reset();
    // Taken only once the alert can be shown: if the screen disappears during the wait, the notice
    // stays pending and the next appearance tries again.
    store.takeDamageNotice();
    const bool setAside = store.storeState() == CIDataManager::StoreState::SetAside;
    damageAlert_ = std::make_shared<ui::AlertView>(
        "", fnd::localizedString(setAside ? "CI store set aside" : "CI store unusable"), nullptr, fnd::localizedString("知道了"));
    damageAlert_->show();
}

void CallIntercepterController::viewWillDisappear(bool animated) {
    ui::TabBarController::viewWillDisappear(animated);
    if (damageWait_) damageWait_->invalidate();
    damageWait_.reset();
    // The bar is shared with the other screens on the stack, and the button's block captures this.
    if (auto* nav = dynamic_cast<NavigationController*>(navigationController())) nav->setLeftButton(nullptr, false);
}

void CallIntercepterController::tabBarDidSelectItemManually(int index) {
    highlighted_ = index;
    // Before viewDidLoad there is no mask to move; highlighted_ carries the choice until then.
    if (selectItemMask_) {
        ui::View::animate(0.3, [&] { selectItemMask_->setFrame(maskFrame(index)); });
    }
    for (std::size_t i = 0; i < items_.size(); ++i) items_[i]->setSelected(int(i) == index);
    if (index >= 0 && index < int(std::size(kUsageEvents))) countEvent(kUsageEvents[index]);
}

void CallIntercepterController::switchToTab(int index) {
    tabBarDidSelectItemManually(index);
    setSelectedIndex(index);
}

void CallIntercepterController::openAddSheet(int listType) {
    // Loads the view, and with it the tabs; before that listController() would return null and no
    // sheet would open.
    view();
    switchToTab(listType == kCIListTypeWhite ? kTabWhiteList : kTabBlackList);
    if (auto* list = listController(listType)) list->addVcardBtnTapped();
}

void CallIntercepterController::didSelectViewController(ui::TabBarController&, ui::ViewController& vc) {
    tabBarDidSelectItemManually(vc.tabBarItem().tag());
}

void CallIntercepterController::receiveNotification() {
    view();
    switchToTab(kTabHistory);
    if (auto* history = historyController()) history->autoToCallTotal();
}

// Null until viewDidLoad has set the tabs. A type other than white gives the black list, the same
// choice openAddSheet makes.
CIListViewController* CallIntercepterController::listController(int listType) const {
    const int index = listType == kCIListTypeWhite ? kTabWhiteList : kTabBlackList;
    if (int(viewControllers().size()) <= index) return nullptr;
    return dynamic_cast<CIListViewController*>(viewControllers()[std::size_t(index)].get());
}

CIHistoryViewController* CallIntercepterController::historyController() const {
    if (int(viewControllers().size()) <= kTabHistory) return nullptr;
    return dynamic_cast<CIHistoryViewController*>(viewControllers()[kTabHistory].get());
}

void CallIntercepterController::back() {
    auto* nav = navigationController();
    if (!nav) return;
    // Keep this controller alive through its own pop.
    auto keep = shared_from_this();
    // With a stack of home, guide and this container, size is 3: entry 1 is the guide, so the pop
    // goes to entry 0. If the guide is the root, size is 2, nothing lies below it, and the plain
    // pop returns to the guide.
    const auto& stack = nav->viewControllers();
    if (stack.size() > 2 && dynamic_cast<UseGuideViewController*>(stack[stack.size() - 2].get()))
        nav->popToViewController(stack[stack.size() - 3].get(), false);
    else
        nav->popViewControllerAnimated(false);
}
