// The History tab: read marks, the row sheet by record kind, filters and empty views, and the
// batch deletion on its queue.
#include <chrono>
#include <mutex>
#include <thread>

#include "CallIntercepter/CIHistoryViewController.h"
#include "CallIntercepter/CIListEntry.h"
#include "CallIntercepter/CIListViewController.h"
#include "CallIntercepter/CISettings.h"
#include "CIScreenTest.h"
#include "Foundation/NotificationCenter.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "support/Texts.h"
#include "UI/Button.h"

namespace {

// Opens the call screens on their History tab and keeps them alive through container. Records are
// added to the store before the tab is opened, and batch deletion runs on another thread, so tests
// wait for it and count under the store's mutex.
class CIHistoryScreen : public CIScreenTest {
protected:
    void SetUp() override {
        CIScreenTest::SetUp();
        // An unset mode makes the container open with its black-list offer, whose alert would
        // cover the taps.
        CISettings::setInt(0, kCIInterceptMode);
    }
    CIHistoryViewController& openHistory() {
        container = openContainer();
        tap(tr("History"));
        // Layout creates the visible rows, and drawing an unread row marks it as read.
        window->layoutIfNeeded();
        // The reference is good only while container holds these screens; opening the history
        // again replaces them.
        return *container->historyController();
    }
    ui::Label* nameLine(CIHistoryViewController& h, int row) {
        auto cell = h.tableView().cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(row, 0));
        return cell ? dynamic_cast<ui::Label*>(cell->contentView().viewWithTag(CIHistoryViewController::kNameLabel)) : nullptr;
    }
    // Runs the main loop until the screen's batch deletion has ended (or five seconds passed).
    static bool waitForBatch(const std::function<bool()>& running) {
        for (int i = 0; i < 500 && running(); ++i) {
            fnd::RunLoop::main().runUntilIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        fnd::RunLoop::main().runUntilIdle();
        return !running();
    }
    static int storedHistory() {
        // The batch deletes from its own queue, so the count is read under the lock that the
        // store's users share.
        std::lock_guard g(store().mutex());
        return store().timesOfCIAllHistoryList();
    }
    std::shared_ptr<CallIntercepterController> container;
};

}  // namespace

TEST_F(CIHistoryScreen, AnUnreadRecordIsDrawnBlackOnceAndMarkedReadInTheStore) {
    addHistory("13800138000", "2013-04-01 10:00:00", kCIInterceptStranger, "YES");
    // Added second but dated later, so it takes row 0; the read record sits in row 1 for
    // comparison.
    addHistory("13912345678", "2013-05-01 10:00:00", kCIInterceptBlackList, "NO");
    ASSERT_EQ(store().numberOfTotalUnreadHistoryItems(), 1);
    auto& h = openHistory();
    ui::Label* unread = nameLine(h, 0);
    ASSERT_TRUE(unread);
    EXPECT_EQ(unread->text(), "13912345678");
    EXPECT_EQ(unread->textColor(), ui::Color::black());
    EXPECT_EQ(unread->font().pointSize(), 18);
    EXPECT_EQ(nameLine(h, 1)->font().pointSize(), 17);
    // Drawing the row was enough to mark it read, though it keeps its black text until it is drawn
    // again.
    EXPECT_EQ(store().numberOfTotalUnreadHistoryItems(), 0);
    EXPECT_TRUE(driver.expect("05/01 10:00"));

    // Drawn again, it is an ordinary row.
    h.tableView().reloadData();
    window->layoutIfNeeded();
    EXPECT_EQ(nameLine(h, 0)->textColor(), ui::Color::white(0.42));
    EXPECT_EQ(nameLine(h, 0)->font().pointSize(), 17);
    store().initList();
    EXPECT_EQ(CIListEntry::text(*store().list(kCIListTypeHistory)->front(), "HasRead"), "YES");
}

