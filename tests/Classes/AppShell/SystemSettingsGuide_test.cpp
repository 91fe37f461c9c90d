// The status-bar logo's settings guide: the drop-down, the two rows of buttons, the pages that open
// between the rows like a folder, the rules that close it, and the notice strip.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "AppShell/Configuration.h"
#include "AppShell/FeatureCount.h"
#include "AppShell/GuideView.h"
#include "AppShell/SystemSettingsContentViewController.h"
#include "AppShell/SystemSettingsGuide.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Sandbox.h"
#include "Platform/UI/UITest.h"
#include "UI/Button.h"
#include "UI/Driver.h"
#include "UI/FolderOpening.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/TextView.h"

namespace {

class SettingsGuide : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        guide = std::make_unique<SystemSettingsGuide>();
        guide->createLogoWindow();
    }
    void TearDown() override {
        guide.reset();
        UITest::TearDown();
    }

    // Taps the logo and lets the guide drop into place.
    SystemSettingsGuideViewController& open() {
        driver.tap(ui::Point{307, 10});
        driver.wait(1);
        auto vc = std::dynamic_pointer_cast<SystemSettingsGuideViewController>(ui::rootViewController(*guide->guideWindow()));
        EXPECT_TRUE(vc);
        return *vc;
    }
    // Where a row's button i is on the screen once the guide has settled 10 points down.
    static ui::Point buttonOnScreen(bool upper, int i) { return {i * 70.0 + 55, upper ? 55.0 : 137.0}; }

    static fnd::Array pageFile() {
        return fnd::plist::readFile(fnd::Sandbox::bundle() + "/SystemSettingsGuide.plist")->asArray();
    }

    ui::Driver driver;
    std::unique_ptr<SystemSettingsGuide> guide;
};

TEST_F(SettingsGuide, TheLogoDropsTheGuideDownWithABounceAndCountsTheVisit) {
    for (bool join : {false, true}) {
        SCOPED_TRACE(join);
        Configuration::setObject(join, "KeyJoinUserExperience");
        const auto before = FeatureCount::sharedFetureCount().counts()[std::size_t(FeatureCount::slotOf(14000))];
        tap({307, 10});
        EXPECT_TRUE(guide->guideViewIsShowing());
        // The dimmed window fades in first; the guide comes when it has.
        fnd::Clock::advance(0.1);
        EXPECT_FALSE(ui::rootViewController(*guide->guideWindow()));
        fnd::Clock::advance(0.11);
        auto vc = ui::rootViewController(*guide->guideWindow());
        ASSERT_TRUE(vc);
        auto& layer = vc->view()->layer();
        ASSERT_TRUE(layer.animationForKey("animatePropDown"));
        // The model is at its place at once; what is drawn falls to y 250, rises by a thirteenth
        // of the fall (from -240) and settles.
        EXPECT_EQ(vc->view()->center(), (ui::Point{160, 250}));
        std::vector<double> ys;
        for (int ms = 0; ms <= 250; ++ms, fnd::Clock::advance(0.001)) ys.push_back(layer.presentation().position.y);
        const auto landed = std::find_if(ys.begin(), ys.end(), [](double y) { return y >= 247; });
        ASSERT_NE(landed, ys.end());
        EXPECT_LE(*std::max_element(ys.begin(), ys.end()), 250);
        EXPECT_NEAR(*std::min_element(landed, ys.end()), 250 - 490.0 / 13, 3);
        EXPECT_NEAR(layer.presentation().position.y, 250, 0.01);
        EXPECT_EQ(vc->view()->frame(), (ui::Rect{0, 10, 320, 480}));
        const auto after = FeatureCount::sharedFetureCount().counts()[std::size_t(FeatureCount::slotOf(14000))];
        EXPECT_EQ(after - before, join ? 1 : 0);
        driver.tap(ui::Point{307, 10});
        driver.wait(1);
        EXPECT_FALSE(guide->guideViewIsShowing());
        EXPECT_FALSE(ui::rootViewController(*guide->guideWindow()));
    }
}

