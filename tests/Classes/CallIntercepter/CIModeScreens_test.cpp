// The container, the Mode tab and the hang-up settings, driven as a user would.
#include "AppShell/Configuration.h"
#include "AppShell/FeatureCount.h"
#include "CallIntercepter/CIHistoryViewController.h"
#include "CallIntercepter/CIModeCell.h"
#include "CallIntercepter/CIModeViewController.h"
#include "CallIntercepter/CISettings.h"
#include "CallIntercepter/CISettingsViewController.h"
#include "CallIntercepter/TabImage.h"
#include "CallIntercepter/UseGuideViewController.h"
#include "CIScreenTest.h"
#include "Device/AddressBook.h"
#include "Device/StatusBar.h"
#include "Device/Telephony.h"
#include "Foundation/NotificationCenter.h"
#include "TrelvaneWorks/CustomAlertView.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "support/Texts.h"
#include "UI/Button.h"

namespace {

// Looks the event up by its slot. The tests compare whole counts, not differences, so they need
// counters that start at zero.
int counted(int event) { return FeatureCount::sharedFetureCount().counts()[std::size_t(FeatureCount::slotOf(event))]; }

// Gives the Mode tab tests typed access to the first tab and a way to read its check boxes. Tests
// store a mode, open the container and act, then compare the stored mode with what the tab shows,
// since the two have to change together.
class CIModeScreen : public CIScreenTest {
protected:
    // The cast is unchecked and relies on the Mode tab being first. The reference is good for as
    // long as the container lives.
    CIModeViewController& mode(CallIntercepterController& c) {
        return static_cast<CIModeViewController&>(*c.viewControllers()[0]);
    }
    // The check box of a mode row shows the ticked image.
    bool ticked(CIModeViewController& m, int row) {
        // A row with no cell at the moment counts as unticked.
        auto cell = std::dynamic_pointer_cast<CIModeCell>(m.tableView().cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(row, 0)));
        return cell && cell->imgVCheckBox->image() == ui::Image::imageNamed("cell_checkbox_click.png");
    }
};

}  // namespace

TEST_F(CIModeScreen, FirstOpeningStoresTheBlackListModeAndOffersTheListEvenWhenItHasNumbers) {
    // Events are counted while this setting is on. Near the end it is turned off, and another
    // opening leaves the count at 2.
    Configuration::setObject(fnd::Value(true), "KeyJoinUserExperience");
    // The list is not empty, which shows that the first offer depends on the missing mode and not
    // on missing numbers.
    store().addContatct(listEntry("13912345678"), kCIListTypeBlack);
    auto c = openContainer();
    // Opening alone stores the mode, before the offer is answered.
    EXPECT_EQ(CISettings::intForKey(kCIInterceptMode), 0);
    auto offer = alert("将号码添加到黑名单，可以拦截来电，现在添加吗？");
    ASSERT_TRUE(offer);
    EXPECT_EQ(buttonsOf(*offer), (std::vector<std::string>{"取消", "添加"}));
    EXPECT_EQ(counted(19010), 1);
    EXPECT_TRUE(c->items()[0]->isSelected());  // every opening lights the Mode tab

    // "添加" lands on the Black List tab, lit, with its add-source sheet open.
    press("添加");
    EXPECT_EQ(c->selectedIndex(), CallIntercepterController::kTabBlackList);
    EXPECT_TRUE(c->items()[1]->isSelected());
    EXPECT_FALSE(c->items()[0]->isSelected());
    // Four tabs of 80 points put the second slot at 80 to 160, with its middle at 120. A mask 64
    // wide therefore starts at 120 - 32 = 88.
    EXPECT_EQ(c->selectItemMask()->frame(), ui::Rect(88, 0, 64, 49));  // centred in the second slot
    ASSERT_TRUE(sheet());
    EXPECT_EQ(buttonsOf(*sheet()), (std::vector<std::string>{"从通讯录添加", "手动输入", "取消"}));
    EXPECT_EQ(counted(19020), 1);

    // Every opening counts its own Mode event, and a stored mode brings no offer.
    press("取消");
    driver.back();
    ASSERT_EQ(nav->viewControllers().size(), 1u);
    openContainer();
    EXPECT_FALSE(alert());
    EXPECT_EQ(counted(19010), 2);
    Configuration::setObject(fnd::Value(false), "KeyJoinUserExperience");
    driver.back();
    openContainer();
    EXPECT_EQ(counted(19010), 2);
}