TEST_F(CIHistoryScreen, TheRowSheetFollowsTheRecordKind) {
    // listHolding and listAfter use 100 for the black list, 200 for the white list and 0 for
    // neither. A question is asked when the number stands on the opposite list, and adding it to
    // the list it is already on gets a refusal. Example: a stranger on 200 put into the black list
    // brings the question, then the success notice, and ends on 100.
    struct Case {
        const char* kind;
        int listHolding;  // where the number stands before the tap
        std::vector<std::string> buttons;
        const char* press;
        const char* question;  // or null
        const char* notice;
        int listAfter;
    } cases[] = {
        {kCIInterceptBlackList, 100, {"拨打电话", "发送短信", "从黑名单中删除", "取消"}, "从黑名单中删除", nullptr, "已从黑名单移除", 0},
        {kCIInterceptBlackList, 0, {"拨打电话", "发送短信", "取消"}, "取消", nullptr, nullptr, 0},
        {kCIInterceptStranger, 0, {"拨打电话", "发送短信", "添加进黑名单", "添加进白名单", "取消"}, "添加进黑名单", nullptr, "已成功添加进黑名单", 100},
        {kCIInterceptStranger, 200, {"拨打电话", "发送短信", "添加进黑名单", "添加进白名单", "取消"}, "添加进黑名单",
         "白名单已存在该号码，继续添加将从白名单中删除此号码，继续吗？", "已成功添加进黑名单", 100},
        {kCIInterceptContact, 100, {"拨打电话", "发送短信", "添加进黑名单", "添加进白名单", "取消"}, "添加进黑名单", nullptr,
         "该号码已存在黑名单中，不能重复添加", 100},
        {kCIInterceptContact, 100, {"拨打电话", "发送短信", "添加进黑名单", "添加进白名单", "取消"}, "添加进白名单",
         "黑名单已存在该号码，继续添加将从黑名单中删除此号码，继续吗？", "已成功添加进白名单", 200},
        {kCIInterceptContact, 200, {"拨打电话", "发送短信", "添加进黑名单", "添加进白名单", "取消"}, "添加进白名单", nullptr,
         "电话号码已存在白名单中，不能重复添加", 200},
    };
    const std::string number = "13912345678";
    // One record serves every case; its kind is rewritten in memory below, and _updateTableView
    // makes the screen pick it up.
    addHistory(number, "2013-05-01 10:00:00", kCIInterceptBlackList);
    auto& h = openHistory();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.press);
        // Clears both lists of what the previous case left, then puts the number where this case
        // expects it.
        if (auto row = store().contactOfBlackList(number)) store().removeContact(*row, kCIListTypeBlack);
        if (auto row = store().contactOfWhiteList(number)) store().removeContact(*row, kCIListTypeWhite);
        if (c.listHolding) store().addContatct(listEntry(number), c.listHolding);
        (*store().list(kCIListTypeHistory)->front())["InterceptType"] = fnd::Value(c.kind);
        h._updateTableView();
        tap(number);
        ASSERT_TRUE(sheet());
        EXPECT_EQ(buttonsOf(*sheet()), c.buttons);
        press(c.press);
        if (c.question) {
            ASSERT_TRUE(alert(c.question));
            press("继续");
        }
        if (c.notice) {
            ASSERT_TRUE(alert(c.notice));
            press(buttonsOf(*alert()).front());
        }
        EXPECT_EQ(CIListEntry::listHolding(number), c.listAfter);
        EXPECT_FALSE(alert());
        // An entry the history made or moved says so; a refused one is left as it was.
        auto entry = c.listAfter == 100 ? store().contactOfBlackList(number) : store().contactOfWhiteList(number);
        if (entry) {
            // Equal values mean a refused duplicate, which keeps its hand-work origin; with 200
            // before and 100 after, the moved entry now says it came from the history.
            EXPECT_EQ(CIListEntry::text(*entry, "JoinWay"), c.listHolding == c.listAfter ? kCIJoinWayHandWork : kCIJoinWayHistory);
        }
    }
}

TEST_F(CIHistoryScreen, AWithheldNumberShowsItsAlertAndNoSheet) {
    // The stored text stands in place of a number, so there is nothing to dial or to put on a
    // list.
    addHistory(kCIWithheldNumber, "2013-05-01 10:00:00", kCIInterceptStranger);
    openHistory();
    EXPECT_TRUE(driver.expect("未知"));
    tap(kCIWithheldNumber);
    EXPECT_FALSE(sheet());
    ASSERT_TRUE(alert("你选择的联系人没有电话号码"));
    EXPECT_EQ(buttonsOf(*alert()), std::vector<std::string>{"确定"});
}