TEST_F(SettingsGuide, RowsHoldTheirButtonsTitlesAndPictures) {
    auto& vc = open();
    const struct {
        SystemSettingsButtonView* row;
        const char* background;
        const char* titles[4];
        const char* normal[4];
    } rows[] = {
        {&vc.upperRow(), "ssg_upper_bg.png", {"无线局域网", "3G", "蓝牙", "飞行模式"},
         {"ssg_wifi_normal.png", "ssg_3G_normal.png", "ssg_bluetooth_normal.png", "ssg_plane_normal.png"}},
        {&vc.lowerRow(), "ssg_lower_bg.png", {"蜂窝数据", "定位", "自动锁定", "亮度"},
         {"ssg_data_normal.png", "ssg_gps_normal.png", "ssg_autolock_normal.png", "ssg_bright_normal.png"}},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.row->frame().size, (ui::Size{300, 82}));
        auto* background = dynamic_cast<ui::ImageView*>(r.row->subviews().front().get());
        ASSERT_TRUE(background && background->image());
        EXPECT_EQ(background->image()->name(), r.background);
        ASSERT_EQ(r.row->buttons().size(), 4u);
        for (int i = 0; i < 4; ++i) {
            auto& b = dynamic_cast<ui::Button&>(*r.row->buttons()[std::size_t(i)]);
            EXPECT_EQ(b.center(), (ui::Point{i * 70.0 + 45, 35}));
            EXPECT_EQ(b.tag(), i);
            EXPECT_EQ(b.imageForState(ui::ControlStateNormal)->name(), r.normal[i]);
            EXPECT_EQ(r.row->arrayButtonResource()[std::size_t(i)]["title"].asString(), r.titles[i]);
        }
    }
    EXPECT_TRUE(driver.expect("无线局域网"));
    EXPECT_TRUE(driver.checkScreen()) << driver.lastError();
    // New resources replace the buttons made before.
    vc.upperRow().setArrayButtonResource({fnd::Dictionary{{"title", "x"}, {"normalimagename", "ssg_wifi_normal.png"}}});
    EXPECT_EQ(vc.upperRow().buttons().size(), 1u);
    EXPECT_FALSE(driver.expect("3G"));
}

// Every button of both rows opens its page (i for the upper row, i + 4 for the lower one) between
// the rows, with the arrow at the button; a tap on either part closes it again.
TEST_F(SettingsGuide, EachButtonOpensItsPageLikeAFolder) {
    auto& vc = open();
    const fnd::Array pages = pageFile();
    ASSERT_EQ(pages.size(), 8u);
    for (bool upper : {true, false}) {
        for (int i = 0; i < 4; ++i) {
            const int page = upper ? i : i + 4;
            SCOPED_TRACE(page);
            tap(buttonOnScreen(upper, i));
            // Half way: the lower row on its way down; the down arrow comes when the folder has opened.
            fnd::Clock::advance(0.15);
            EXPECT_FALSE(vc.downArrow() && vc.downArrow()->superview());
            driver.wait(1);
            auto* content = vc.contentController();
            ASSERT_TRUE(content);
            EXPECT_EQ(content->view()->frame(), (ui::Rect{11, 92, 298, 256}));
            EXPECT_EQ(vc.lowerRow().frame().origin.y, 92 + 256);
            EXPECT_EQ(vc.upperRow().frame().origin.y, 10);
            EXPECT_EQ(content->backgroundView().frame().height(), 256);
            EXPECT_EQ(content->scrollView().contentOffset().x, page * 296.0);
            auto* shown = dynamic_cast<GuideView*>(content->scrollView().viewWithTag(10000 + page));
            ASSERT_TRUE(shown);
            EXPECT_EQ(shown->frame().origin.x, page * 296.0);
            EXPECT_EQ(shown->titleLabel().text(), pages[std::size_t(page)]["Title"].asString());
            ui::ImageView* arrow = upper ? vc.upArrow() : vc.downArrow();
            ASSERT_TRUE(arrow && arrow->superview() && !arrow->isHidden());
            EXPECT_EQ(arrow->image()->name(), upper ? "ssg_arrow_up.png" : "ssg_arrow_down.png");
            EXPECT_EQ(arrow->center(), (ui::Point{i * 70.0 + 55, upper ? 92 - 5 + 3.0 : 92 + 256 + 5 - 3.0}));
            EXPECT_TRUE(driver.expect(pages[std::size_t(page)]["Title"].asString()));
            EXPECT_TRUE(driver.checkScreen()) << driver.lastError();
            driver.shot(fnd::Sandbox::tmp() + "/guide-page" + std::to_string(page) + ".png");
            // A tap on the upper part closes the folder, not the guide.
            driver.tap(ui::Point{160, 60});
            driver.wait(1);
            EXPECT_TRUE(guide->guideViewIsShowing());
            EXPECT_FALSE(ui::FolderOpening::isOpen(*vc.view()));
            EXPECT_FALSE(content->view()->superview());
            EXPECT_EQ(vc.lowerRow().frame().origin.y, 92);
            EXPECT_EQ(content->backgroundView().frame().height(), 80);
            EXPECT_FALSE(vc.upArrow());
            EXPECT_FALSE(vc.downArrow());
        }
    }
}