TEST_F(CIModeScreen, ChoosingTheBlackListModeWithAnEmptyListSwitchesAndOffers) {
    // Starting from another stored mode keeps the opening quiet, so the offer below can come from
    // the switch alone.
    CISettings::setInt(3, kCIInterceptMode);
    auto c = openContainer();
    EXPECT_FALSE(alert());
    EXPECT_TRUE(ticked(mode(*c), 3));
    tap("只拦截黑名单");
    EXPECT_EQ(CISettings::intForKey(kCIInterceptMode), 0);
    EXPECT_TRUE(ticked(mode(*c), 0));
    EXPECT_FALSE(ticked(mode(*c), 3));
    // The toast confirming the switch and the offer are up together.
    ASSERT_TRUE(mode(*c).customAlertView());
    EXPECT_TRUE(driver.expect("已将拦截模式切换为“只拦截黑名单”"));
    ASSERT_TRUE(alert("将号码添加到黑名单，可以拦截来电，现在添加吗？"));
    press("取消");
    // Declining leaves the user on the Mode tab, and the mode chosen before the offer stays in
    // force.
    EXPECT_EQ(c->selectedIndex(), CallIntercepterController::kTabMode);

    tap("只接受白名单");
    EXPECT_TRUE(alert("将号码添加到白名单，可以只接受白名单号码来电，现在添加吗？"));
    // Checked while the offer is still open: the mode is stored without waiting for the answer.
    EXPECT_EQ(CISettings::intForKey(kCIInterceptMode), 1);
}

// Mode 4 is the switched-off state. Unlike the other switches shown here it is stored after a
// confirmation, unless it is already the mode in force.
TEST_F(CIModeScreen, SwitchingOffAsksFirstAndCancelKeepsTheModeInForce) {
    CISettings::setInt(1, kCIInterceptMode);
    store().addContatct(listEntry("13912345678"), kCIListTypeWhite);
    auto c = openContainer();
    tap("关闭拦截来电");
    ASSERT_TRUE(alert("将关闭拦截来电功能，确认吗？"));
    press("取消");
    driver.wait(0.5);
    // The stored value, the tab's own copy and the ticks are checked separately, because the tap
    // may have moved one of them before the question was cancelled.
    EXPECT_EQ(CISettings::intForKey(kCIInterceptMode), 1);
    EXPECT_EQ(mode(*c).currentMode(), 1);
    EXPECT_TRUE(ticked(mode(*c), 1));
    EXPECT_FALSE(ticked(mode(*c), 4));

    tap("关闭拦截来电");
    press("确认");
    EXPECT_EQ(CISettings::intForKey(kCIInterceptMode), 4);
    EXPECT_TRUE(driver.expect("已将拦截模式切换为“关闭拦截来电”"));

    // Already off: stored again with its toast, no question.
    driver.wait(5);
    tap("关闭拦截来电");
    EXPECT_FALSE(alert());
    // The long wait lets the earlier toast leave, so the text found here belongs to the second
    // one.
    EXPECT_TRUE(driver.expect("已将拦截模式切换为“关闭拦截来电”"));
    EXPECT_EQ(CISettings::intForKey(kCIInterceptMode), 4);
}

TEST_F(CIModeScreen, ContactsModeWithoutAddressBookPermissionChangesNothing) {
    // Denied before the container opens and left so for the rest of the test, since the reload at
    // the end depends on it too.
    dev::AddressBook::setAuthorizationStatus(dev::AuthorizationStatus::Denied);
    CISettings::setInt(0, kCIInterceptMode);
    auto c = openContainer();
    tap("只接受联系人");
    auto refusal = alert("无法启用此模式，没有权限访问您的通讯录，请前往“设置”->“隐私”->“通讯录”启用Morvane的访问权限！");
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->title(), "提示");
    // The refusal comes with the mode still at 0, so nothing has to be undone in the store.
    EXPECT_EQ(CISettings::intForKey(kCIInterceptMode), 0);
    press("确定");
    driver.wait(0.5);
    EXPECT_TRUE(ticked(mode(*c), 0));
    EXPECT_FALSE(ticked(mode(*c), 2));
    // The table's selection has to return as well as the tick, or the refused row would stay
    // highlighted.
    EXPECT_EQ(mode(*c).tableView().indexPathForSelectedRow(), ui::IndexPath::indexPathForRow(0, 0));

    // A contacts mode stored earlier gives way to the black list when the tab loads.
    driver.back();
    // Written straight into the settings, since the tab itself refuses this mode without
    // permission. Loading turns 2 into 0 and, the black list being empty, offers to add numbers.
    CISettings::setInt(2, kCIInterceptMode);
    openContainer();
    EXPECT_EQ(CISettings::intForKey(kCIInterceptMode), 0);
    EXPECT_TRUE(alert("将号码添加到黑名单，可以拦截来电，现在添加吗？"));
}