TEST_F(CIHistoryScreen, FiltersAndTheirEmptyViews) {
    // No record at all: kind 300 over the whole tab, statistics bar included, and no Edit.
    auto& h = openHistory();
    EXPECT_FALSE(h.emptyView().isHidden());
    EXPECT_EQ(h.emptyView().listType(), CIListEmptyView::kHistory);
    // The view takes the window's 480 points less 113, that is 367. A filter's empty view starts
    // 80 lower, under the statistics bar, and is 80 shorter: 480 - 193 = 287.
    EXPECT_EQ(h.emptyView().frame(), ui::Rect(0, 0, 320, 480 - 113));
    EXPECT_FALSE(nav->rightButton());
    // The empty view's button goes to the black list tab and opens its add sheet at once.
    tap("添加黑名单");
    EXPECT_EQ(container->selectedIndex(), CallIntercepterController::kTabBlackList);
    ASSERT_TRUE(sheet());
    EXPECT_EQ(buttonsOf(*sheet()).back(), "取消");
    press("取消");
    driver.back();

    addHistory("13912345678", "2013-05-01 10:00:00", kCIInterceptBlackList);
    addHistory("13800138000", "2013-05-02 10:00:00", kCIInterceptContact);
    auto& again = openHistory();
    EXPECT_TRUE(again.emptyView().isHidden());
    ASSERT_TRUE(nav->rightButton());
    EXPECT_EQ(again.statisticBar().timesOfAll(), 2u);
    EXPECT_EQ(again.statisticBar().timesOfStranger(), 0u);

    tap("陌生人");
    EXPECT_EQ(again.blockStatisticIndex(), CIHistoryViewController::kFilterStranger);
    EXPECT_FALSE(again.emptyView().isHidden());
    EXPECT_EQ(again.emptyView().listType(), CIListEmptyView::kHistoryStranger);
    EXPECT_EQ(again.emptyView().frame(), ui::Rect(0, 80, 320, 480 - 193));
    EXPECT_TRUE(again.emptyView().btnAdd()->isHidden());
    // Edit follows the filter in use, not the whole history: two records exist, yet none is shown
    // to edit.
    EXPECT_FALSE(nav->rightButton());

    tap("全部");
    EXPECT_TRUE(again.emptyView().isHidden());
    EXPECT_EQ(again.tableView().numberOfRowsInSection(0), 2);
    ASSERT_TRUE(nav->rightButton());
}

TEST_F(CIHistoryScreen, SelectAllThenConfirmDeletesExactlyTheFiltersRecords) {
    for (int i = 0; i < 3; ++i) addHistory("1391234567" + std::to_string(i), "2013-05-0" + std::to_string(i + 1) + " 10:00:00", kCIInterceptBlackList);
    for (int i = 0; i < 2; ++i) addHistory("1380013800" + std::to_string(i), "2013-06-0" + std::to_string(i + 1) + " 10:00:00", kCIInterceptStranger);
    auto& h = openHistory();
    // The filter, not the tab of the same name.
    ASSERT_TRUE(driver.tap(h.statisticBar().button(CIBlockStatisticBarView::kBlack)));
    tap(tr("Edit"));
    EXPECT_TRUE(h.isEditHistory());
    EXPECT_EQ(h.editToolbar()->frame(), ui::Rect(0, 480 - 49, 320, 49));
    tap(tr("Delete"));
    ASSERT_TRUE(alert("请先选择要删除的拦截记录，再执行删除。"));
    press("知道了");

    tap("全选");
    // Three of the five records match the black filter, and just those are picked.
    EXPECT_EQ(h.selection().size(), 3u);
    EXPECT_TRUE(driver.expect("取消全选"));
    tap(tr("Delete"));
    ASSERT_TRUE(alert("将删除3条拦截记录，确认吗？"));
    press("确定");
    ASSERT_TRUE(waitForBatch([&] { return h.isDeleting(); }));
    EXPECT_FALSE(h.loadingView());
    EXPECT_FALSE(h.isEditHistory());
    EXPECT_EQ(storedHistory(), 2);
    store().initList();
    EXPECT_EQ(store().timesOfCIStrangerList(), 2);
    EXPECT_EQ(h.statisticBar().timesOfAll(), 2u);
    EXPECT_EQ(h.statisticBar().timesOfBlack(), 0u);
    EXPECT_EQ(h.records().size(), 2u);
    // Two records remain, but the filter is still on black, which now has none.
    EXPECT_FALSE(h.emptyView().isHidden());
    EXPECT_EQ(h.emptyView().listType(), CIListEmptyView::kHistoryBlack);
}

