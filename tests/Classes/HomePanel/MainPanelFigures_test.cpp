// The live figures of the home tiles, from fake module values.
#include <memory>
#include <string>

#include "AppShell/Configuration.h"
#include "AppShell/SysUtils.h"
#include "HomePanel/MainPanelFigures.h"
#include "HomePanel/MetroButton.h"
#include "HomeTest.h"
#include "UI/Color.h"

namespace {

// Sets fake sources in the shared module entries, lets MainPanelFigures fill a tile from them and
// reads back its style, texts, icon and bulletin. The tile's tag decides which figure it gets. The
// base class clears the module entries around each test, so a source that a test does not set
// counts as absent. Where one tile is filled several times, the later calls also show that old
// texts are cleared.
constexpr std::int64_t MB = 1024 * 1024;

class Figures : public HomeTest {
protected:
    // The tag is 1000 plus the index, and updateMetroButtonContent() chooses by it. The height of
    // 100 matches the offset of -100 at which a bulletin starts out of sight.
    std::shared_ptr<MetroButton> tile(int index) {
        auto t = std::make_shared<MetroButton>(ui::Rect(18, 90, 115, 100));
        t->setTag(1000 + index);
        return t;
    }
    // The module entry and the test share one object, so a test can change the numbers between
    // updates without setting the source again.
    std::shared_ptr<FakeTraffic> traffic() {
        auto t = std::make_shared<FakeTraffic>();
        modules().traffic = t;
        return t;
    }
};

TEST_F(Figures, ReadableSizes) {
    // Style 2 goes with figures of one or two digits and style 1 with longer ones. The unit
    // changes only above 1024: 1,048,576 bytes are still 1024 K, while 1,049,600 are 1025 K and so
    // become 1 M. Zero is shown in M, and sizes counted in units of 2^40 have an empty unit text.
    struct Case {
        std::uint64_t bytes;
        const char *number, *unit;
        int style;
    } cases[] = {
        {0, "0", "M", 2},          {99, "99", "B", 2},          {1024, "1024", "B", 1},
        {1025, "1", "K", 2},       {1048576, "1024", "K", 1},   {1049600, "1", "M", 2},
        {150 * MB, "150", "M", 1}, {3ull << 30, "3", "G", 2},   {1ull << 50, "1024", "", 1},
    };
    for (const auto& c : cases) {
        auto t = tile(2);
        MainPanelFigures::readableNetworkInfo(*t, c.bytes);
        EXPECT_EQ(t->descText1(), c.number) << c.bytes;
        EXPECT_EQ(t->descText2(), c.unit) << c.bytes;
        EXPECT_EQ(t->style(), c.style) << c.bytes;
    }
}

TEST_F(Figures, UsedMemoryAndItsBulletin) {
    // The figure is the used share, (total - free) / total: 20 free of 100 gives 80, and 3 of 4 MB
    // free gives 25. The bulletin needs more than 80, so 80 stays quiet and 81 shows it.
    struct Case {
        std::uint64_t freeBytes, total;
        const char* figure;
        bool bulletin;
    } cases[] = {{20, 100, "80", false}, {19, 100, "81", true}, {3 * MB, 4 * MB, "25", false}};
    for (const auto& c : cases) {
        modules().freeMemory = fixedBytes(c.freeBytes, c.total);
        // A new tile for each case, so no bulletin is left from the one before.
        auto t = tile(1);
        MainPanelFigures::updateMetroButtonContent(*t);
        EXPECT_EQ(t->style(), 1);
        EXPECT_EQ(t->descText1(), c.figure);
        EXPECT_EQ(t->descText2(), "%");
        EXPECT_EQ(t->descText3(), "已用内存");
        EXPECT_EQ(t->bulletinText(), c.bulletin ? "好慢...快加速吧" : "");
    }
    // No readable total: the plain tile instead of a division by zero.
    modules().freeMemory = fixedBytes(0, 0);
    auto t = tile(1);
    MainPanelFigures::updateMetroButtonContent(*t);
    EXPECT_EQ(t->style(), 0);
    EXPECT_EQ(t->descText1(), "");
}

TEST_F(Figures, BulletinWaitsSlidesRestsAndCovers) {
    // 90% used, above the limit, so the update starts the bulletin's timed run.
    modules().freeMemory = fixedBytes(10, 100);
    auto t = tile(1);
    MainPanelFigures::updateMetroButtonContent(*t);
    EXPECT_EQ(t->bulletinOffset(), -100);
    fnd::Clock::advance(1.99);
    EXPECT_EQ(t->bulletinOffset(), -100);  // still waiting out the 2 s delay
    // Brings the clock to 2.02 s, just past the delay and the first 0.02 s step.
    fnd::Clock::advance(0.03);
    EXPECT_GT(t->bulletinOffset(), -100);
    fnd::Clock::advance(0.72);  // 36 steps of 0.02 s bring it to its resting place
    // 36 steps of one point take the bulletin from -100 to -64, leaving 36 points of it in view.
    EXPECT_EQ(t->bulletinOffset(), -64);
    // Still inside the pause, so the bulletin must not have moved; the next 0.8 s hold the end of
    // the pause and the remaining 64 points.
    fnd::Clock::advance(0.9);
    EXPECT_EQ(t->bulletinOffset(), -64);
    EXPECT_FALSE(t->isBulletinCover());
    fnd::Clock::advance(0.8);  // the pause, then 0.01 s steps
    EXPECT_TRUE(t->isBulletinCover());
    EXPECT_EQ(t->bulletinOffset(), 0);
    // A covering bulletin stays; memory back to normal clears it.
    modules().freeMemory = fixedBytes(50, 100);
    MainPanelFigures::updateMetroButtonContent(*t);
    EXPECT_FALSE(t->isBulletinCover());
    EXPECT_EQ(t->bulletinText(), "");
}

TEST_F(Figures, UnreadBlockedCalls) {
    auto t = tile(0);
    MainPanelFigures::updateMetroButtonContent(*t);  // no call-interception module: plain tile
    EXPECT_EQ(t->style(), 0);
    long unread = 3;
    // The lambda reads the variable by reference, so changing unread is enough for the next update
    // to see the new count.
    modules().unreadHistoryCount = [&] { return unread; };
    MainPanelFigures::updateMetroButtonContent(*t);
    EXPECT_EQ(t->style(), 1);
    EXPECT_EQ(t->descText1(), "3");
    EXPECT_EQ(t->descText2(), "个");
    EXPECT_EQ(t->descText3(), "新拦截");
    // A count of zero takes the tile back to plain and clears the figure left by the update
    // before.
    unread = 0;
    MainPanelFigures::updateMetroButtonContent(*t);
    EXPECT_EQ(t->style(), 0);
    EXPECT_EQ(t->descText1(), "");
}

TEST_F(Figures, MobileDataAgainstThePlan) {
    auto tr = traffic();
    tr->plan = 100 * MB;
    // Up to the plan the tile shows the percentage left, beyond it the amount over. With 99.5 MB
    // of 100 used it shows 1, padded to two characters. The colour turns yellow once usage reaches
    // the warning rate of 80, that value included. At exactly 100 MB the tile already counts as
    // over, by 0 M; at 300 MB the three digits of 200 bring style 1 and the longer caption.
    struct Case {
        std::int64_t used;
        int style;
        const char *figure, *unit, *caption;
        ui::Color color;
    } cases[] = {
        {MB * 995 / 10, 2, " 1", "%", "剩余", ui::Color::rgb255(252, 255, 0)},
        {50 * MB, 2, "50", "%", "剩余", ui::Color::whiteColor()},
        {80 * MB, 2, "20", "%", "剩余", ui::Color::rgb255(252, 255, 0)},  // at the warning rate
        {100 * MB, 2, "0", "M", "超出", ui::Color::rgb255(255, 212, 165)},
        {300 * MB, 1, "200", "M", "超出流量", ui::Color::rgb255(255, 212, 165)},
    };
    for (const auto& c : cases) {
        tr->month = c.used;
        auto t = tile(2);
        // Put in by hand to show that an update with a plan removes the "not set" text.
        t->setBriefText("未设置");
        MainPanelFigures::updateMetroButtonContent(*t);
        EXPECT_EQ(t->style(), c.style) << c.used;
        EXPECT_EQ(t->descText1(), c.figure) << c.used;
        EXPECT_EQ(t->descText2(), c.unit) << c.used;
        EXPECT_EQ(t->descText3(), c.caption) << c.used;
        // The colour is optional and the next line dereferences it, so an empty one has to end the
        // test here.
        ASSERT_TRUE(t->descColor()) << c.used;
        EXPECT_EQ(*t->descColor(), c.color) << c.used;
        EXPECT_EQ(t->briefText(), "");
    }
    tr->month = MB / 2;  // below one percent: the plain icon
    auto t = tile(2);
    MainPanelFigures::updateMetroButtonContent(*t);
    EXPECT_EQ(t->style(), 0);
    EXPECT_EQ(t->iconImage()->name(), "home_module_nettraffic_normal");
}

TEST_F(Figures, NoPlanShowsTodayOnlyAfterTheGuide) {
    auto tr = traffic();
    // The plan stays 0, so usage today is all the tile could show. It does so only once the guide
    // key holds the current bundle version; until then it says the plan is not set.
    tr->today = 5 * MB;
    auto t = tile(2);
    MainPanelFigures::updateMetroButtonContent(*t);
    EXPECT_EQ(t->briefText(), "未设置");
    Configuration::setObject(fnd::Value(fnd::Bundle::main().bundleVersion()), "KeyFirstEnterNetworkTrafficGuideView");
    MainPanelFigures::updateMetroButtonContent(*t);
    EXPECT_EQ(t->briefText(), "");
    // Today's usage takes style 1 although "5" has a single digit, unlike the sizes in
    // ReadableSizes.
    EXPECT_EQ(t->style(), 1);
    EXPECT_EQ(t->descText1(), "5");
    EXPECT_EQ(t->descText2(), "M");
    EXPECT_EQ(t->descText3(), "今日已用");
}

TEST_F(Figures, PieIconOnlyOnHardwareWithItsArtwork) {
    auto known = MainPanelFigures::iconForDataUsage(40, false);
    auto circle = ui::Image::imageNamed("home_module_nettraffic_white_circle");
    // The pie is drawn to the size of the white circle and does not carry the plain icon's name.
    EXPECT_EQ(known->size(), circle->size());
    EXPECT_NE(known->name(), "home_module_nettraffic_normal");
    SysUtils::setPlatform("iPad3,1");
    EXPECT_EQ(MainPanelFigures::iconForDataUsage(40, true)->name(), "home_module_nettraffic_normal");
    // The base class does not restore the platform, so it is put back here for the tests that
    // follow.
    SysUtils::setPlatform("");
}

TEST_F(Figures, ChargePictures) {
    // In states 2 and 5 the charging picture and text appear whatever the level. In the others the
    // level picks the picture, with upper bounds that belong to the lower picture: up to 0.35, up
    // to 0.65, up to 0.95, and full above that, so 0.95 is still 75p and 0.951 is full.
    struct Case {
        int state;
        float level;
        const char* icon;
        int style;
    } cases[] = {
        {1, 0.10f, "home_module_battery_25p", 0},  {1, 0.35f, "home_module_battery_25p", 0},
        {0, 0.36f, "home_module_battery_50p", 0},  {6, 0.65f, "home_module_battery_50p", 0},
        {1, 0.95f, "home_module_battery_75p", 0},  {1, 0.951f, "home_module_battery_full", 0},
        {2, 0.50f, "home_module_battery_charging", 3}, {5, 1.0f, "home_module_battery_charging", 3},
    };
    for (const auto& c : cases) {
        auto t = tile(6);
        // Called directly with a state and a level, not through the tile's tag.
        MainPanelFigures::updateChargeTile(*t, c.state, c.level);
        EXPECT_EQ(t->iconImage()->name(), c.icon) << c.state << " " << c.level;
        EXPECT_EQ(t->style(), c.style);
        EXPECT_EQ(t->descText1(), c.style == 3 ? "正在充电" : "");
    }
}

TEST_F(Figures, FreeDiskSpace) {
    // 1 of 3 bytes free is 33.3%, shown as 33. This figure is the free share, while the memory
    // tile shows the used one.
    modules().freeSpace = fixedBytes(1, 3);
    auto t = tile(9);
    MainPanelFigures::updateMetroButtonContent(*t);
    EXPECT_EQ(t->descText1(), "33");
    EXPECT_EQ(t->descText3(), "剩余空间");
    modules().freeSpace = fixedBytes(0, 0);
    MainPanelFigures::updateMetroButtonContent(*t);
    EXPECT_EQ(t->style(), 0);
    EXPECT_EQ(t->descText1(), "");
}

TEST_F(Figures, ContactsBackupReminderFollowsTheMemoryBulletin) {
    // The reminder needs a login, a stored backup count and at least two changed contacts. The
    // steps below add these one at a time, so each missing condition is seen to hold it back.
    long changed = 2;
    modules().changedContacts = [&] { return changed; };
    modules().freeMemory = fixedBytes(50, 100);
    auto t = tile(3);
    MainPanelFigures::updateMetroButtonContent(*t);
    EXPECT_EQ(t->briefText(), "未开启");  // not logged in
    EXPECT_EQ(t->bulletinText(), "");

    Configuration::setObject(fnd::Value("someone"), "KeyLoginAccount");
    MainPanelFigures::updateMetroButtonContent(*t);
    EXPECT_EQ(t->briefText(), "");
    EXPECT_EQ(t->bulletinText(), "");  // no backup yet

    Configuration::setInt(40, "KeyContactsNumberBackup");
    changed = 1;
    MainPanelFigures::updateMetroButtonContent(*t);
    EXPECT_EQ(t->bulletinText(), "");
    changed = 2;
    // With memory also above its limit, this bulletin waits 4 s instead of 2: it has not moved at
    // 3.9 s and is sliding by 4.1 s.
    modules().freeMemory = fixedBytes(10, 100);  // memory's bulletin goes first
    MainPanelFigures::updateMetroButtonContent(*t);
    EXPECT_EQ(t->bulletinText(), "及时备份，你懂的");
    fnd::Clock::advance(3.9);
    EXPECT_EQ(t->bulletinOffset(), -100);
    fnd::Clock::advance(0.2);
    EXPECT_GT(t->bulletinOffset(), -100);
}

TEST_F(Figures, VaultScannerAndAntiTheftTexts) {
    bool password = false;
    modules().vaultPasswordSet = [&] { return password; };
    auto vault = tile(4);
    MainPanelFigures::updateMetroButtonContent(*vault);
    EXPECT_EQ(vault->briefText(), "未开启");
    password = true;
    MainPanelFigures::updateMetroButtonContent(*vault);
    EXPECT_EQ(vault->briefText(), "");

    auto scanner = tile(10);
    MainPanelFigures::updateMetroButtonContent(*scanner);
    EXPECT_TRUE(scanner->isNew());
    // The scanner is marked new while this key is absent. Storing true takes the mark off, the
    // opposite of how the key reads.
    Configuration::setObject(fnd::Value(true), "kHalvernBarCodeIsNew");
    MainPanelFigures::updateMetroButtonContent(*scanner);
    EXPECT_FALSE(scanner->isNew());

    auto alarm = tile(11);
    MainPanelFigures::updateMetroButtonContent(*alarm);
    EXPECT_EQ(alarm->briefText(), "未启用");
}

TEST_F(Figures, FlipDurationAndCallback) {
    // Requests of 0.1 s and 0.05 s both last 1.15 s, while 0.5 s is kept as asked.
    struct Case {
        double asked, lasts;
    } cases[] = {{0.1, 1.15}, {0.05, 1.15}, {0.5, 0.5}};
    for (const auto& c : cases) {
        auto t = tile(5);
        int calls = 0;
        // Counts only calls that pass this same tile, so the checks 0.02 s before and after the
        // end prove one call, on time and for the right button.
        t->flip(c.asked, [&](MetroButton& b) { calls += &b == t.get(); });
        fnd::Clock::advance(c.lasts - 0.02);
        EXPECT_EQ(calls, 0) << c.asked;
        fnd::Clock::advance(0.04);
        EXPECT_EQ(calls, 1) << c.asked;
    }
}

}  // namespace