TEST_F(CIModeScreen, ShowHistoryNotificationShowsAllRecordsUnlessEditing) {
    CISettings::setInt(0, kCIInterceptMode);
    // One record of each of two kinds, so that the filters have something to tell apart.
    addHistory("13912345678", "2013-05-01 10:00:00", kCIInterceptBlackList);
    addHistory("13800000000", "2013-05-02 10:00:00", kCIInterceptStranger);
    auto c = openContainer();
    auto& center = fnd::NotificationCenter::defaultCenter();
    center.post(kNotificationShowHistory);
    driver.wait(0.5);
    ASSERT_EQ(c->selectedIndex(), CallIntercepterController::kTabHistory);
    EXPECT_TRUE(c->items()[3]->isSelected());
    auto& history = *c->historyController();
    // Narrows the history first. Otherwise the second notification would find the filter already
    // on all records and prove nothing.
    tap("陌生人");
    EXPECT_EQ(history.blockStatisticIndex(), CIHistoryViewController::kFilterStranger);
    tap(tr("Mode"));
    center.post(kNotificationShowHistory);
    EXPECT_EQ(c->selectedIndex(), CallIntercepterController::kTabHistory);
    EXPECT_EQ(history.blockStatisticIndex(), CIHistoryViewController::kFilterAll);

    ASSERT_TRUE(driver.tap(history.statisticBar().button(CIBlockStatisticBarView::kBlack)));  // the filter, not the tab
    // While records are being edited the notification must not change the filter, as that would
    // swap the rows under the user's selection.
    history.EditBtnTapped();
    center.post(kNotificationShowHistory);
    EXPECT_EQ(history.blockStatisticIndex(), CIHistoryViewController::kFilterBlack);
}

TEST_F(CIModeScreen, TheBackButtonSkipsTheHelpGuideBelowTheContainer) {
    CISettings::setInt(0, kCIInterceptMode);
    auto guide = std::make_shared<UseGuideViewController>();
    nav->pushViewController(guide, false);
    guide->startUseApp();
    driver.wait(0);
    // The stack is the root, the guide and the container.
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    auto c = std::dynamic_pointer_cast<CallIntercepterController>(nav->viewControllers().back());
    ASSERT_TRUE(c);
    // Takes off both upper screens, from 3 down to 1, so the user does not land on the guide
    // again.
    c->back();
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    // Without a guide it pops itself; the settings screen it leads to counts its event.
    Configuration::setObject(fnd::Value(true), "KeyJoinUserExperience");
    // A plain screen takes the guide's place below the container. Going back must stop there,
    // leaving 2 on the stack.
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    c = openContainer();
    tap(tr("Settings"));
    EXPECT_EQ(counted(19050), 1);
    driver.back();
    tap(tr("Back"));
    EXPECT_EQ(nav->viewControllers().size(), 2u);
}

// ---- The hang-up settings ----

namespace {

// Opens the hang-up settings through the container, as a user gets there. The tests follow one
// choice along its path: the sheet, for some networks a question, the dialled code, then the
// carrier's answer. The label may run ahead of the stored mode while that answer is pending.
class CIHangUpSetting : public CIModeScreen {
protected:
    void SetUp() override {
        CIModeScreen::SetUp();
        // A stored mode avoids the first-opening offer, which would cover the Settings button.
        CISettings::setInt(0, kCIInterceptMode);
        openContainer();
        tap(tr("Settings"));
        settings = std::dynamic_pointer_cast<CISettingsViewController>(nav->viewControllers().back());
        // A fatal failure during set-up keeps the test body from running with an empty pointer.
        ASSERT_TRUE(settings);
        window->layoutIfNeeded();
    }
    void TearDown() override {
        // Drops the fixture's hold on the screen before the base class takes down what it stands
        // in.
        settings.reset();
        CIModeScreen::TearDown();
    }
    std::string label() const {
        window->layoutIfNeeded();
        // The label belongs to a table row and may be missing. The placeholder turns that into a
        // readable failure instead of a crash.
        return settings->lblActionMode() ? settings->lblActionMode()->text() : "(no row)";
    }
    static std::vector<std::string> dialled() { return dev::TelephonyCenter::defaultCenter().dialledCodes(); }