TEST_F(CIHistoryScreen, TheBackgroundStopsABatchAfterTheRecordInHand) {
    for (int i = 0; i < 5; ++i) addHistory("1391234567" + std::to_string(i), "2013-05-0" + std::to_string(i + 1) + " 10:00:00", kCIInterceptStranger);
    auto& h = openHistory();
    // Leaving the tab and coming back must not lose the background's hold on a batch.
    tap(tr("Mode"));
    tap(tr("History"));
    tap(tr("Edit"));
    tap("全选");
    tap(tr("Delete"));
    {
        // The store is held while the batch starts, so the job waits inside its first record.
        std::unique_lock hold(store().mutex());
        press("确定");
        ASSERT_TRUE(h.isDeleting());
        EXPECT_TRUE(h.loadingView());
        // Gives the queue time to reach the first record, where it blocks on the mutex held here;
        // the background then arrives with one deletion under way.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ui::Application::sharedApplication().enterBackground();
    }
    // Waits outside the block, since the job can't go on until the lock is released.
    ASSERT_TRUE(waitForBatch([&] { return h.isDeleting(); }));
    // The record in hand is finished and the other four are kept: 5 - 1 = 4.
    EXPECT_EQ(storedHistory(), 4);
    EXPECT_EQ(h.records().size(), 4u);
    ui::Application::sharedApplication().becomeActive();
}

TEST_F(CIHistoryScreen, ABatchOutlivingItsScreenTouchesNothingOfIt) {
    for (int i = 0; i < 5; ++i) addHistory("1391234567" + std::to_string(i), "2013-05-0" + std::to_string(i + 1) + " 10:00:00", kCIInterceptStranger);
    // A pointer, so it can be cleared before the screen it points to is destroyed.
    auto* h = &openHistory();
    // Watches the screen without keeping it alive.
    std::weak_ptr<ui::ViewController> screen = container->viewControllers()[CallIntercepterController::kTabHistory];
    tap(tr("Edit"));
    tap("全选");
    tap(tr("Delete"));
    {
        std::unique_lock hold(store().mutex());
        press("确定");
        ASSERT_TRUE(h->isDeleting());
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        h = nullptr;
        // The container goes with its screens while the job waits inside its first record.
        nav->popToRootViewControllerAnimated(false);
        container.reset();
        driver.wait(1);
        // Expiry proves that the waiting job holds no owning reference to the screen.
        ASSERT_TRUE(screen.expired());
    }
    // isDeleting went with the screen, so the stored count is polled instead, for about five
    // seconds at most.
    for (int i = 0; i < 500 && storedHistory() == 5; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Leaves time for a second deletion to show, had the batch gone on after the first.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    fnd::RunLoop::main().runUntilIdle();
    EXPECT_EQ(storedHistory(), 4);
    EXPECT_TRUE(ui::Application::sharedApplication().keyWindow());
}

TEST_F(CIHistoryScreen, ASwipeDeletesOneRecord) {
    addHistory("13912345678", "2013-05-01 10:00:00", kCIInterceptBlackList, "YES");
    addHistory("13800138000", "2013-05-02 10:00:00", kCIInterceptStranger, "YES");
    auto& h = openHistory();
    ASSERT_TRUE(driver.swipe("left", "13800138000")) << driver.lastError();
    tap("Delete");  // the system's own confirmation button
    EXPECT_EQ(storedHistory(), 1);
    EXPECT_EQ(h.statisticBar().timesOfStranger(), 0u);
    // Deleting by swipe updates the statistics at once; the remaining black-list record keeps the
    // empty view away.
    EXPECT_EQ(h.statisticBar().timesOfAll(), 1u);
    EXPECT_TRUE(h.emptyView().isHidden());
}

TEST_F(CIHistoryScreen, TheEditToolbarLivesInTheScreensWindowEvenWhenAnAlertWasKeyAtLoad) {
    // The first opening shows the black-list offer, and the history is opened under it.
    CISettings::removeObjectForKey(kCIInterceptMode);
    addHistory("13912345678", "2013-05-01 10:00:00", kCIInterceptBlackList, "YES");
    container = openContainer();
    ASSERT_TRUE(alert());
    // Brings up the history while the offer's alert is still showing, so the tab's view loads at a
    // moment when the key window is the wrong place for the toolbar.
    fnd::NotificationCenter::defaultCenter().post(kNotificationShowHistory);
    press("取消");
    auto& h = *container->historyController();
    tap(tr("Edit"));
    ASSERT_TRUE(h.editToolbar()->window());
    // Had the toolbar been put into the alert's window, it would not be in the window the user
    // sees once the alert is dismissed.
    EXPECT_EQ(h.editToolbar()->window(), window.get());
    tap("全选");
    EXPECT_EQ(h.selection().size(), 1u);
}