// The guide closed by the logo while a page is open (or still opening) takes the page with it;
// the next opening starts from the closed rows.
TEST_F(SettingsGuide, ClosingWithAPageOpenLeavesNothingBehind) {
    for (double openFor : {0.1, 1.0}) {
        SCOPED_TRACE(openFor);
        open();
        tap(buttonOnScreen(false, 2));
        fnd::Clock::advance(openFor);
        driver.tap(ui::Point{307, 10});
        driver.wait(1);
        EXPECT_FALSE(guide->guideViewIsShowing());
        auto& vc = open();
        EXPECT_FALSE(ui::FolderOpening::isOpen(*vc.view()));
        EXPECT_EQ(vc.lowerRow().frame().origin.y, 92);
        tap(buttonOnScreen(true, 1));
        driver.wait(1);
        EXPECT_EQ(vc.contentController()->scrollView().contentOffset().x, 296);
        driver.tap(ui::Point{307, 10});
        driver.wait(1);
    }
}

TEST_F(SettingsGuide, TouchesAboveTheRowsOrBelowThemCloseTheGuide) {
    const struct {
        double y;
        bool closes;
    } cases[] = {{5.9, true}, {6, false}, {100, false}, {177, false}, {177.1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        auto& vc = open();
        vc.touchEndedAt({5, c.y});
        driver.wait(1);
        EXPECT_EQ(guide->guideViewIsShowing(), !c.closes);
        if (guide->guideViewIsShowing()) driver.tap(ui::Point{307, 10}), driver.wait(1);
    }
    // A real touch below the rows, and the close button.
    open();
    driver.tap(ui::Point{160, 300});
    driver.wait(1);
    EXPECT_FALSE(guide->guideViewIsShowing());
    auto& vc = open();
    ASSERT_EQ(vc.closeButton().center(), (ui::Point{305, 15}));
    EXPECT_EQ(vc.closeButton().imageForState(ui::ControlStateNormal)->name(), "ssg_close.png");
    driver.tap(ui::Point{305, 25});
    driver.wait(1);
    EXPECT_FALSE(guide->guideViewIsShowing());
    EXPECT_FALSE(ui::rootViewController(*guide->guideWindow()));
}

class GuidePages : public UITest {
protected:
    std::shared_ptr<SystemSettingsContentViewController> pages() {
        auto c = std::make_shared<SystemSettingsContentViewController>();
        window->addSubview(c->view());
        return c;
    }
    static std::vector<int> made(SystemSettingsContentViewController& c) {
        std::vector<int> tags;
        for (auto& v : c.scrollView().subviews())
            if (v->tag() >= 10000) tags.push_back(v->tag() - 10000);
        return tags;
    }
};

TEST_F(GuidePages, PagesAreMadeInOrderAsTheyComeIntoView) {
    auto c = pages();
    EXPECT_EQ(made(*c), std::vector<int>{0});
    EXPECT_EQ(c->scrollView().contentSize(), (ui::Size{8 * 296.0, 10}));
    EXPECT_FALSE(c->scrollView().isScrollEnabled());
    c->jumpViewToIndex(6);
    EXPECT_EQ(made(*c), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(c->scrollView().viewWithTag(10000 + i)->frame().origin.x, i * 296.0);
    // Back to an earlier page, and pages that exist or are not in the file: nothing new.
    c->jumpViewToIndex(2);
    for (int i : {-1, 3, 8, 100}) c->loadViewForIndex(i);
    EXPECT_EQ(made(*c).size(), 8u);

    // The page's text has real line breaks, and starts under the picture, centred at x 150.
    auto& page = dynamic_cast<GuideView&>(*c->scrollView().viewWithTag(10000));
    EXPECT_NE(page.contextView().text().find('\n'), std::string::npos);
    EXPECT_EQ(page.contextView().text().find("\\n"), std::string::npos);
    EXPECT_EQ(page.imageView().center().x, 150);
    EXPECT_EQ(page.imageView().frame().size, (ui::Size{96, 96}));
    EXPECT_EQ(page.contextView().frame().origin.y, page.imageView().frame().maxY());
    EXPECT_EQ(page.titleLabel().frame(), (ui::Rect{0, 10, 300, 20}));
    EXPECT_FALSE(page.contextView().isEditable());

    // A strip left between pages comes to rest on the nearer one.
    for (const auto& [from, to] : {std::pair{1.4, 1.0}, std::pair{5.6, 6.0}}) {
        c->scrollView().setContentOffset({from * 296, 0});
        c->scrollViewDidEndDecelerating(c->scrollView());
        fnd::Clock::advance(0.26);
        EXPECT_EQ(c->scrollView().contentOffset().x, to * 296);
    }

    c->openGuideContent(0, 0.3);
    fnd::Clock::advance(0.31);
    EXPECT_EQ(c->backgroundView().frame(), (ui::Rect{0, 0, 298, 256}));
    EXPECT_EQ(c->scrollView().frame(), (ui::Rect{2, 2, 296, 256}));
    c->closeGuideContent(0.3);
    EXPECT_EQ(c->scrollView().frame(), (ui::Rect{2, 2, 296, 80}));
}

// A page file that is not what it should be gives fewer pages or none, never a crash.
TEST_F(GuidePages, ABadPageFileShowsWhatItCan) {
    const std::string bundle = fnd::Sandbox::tmp() + "/bundle";
    std::filesystem::create_directories(bundle);
    const struct {
        const char* file;
        std::vector<int> madeAfterJump;
    } cases[] = {
        {"not a property list", {}},
        {"<plist><dict/></plist>", {}},
        {"<plist><array><dict><key>Title</key><string>A</string></dict><string>x</string>"
         "<dict><key>Title</key><string>C</string></dict></array></plist>",
         {0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::ofstream(bundle + "/SystemSettingsGuide.plist") << c.file;
        fnd::Sandbox::setBundle(bundle);
        auto p = pages();
        p->jumpViewToIndex(1);
        p->jumpViewToIndex(2);
        EXPECT_EQ(made(*p), c.madeAfterJump);
    }
}

TEST_F(SettingsGuide, ASecondNoticeCancelsTheFirstHideAndItsCompletion) {
    std::vector<int> done;
    guide->showIndicator("one", 2, [&] { done.push_back(1); });
    fnd::Clock::advance(1);
    guide->showIndicator("two", 2, [&] { done.push_back(2); });
    fnd::Clock::advance(1.5);
    EXPECT_TRUE(done.empty());
    EXPECT_EQ(guide->noticeLabel()->alpha(), 1);
    fnd::Clock::advance(0.6);
    EXPECT_EQ(done, std::vector<int>{2});
    // A notice wider than 200 points is measured within 200 x 20, centred.
    guide->showIndicator(std::string(60, 'W'), 1);
    EXPECT_EQ(guide->noticeLabel()->frame(), (ui::Rect{60, 0, 200, 20}));
}

}  // namespace