    std::shared_ptr<CISettingsViewController> settings;
};

}  // namespace

// An unset mode is kept apart from a stored 0 in the settings, although both read as immediate
// hang-up on the label.
TEST_F(CIHangUpSetting, TheLabelNamesTheStoredModeAndAnUnsetModeReadsImmediatelyHangup) {
    EXPECT_EQ(CISettings::intForKey(kCIHangUpMode), CISettings::kNoInt);
    EXPECT_EQ(label(), "直接挂断");
    // The order matters: 3 comes right after 5, so the text it leaves in place is the one for 5.
    for (auto [stored, shown] : {std::pair{5, "提示关机"}, std::pair{3, "提示关机"},
                                 std::pair{6, "提示停机"}}) {
        CISettings::setInt(stored, kCIHangUpMode);
        // The value is written behind the screen's back, so the label is asked to refresh.
        settings->_updateCellDetailText();
        EXPECT_EQ(label(), shown) << stored;  // 3 names no mode: the text stays
    }
}

TEST_F(CIHangUpSetting, WithoutSignalTheChoiceIsRefused) {
    // Either sign is enough for a refusal. The last case has a carrier name and is refused for
    // airplane mode alone.
    struct Case {
        const char* service;
        bool airplane;
    } cases[] = {{"No Service", false}, {"无 SIM 卡", false}, {"Carrier", true}};
    for (const auto& c : cases) {
        dev::StatusBar::Items items;
        items.service = c.service;
        items.airplaneMode = c.airplane;
        dev::StatusBar::shared().setItems(items);
        tap("来电拦截动作");
        auto refusal = alert("没有信号！");
        ASSERT_TRUE(refusal) << c.service;
        EXPECT_EQ(buttonsOf(*refusal), std::vector<std::string>{"我知道了"});
        // The check comes before the sheet, so no choice is offered that could not be dialled.
        EXPECT_FALSE(sheet());
        press("我知道了");
    }
    EXPECT_TRUE(dialled().empty());
}

TEST_F(CIHangUpSetting, AChoiceIsStoredOnlyWhenTheCarrierConfirmsIt) {
    // In the codes that carry a number, its last digit is the mode stored on success: 13800138005
    // goes with 5. Immediate hang-up dials the bare *900 and stores 0. With network 03 a question
    // comes first, and its button reads differently for that choice.
    struct Case {
        const char* network;  // mobile network code of the SIM
        const char* choice;
        const char* confirmButton;  // the telecom question's button, or null
        bool carrierSaves;
        const char* code;
        std::int32_t stored;
    } cases[] = {
        {"00", "提示空号", nullptr, true, "**67*13800138004#", 4},
        {"00", "提示停机", nullptr, false, "**67*13800138006#", CISettings::kNoInt},
        {"03", "提示关机", "去设置", true, "*9013800138005", 5},
        {"03", "提示空号", "去设置", false, "*9013800138004", CISettings::kNoInt},
        {"03", "直接挂断", "确定", true, "*900", 0},
    };
    auto& telephony = dev::TelephonyCenter::defaultCenter();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.network) + " " + c.choice);
        // Each case begins with no stored mode, so a refused one can be recognised by the mode
        // still being unset.
        CISettings::removeObjectForKey(kCIHangUpMode);
        settings->_updateCellDetailText();
        // Clears the codes dialled in the previous case, so exactly one is expected below. The
        // network code is set afterwards, so that it holds for this case.
        telephony.resetSimulation();
        telephony.setMobileNetworkCode(std::string(c.network));
        tap("来电拦截动作");
        press(c.choice);
        if (c.confirmButton) {
            ASSERT_TRUE(alert());
            EXPECT_EQ(alert()->title(), "电信用户须知");
            press(c.confirmButton);
        }
        EXPECT_EQ(dialled(), std::vector<std::string>{c.code});
        // The label already shows the choice, although nothing has been confirmed.
        EXPECT_EQ(label(), c.choice);
        // Nothing is stored before the carrier answers, on either carrier.
        EXPECT_EQ(CISettings::intForKey(kCIHangUpMode), CISettings::kNoInt);
        telephony.confirmSetting(c.carrierSaves);
        EXPECT_EQ(CISettings::intForKey(kCIHangUpMode), c.stored);
        // After a refusal the label falls back to the stored state, which is unset here and so
        // reads as immediate hang-up.
        EXPECT_EQ(label(), c.carrierSaves ? c.choice : "直接挂断");
    }
}

