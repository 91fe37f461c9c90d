/*
 * Builds five tab controllers, hands them to a tab container and fits the container's view into
 * its own. The container keeps the tabs, while each tab gets a plain pointer back to this screen,
 * through which the lists reach the navigation controller. Appearing and disappearing are passed
 * on to the container after this screen has set or cleared its own part of the navigation bar.
 */
#include "AppAdvisor/InstallRecommendViewController.h"

#include "AppAdvisor/AdvisorStyle.h"
#include "AppAdvisor/AlbumCateViewController.h"
#include "AppAdvisor/DelayRecommendViewController.h"
#include "AppAdvisor/FavoritesViewController.h"
#include "AppAdvisor/InstallDataTableViewController.h"
#include "AppAdvisor/RZTabBarViewController.h"
#include "TrelvaneWorks/CustomButton.h"
#include "TrelvaneWorks/CustomNavigationBar.h"
#include "TrelvaneWorks/KitSupport.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Screen.h"

InstallRecommendViewController::InstallRecommendViewController() = default;

// The favourites controller is a shared instance that was given this screen as parent and the
// daily list as delegate, so it is released when the screen ends.
InstallRecommendViewController::~InstallRecommendViewController() { FavoritesViewController::releasInstance(); }

// Each call makes a new button. The action usually captures its owner by plain pointer, so the
// owner must outlive the button or take it off the bar.
std::shared_ptr<CustomButton> InstallRecommendViewController::SearchButton(const void* target, std::function<void()> action) {
    auto b = std::make_shared<CustomButton>(ui::Rect(0, 0, 52, 31));
    b->setBackgroundImage(ui::Image::imageNamed("btn_right_green.png"));
    b->setBackgroundImage(ui::Image::imageNamed("btn_right_green_click.png"), ui::ControlStateHighlighted);
    b->setTitle(advisor::text("SearchView"));
    b->setTitleColor(ui::Color::whiteColor());
    b->titleLabel().setFont(kit::heitiMedium(13));
    // The title is pushed 18 points from the left to make room for the magnifier picture, which
    // starts at x = 5.
    b->setTitleEdgeInsets(ui::EdgeInsets{0, 18, 0, 0});
    auto glass = std::make_shared<ui::ImageView>(ui::Image::imageNamed("nav_button_zhuangji_search_normal.png"));
    glass->setFrame(ui::Rect(5, 7, glass->image()->size().width, glass->image()->size().height));
    // The picture lies over the button, so it must let touches through for the button to receive
    // them.
    glass->setUserInteractionEnabled(false);
    b->addSubview(glass);
    b->addTarget(target, std::move(action), ui::ControlEventTouchUpInside);
    b->showsTouchWhenHighlighted = true;
    return b;
}

void InstallRecommendViewController::loadView() {
    auto v = std::make_shared<ui::View>(ui::Rect(0, 0, 320, ui::Screen::mainScreen().applicationFrame().height() - 44));
    v->setBackgroundColor(advisor::pageBackground());
    setView(v);
}

void InstallRecommendViewController::viewDidLoad() {
    auto daily = std::make_shared<DelayRecommendViewController>();
    daily->setTitle(advisor::text("TabDelayRecommend"));
    daily->setCategoryType(57);
    daily->setParentController(this);
    auto limitedFree = std::make_shared<InstallDataTableViewController>();
    limitedFree->setTitle(advisor::text("TabXianRecommend"));
    limitedFree->setCategoryType(0);
    limitedFree->setParentController(this);
    auto categories = std::make_shared<AlbumCateViewController>();
    categories->setTitle(advisor::text("TabAlbumRecommend"));
    categories->setCategoryType(3);
    categories->setParentController(this);
    auto mustHave = std::make_shared<InstallDataTableViewController>();
    mustHave->setTitle(advisor::text("TabBibeiRecommend"));
    // This type makes the same list class use its fixed mode and, without a cache file, the
    // default list.
    mustHave->setCategoryType(10);
    mustHave->setParentController(this);
    auto favourites = FavoritesViewController::sharedController();
    favourites->setTitle(advisor::text("TabMyFavorites"));
    favourites->setCategoryType(1000000);
    favourites->setParentController(this);
    // A plain pointer: the daily list stays alive through the tab container, to which it is handed
    // below.
    favourites->setDelegate(daily.get());

    tabBarViewController_ = std::make_shared<RZTabBarViewController>();
    // The order is relied on elsewhere: viewWillDisappear looks for the limited-time-free list at
    // index 1, and index 0 is the tab selected at the start.
    tabBarViewController_->setViewControllers({daily, limitedFree, categories, mustHave, favourites});
    tabBarViewController_->view()->setFrame(view()->bounds());
    tabBarViewController_->setSelectedIndex(0, false);
    tabBarViewController_->tabBar().setUserInteractionEnabled(true);
    tabBarViewController_->setParentController(this);
    view()->addSubview(tabBarViewController_->view());
}

void InstallRecommendViewController::viewWillAppear(bool animated) {
    auto* nav = dynamic_cast<NavigationController*>(navigationController());
    if (nav) {
        nav->setNavigationBarHidden(false, false);
        // Set before the container is told, so that a title set by a tab in its own viewWillAppear
        // can replace it; the limited-time-free list clears the title in favour of its mode
        // buttons. With no tab selected the title stays as it is.
        if (auto* shown = tabBarViewController_->seletedViewController()) nav->setTitle(shown->title());
        nav->realNavigationBar().setShowBackButtonItem(true);
    }
    tabBarViewController_->viewWillAppear(animated);
}

void InstallRecommendViewController::viewWillDisappear(bool animated) {
    if (auto* nav = dynamic_cast<NavigationController*>(navigationController())) {
        // The bar belongs to the navigation controller and is shared with other screens, so the
        // search button put there by a tab is removed on leaving.
        nav->setRightButton(nullptr, false);
        nav->setTitleView(nullptr);
    }
    const auto& tabs = tabBarViewController_->viewControllers();
    // The mode buttons lie on the navigation controller's view and would stay over the next
    // screen. The size check guards the index, and the cast skips a tab of another class.
    if (tabs.size() > 1)
        if (auto* limitedFree = dynamic_cast<InstallDataTableViewController*>(tabs[1].get())) limitedFree->takeModeButtonsOff();
    tabBarViewController_->viewWillDisappear(animated);
}

void InstallRecommendViewController::searchBtnClicked() { advisor::pushSearch(navigationController()); }