TEST_F(CIHangUpSetting, CancellingDialsNothingAndKeepsTheLabel) {
    // A stored mode other than the default shows that cancelling restores that mode and not just
    // the default text.
    CISettings::setInt(5, kCIHangUpMode);
    settings->_updateCellDetailText();
    tap("来电拦截动作");
    press("取消");
    EXPECT_TRUE(dialled().empty());
    EXPECT_EQ(label(), "提示关机");

    // The telecom question's Cancel puts the label back too.
    dev::TelephonyCenter::defaultCenter().setMobileNetworkCode(std::string("03"));
    tap("来电拦截动作");
    press("提示停机");
    // The label changes when the choice is made, before the question is answered. That is why
    // Cancel has something to put back.
    EXPECT_EQ(label(), "提示停机");
    press("取消");
    EXPECT_TRUE(dialled().empty());
    EXPECT_EQ(label(), "提示关机");
    EXPECT_EQ(CISettings::intForKey(kCIHangUpMode), 5);
}

TEST_F(CIHangUpSetting, WhenNothingCanBeDialledTheLabelReturnsAtOnce) {
    dev::TelephonyCenter::defaultCenter().setAvailable(false);
    tap("来电拦截动作");
    press("提示关机");
    EXPECT_TRUE(dialled().empty());
    // No code went out, so no carrier answer will follow. The label must return here without
    // waiting for one.
    EXPECT_EQ(label(), "直接挂断");
    EXPECT_EQ(CISettings::intForKey(kCIHangUpMode), CISettings::kNoInt);
}

TEST_F(CIHangUpSetting, TheCarrierAnswerOutlivesTheScreen) {
    auto& telephony = dev::TelephonyCenter::defaultCenter();
    // A weak pointer watches the screen without keeping it alive.
    std::weak_ptr<CISettingsViewController> gone = settings;
    tap("来电拦截动作");
    press("提示关机");
    // The fixture's own reference has to go too, or the screen would outlive its removal from the
    // stack.
    settings.reset();
    driver.back();
    driver.wait(1);
    // Must hold before the answer is given; otherwise the test would not show that storing works
    // without the screen.
    ASSERT_TRUE(gone.expired());
    telephony.confirmSetting(true);
    EXPECT_EQ(CISettings::intForKey(kCIHangUpMode), 5);

    // A refusal after the screen went changes nothing and reaches no screen.
    tap(tr("Settings"));
    // Held weakly from the start this time, so leaving the screen is enough to release it.
    gone = std::dynamic_pointer_cast<CISettingsViewController>(nav->viewControllers().back());
    tap("来电拦截动作");
    press("提示停机");
    driver.back();
    driver.wait(1);
    ASSERT_TRUE(gone.expired());
    telephony.confirmSetting(false);
    // The 5 confirmed earlier is still there: the refused choice neither replaced nor removed it.
    EXPECT_EQ(CISettings::intForKey(kCIHangUpMode), 5);
}

TEST_F(CIHangUpSetting, TheBackgroundClosesTheSheetWithoutAChoice) {
    tap("来电拦截动作");
    ASSERT_TRUE(sheet());
    auto& app = ui::Application::sharedApplication();
    app.enterBackground();
    driver.wait(0.5);
    EXPECT_FALSE(sheet());
    // The screen must let go of its sheet as well, not just take it off the window.
    EXPECT_FALSE(settings->asMode());
    EXPECT_TRUE(dialled().empty());
    EXPECT_EQ(label(), "直接挂断");
    // The application object is shared, so it is brought back to the foreground before the test
    // ends.
    app.becomeActive();
}

TEST_F(CIHangUpSetting, NotificationSwitchIsStored) {
    // Nothing has been stored for the switch in this test, and it reads as off. One tap must then
    // store a true value.
    EXPECT_TRUE(driver.expect("OFF"));
    tap("OFF");
    EXPECT_TRUE(CISettings::objectForKey(kCIPushNotificationOpen).truth());
}
