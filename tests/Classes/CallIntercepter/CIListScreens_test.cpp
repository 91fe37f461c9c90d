// The black and white list tabs and the typed-entry screen, driven as a user would.
#include "CallIntercepter/CallLocation.h"
#include "CallIntercepter/CIAddVcardViewController.h"
#include "CallIntercepter/CIListEntry.h"
#include "CallIntercepter/CIListViewController.h"
#include "CallIntercepter/CISettings.h"
#include "CIScreenTest.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "Store/Sql.h"
#include "UI/Label.h"
#include "UI/MessageComposeViewController.h"
#include "UI/PeoplePickerNavigationController.h"
#include "support/Texts.h"

namespace {

// Drives the black and white lists through the real window by tapping, typing and picking, then
// reads the outcome back from the screen and from the store. Seeded rows go into the store before
// openList, and the container it opens stays in a member so that the list reference it returns
// remains valid.
class CIListScreen : public CIScreenTest {
protected:
    void SetUp() override {
        CIScreenTest::SetUp();
        // A stored mode keeps the first-opening offer away. With none stored, an alert would lie
        // over the tab the tests want to tap.
        CISettings::setInt(0, kCIInterceptMode);
    }
    // Opens the container on the given list's tab.
    CIListViewController& openList(int type) {
        container = openContainer();
        tap(type == kCIListTypeBlack ? "黑名单" : "白名单");
        window->layoutIfNeeded();
        return *container->listController(type);
    }
    // Asks the store and not the screen. The result is empty when the number is not on that list,
    // so it also serves as a plain membership check.
    static std::optional<fnd::Dictionary> onList(int type, const std::string& number) {
        return type == kCIListTypeBlack ? store().contactOfBlackList(number) : store().contactOfWhiteList(number);
    }
    // Three different placeholders tell a missing row, a missing key and a value that is not text
    // apart when a comparison fails.
    static std::string text(const std::optional<fnd::Dictionary>& row, const char* key) {
        if (!row) return "(none)";
        auto it = row->find(key);
        return it == row->end() ? "(absent)" : it->second.asString("(not text)");
    }
    // Types a number (and a description) on the add screen the open sheet leads to.
    void typeEntry(const std::string& number, const std::string& description = {}) {
        // The add-source sheet must already be open. A fatal failure in this helper ends the
        // helper alone, and the calling test carries on.
        press("手动输入");
        // Nothing is tapped first, so this also relies on the number field having the focus when
        // the screen opens.
        ASSERT_TRUE(driver.type(number)) << driver.lastError();
        if (!description.empty()) {
            tap(tr("Contact describe"));
            ASSERT_TRUE(driver.type(description)) << driver.lastError();
        }
        tap("确定");
    }
    void pick(const ui::PickerPerson& person) {
        // The people are set before the picker opens, and the given person replaces those set
        // earlier. The picker lists them by name, which is therefore the text to tap.
        ui::PeoplePickerNavigationController::setPeople({person});
        press("从通讯录添加");
        tap(person.name);
    }
    // The displayed name puts the first name in front, "Lei Li", while the list stores the same
    // person as "LiLei".
    static ui::PickerPerson person(const std::string& first, const std::string& last, std::vector<std::string> numbers) {
        ui::PickerPerson p;
        p.recordID = 7;
        p.firstName = first;
        p.lastName = last;
        p.name = first + " " + last;
        int id = 0;
        for (auto& n : numbers) p.values.push_back({ui::kPersonPhoneProperty, id++, "mobile", n});
        // A value under another property that must not be taken for a number. A person built with
        // no numbers still carries this one, and picking them brings the no-number alert.
        p.values.push_back({4, id, "home", "lei@example.com"});
        return p;
    }

    std::shared_ptr<CallIntercepterController> container;
};

}  // namespace

TEST_F(CIListScreen, AddingANumberTheListHoldsRewritesItsRowAndATypedDescriptionSurvives) {
    auto& black = openList(kCIListTypeBlack);
    // An empty list shows its own add button and has no button on the right of the bar. The first
    // entry is therefore added from the empty view, later ones from the bar.
    EXPECT_FALSE(black.emptyView().isHidden());
    EXPECT_FALSE(nav->rightButton());
    tap("立即添加");
    typeEntry("13912345678", "房东");
    ASSERT_EQ(store().numberOfCIBalckList(), 1);
    EXPECT_EQ(text(onList(kCIListTypeBlack, "13912345678"), "JoinWay"), kCIJoinWayHandWork);
    EXPECT_TRUE(driver.expect("13912345678(房东)"));
    EXPECT_TRUE(black.emptyView().isHidden());

    // The same number from the address book: one row, its description kept and still shown.
    tap(tr("Add"));
    // The prefix, the space and the hyphens drop out, leaving 13912345678. That is how the picked
    // number meets the typed row instead of making a second one.
    pick(person("Lei", "Li", {"+86 139-1234-5678"}));
    store().initList();
    ASSERT_EQ(store().numberOfCIBalckList(), 1);
    auto row = onList(kCIListTypeBlack, "13912345678");
    EXPECT_EQ(text(row, "Desc"), "房东");
    // The name and the join way come from the address book now, while the description typed
    // earlier is left alone.
    EXPECT_EQ(text(row, "Name"), "LiLei");
    EXPECT_EQ(text(row, "JoinWay"), kCIJoinWayContact);
    // The description wins over the name in brackets. The name would appear there if the row had
    // no description.
    EXPECT_EQ(CIListViewController::mainLine(*row), "13912345678(房东)");
    EXPECT_TRUE(driver.expect("13912345678(房东)"));
    EXPECT_TRUE(driver.expect(kCIJoinWayContact));
}

// Both numbers start on the white list and end on the black one. Picking the first is taken as
// consent, but typing the second brings a question whose two answers are tried in turn.
TEST_F(CIListScreen, APickedNumberMovesAtOnceButATypedOneAsksFirst) {
    store().addContatct(listEntry("13912345678"), kCIListTypeWhite);
    store().addContatct(listEntry("13800138000"), kCIListTypeWhite);
    openList(kCIListTypeBlack);
    tap("立即添加");
    pick(person("Lei", "Li", {"13912345678"}));
    EXPECT_FALSE(alert());
    EXPECT_TRUE(onList(kCIListTypeBlack, "13912345678"));
    EXPECT_FALSE(onList(kCIListTypeWhite, "13912345678"));

    const char* question = "白名单已存在该号码，继续添加将从白名单中删除此号码，继续吗？";
    tap(tr("Add"));
    // The hyphens go before the other list is searched, so this text finds the stored 13800138000
    // and raises the question.
    typeEntry("138-0013-8000");
    ASSERT_TRUE(alert(question));
    press("取消");
    // Cancel must leave both lists as they were: the number is neither removed from one nor added
    // to the other.
    EXPECT_TRUE(onList(kCIListTypeWhite, "13800138000"));
    EXPECT_FALSE(onList(kCIListTypeBlack, "13800138000"));

    tap(tr("Add"));
    typeEntry("138-0013-8000");
    press("继续");
    store().initList();
    EXPECT_FALSE(onList(kCIListTypeWhite, "13800138000"));
    auto moved = onList(kCIListTypeBlack, "13800138000");
    ASSERT_TRUE(moved);
    // The place is that of the number as stored, not of the text as typed.
    EXPECT_EQ(text(moved, "Location"), CallLocation::searchLocation("13800138000"));
    // Guards the check above. If both spellings gave the same place, that check could not tell
    // which of them had been looked up.
    EXPECT_NE(text(moved, "Location"), CallLocation::searchLocation("138-0013-8000"));
}

TEST_F(CIListScreen, EveryNumberOfAPickedPersonJoinsTheList) {
    openList(kCIListTypeWhite);
    // The button is hidden, not removed, so its existence is checked before its state.
    EXPECT_TRUE(nav->leftButton() && nav->leftButton()->isHidden());
    tap("立即添加");
    ui::PeoplePickerNavigationController::setPeople({person("Lei", "Li", {})});
    press("从通讯录添加");
    tap("Lei Li");
    ASSERT_TRUE(alert("联系人号码为空"));
    EXPECT_EQ(buttonsOf(*alert()), std::vector<std::string>{"我知道了"});
    press("我知道了");
    // The alert leaves the picker open, so another person could be chosen. It has to be cancelled
    // and given time to leave before the list below can be tapped.
    ASSERT_TRUE(ui::PeoplePickerNavigationController::current());
    ui::PeoplePickerNavigationController::current()->cancel();
    driver.wait(1);

    tap("立即添加");
    // Of the four values, "---" has nothing left once its hyphens go and is dropped, while
    // "0755-8888 1234" becomes 075588881234. Three rows result, all under the one name.
    pick(person("Lei", "Li", {"13912345678", "---", "0755-8888 1234", "13800138000"}));
    EXPECT_FALSE(ui::PeoplePickerNavigationController::current() && ui::PeoplePickerNavigationController::current()->view()->window());
    EXPECT_EQ(store().numberOfCIWhiteList(), 3);
    for (const char* n : {"13912345678", "075588881234", "13800138000"}) EXPECT_EQ(text(onList(kCIListTypeWhite, n), "Name"), "LiLei") << n;
    EXPECT_EQ(store().numberOfWhiteListFromContact(), 3);

    // The back button the white list hid comes back on the Mode tab.
    tap(tr("Mode"));
    ASSERT_TRUE(nav->leftButton());
    EXPECT_FALSE(nav->leftButton()->isHidden());
}

TEST_F(CIListScreen, TheNumberFieldTakesPhoneCharactersAndTheStoreGetsTheNormalisedNumber) {
    openList(kCIListTypeBlack);
    tap("立即添加");
    press("手动输入");
    // The add screen is the root of a navigation controller of its own, presented over the list.
    auto* presented = dynamic_cast<NavigationController*>(nav->presentedViewController());
    ASSERT_TRUE(presented);
    auto add = std::dynamic_pointer_cast<CIAddVcardViewController>(presented->viewControllers().front());
    ASSERT_TRUE(add);
    ui::TextField& number = add->tftPhoneNum();
    ui::TextField& detail = add->tftPhoneDetail();
    // Each case sets a starting text, enters more, and compares the field and the alert; an empty
    // refusal means that no alert may appear. Typing stops at 21 characters: 20 + 1 is taken, 21 +
    // 1 is refused. The paste makes 20 + 5 = 25 and is accepted, so that limit does not bind it.
    // The full-width digit is refused like a letter.
    struct Case {
        ui::TextField* field;
        std::string before, typed;
        bool paste;
        std::string after, refusal;
    } cases[] = {
        {&number, "", "*?#+-", false, "*?#+-", ""},
        {&number, "139", "a", false, "139", "请输入正确的电话号码！"},
        {&number, "139", "１", false, "139", "请输入正确的电话号码！"},
        {&number, std::string(20, '1'), "2", false, std::string(20, '1') + "2", ""},
        {&number, std::string(21, '1'), "2", false, std::string(21, '1'), "电话号码过长请重新输入！"},
        {&number, std::string(20, '1'), "23456", true, std::string(20, '1') + "23456", ""},
        {&detail, "", "abcdefghij", false, "abcdefghij", ""},
    };
    for (auto& c : cases) {
        c.field->setText(c.before);
        // The driver types into whichever field has the focus, so it is moved to the field of this
        // case first.
        c.field->becomeFirstResponder();
        if (c.paste) c.field->paste(c.typed);
        else ASSERT_TRUE(driver.type(c.typed));
        EXPECT_EQ(c.field->text(), c.after) << c.typed;
        if (c.refusal.empty()) {
            EXPECT_FALSE(alert()) << c.typed;
        } else {
            ASSERT_TRUE(alert(c.refusal)) << c.typed;
            EXPECT_EQ(alert()->title(), "提示");
            press("确定");
        }
    }
    // A description is measured in display units: CJK characters count 1, others half.
    detail.setText("一二三四五六七八九十一二三四五六七八九");  // 19 units
    detail.becomeFirstResponder();
    ASSERT_TRUE(driver.type("a"));  // 19.5 rounds up to 20
    EXPECT_FALSE(alert());
    ASSERT_TRUE(driver.type("b"));  // 20
    EXPECT_FALSE(alert());
    // Twenty units is the most the field takes. The two letters brought 19 to 20, and one more CJK
    // character would make 21.
    ASSERT_TRUE(driver.type("十"));
    ASSERT_TRUE(alert("描述信息过长请修改！"));
    press("确定");

    // Empty or irregular numbers stay on the screen with their alert.
    number.setText("");
    tap("确定");
    ASSERT_TRUE(alert("电话号码不能为空！"));
    press("我知道了");
    // Not empty, but without a digit, so it gets a different alert from the blank field.
    number.setText("--");
    tap("确定");
    ASSERT_TRUE(alert("您输入的电话号码不规则！"));
    press("我知道了");
    // The same screen accepts a good number after the refusals, and the row is stored without
    // prefix or hyphens.
    number.setText("+86-139-1234-5678");
    tap("确定");
    EXPECT_FALSE(nav->presentedViewController());
    EXPECT_TRUE(onList(kCIListTypeBlack, "13912345678"));
    EXPECT_EQ(store().numberOfCIBalckList(), 1);
}

TEST_F(CIListScreen, DeletingTheLastEntryShowsTheEmptyView) {
    store().addContatct(listEntry("13912345678"), kCIListTypeBlack);
    store().addContatct(listEntry("13800138000"), kCIListTypeBlack);
    auto& black = openList(kCIListTypeBlack);
    // The second number added comes first, so the swipe below removes the front row and leaves the
    // older one.
    ASSERT_EQ(black.arrayList().size(), 2u);
    EXPECT_EQ(CIListEntry::text(*black.arrayList().front(), "PhoneNumber"), "13800138000");  // newest first
    ASSERT_TRUE(nav->rightButton());

    // A swipe deletes one row at once.
    ASSERT_TRUE(driver.swipe("left", "13800138000")) << driver.lastError();
    tap("Delete");  // the system's own confirmation button
    EXPECT_FALSE(onList(kCIListTypeBlack, "13800138000"));
    // One row remains, so the empty view must stay hidden until that one goes too.
    EXPECT_TRUE(black.emptyView().isHidden());

    // The sheet asks again before the last one goes.
    tap("13912345678");
    press("删除");
    ASSERT_TRUE(sheet());
    EXPECT_EQ(sheet()->title(), "将 13912345678 移出黑名单？");
    press("删除");
    EXPECT_EQ(store().numberOfCIBalckList(), 0);
    EXPECT_FALSE(black.emptyView().isHidden());
    // With no rows left the bar button goes, and adding starts from the empty view again.
    EXPECT_FALSE(nav->rightButton());
    tap("立即添加");
    ASSERT_TRUE(sheet());
    EXPECT_EQ(buttonsOf(*sheet()), (std::vector<std::string>{"从通讯录添加", "手动输入", "取消"}));
}

TEST_F(CIListScreen, ARowCallsAndTexts) {
    // The row has a name but no description, so the name is what appears in brackets after the
    // number.
    store().addContatct(listEntry("13912345678", {{"Name", fnd::Value("李雷")}, {"Location", fnd::Value("广东深圳移动")}}),
                        kCIListTypeWhite);
    openList(kCIListTypeWhite);
    EXPECT_TRUE(driver.expect("13912345678(李雷)"));
    EXPECT_TRUE(driver.expect("广东深圳移动"));
    tap("13912345678(李雷)");
    press("拨打电话");
    auto& app = ui::Application::sharedApplication();
    ASSERT_FALSE(app.openedURLs().empty());
    EXPECT_EQ(app.openedURLs().back(), "tel://13912345678");

    // Set before the row is tapped, so that the message choice can open a composer.
    ui::MessageComposeViewController::setCanSendText(true);
    tap("13912345678(李雷)");
    press("发送短信");
    auto composer = ui::MessageComposeViewController::current();
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->recipients(), std::vector<std::string>{"13912345678"});
    EXPECT_EQ(app.statusBarStyle(), ui::StatusBarStyle::BlackOpaque);
    // Plays the user's Cancel in the composer. The wait lets the dismissal finish before the
    // presented screen is checked.
    composer->finishWithResult(ui::MessageComposeResult::Cancelled);
    driver.wait(1);
    EXPECT_FALSE(nav->presentedViewController());
}

// Another connection holds the store's file: a typed entry and a swiped deletion are refused with
// the save-error alert, and the list stays as the file has it.
TEST_F(CIListScreen, ChangesTheStoreRefusesAreSaidAndLeaveTheList) {
    store().addContatct(listEntry("13912345678"), kCIListTypeBlack);
    auto& black = openList(kCIListTypeBlack);
    // A short wait makes the refused writes come back quickly instead of holding up the test while
    // the file is locked.
    store().setBusyTimeout(20);
    store::sql::Connection holder;
    ASSERT_TRUE(holder.open(store().getDataBaseFilePath(), store::sql::OpenMode::ReadWrite));
    // The exclusive transaction holds the file against other connections until the rollback below.
    ASSERT_TRUE(holder.exec("BEGIN EXCLUSIVE"));
    const std::string refused = fnd::localizedString("CI save failed");

    tap("添加");
    typeEntry("13800138000");
    ASSERT_TRUE(alert(refused));
    press("知道了");
    EXPECT_TRUE(nav->presentedViewController());  // the typed entry is still there to try again
    EXPECT_FALSE(onList(kCIListTypeBlack, "13800138000"));
    // The refused entry is still on screen and has to be closed before the list can be swiped.
    tap("取消");

    ASSERT_TRUE(driver.swipe("left", "13912345678")) << driver.lastError();
    tap("Delete");
    ASSERT_TRUE(alert(refused));
    press("知道了");
    EXPECT_TRUE(onList(kCIListTypeBlack, "13912345678"));
    // The row must still be in the list's own array too, not just in the store.
    EXPECT_EQ(black.arrayList().size(), 1u);

    // The lock is released first, then the store gets a longer wait again.
    ASSERT_TRUE(holder.exec("ROLLBACK"));
    store().setBusyTimeout(2000);
}

// A damaged file found at start is said once, when the interception screens open.
TEST_F(CIListScreen, ADamagedStoreIsSaidOnce) {
    const std::string path = store().getDataBaseFilePath();
    // The store lets go of its file before the bytes underneath it are replaced.
    store().close();
    // A run of one letter lacks the header a database file begins with, so it cannot be opened as
    // one.
    ASSERT_TRUE(fnd::FileManager::writeFile(path, std::string(4096, 'x')));
    // The root keeps its value, so the store's path still leads to the damaged file.
    fnd::Sandbox::setRoot(fnd::Sandbox::root());
    container = openContainer();
    ASSERT_TRUE(alert(fnd::localizedString("CI store set aside")));
    press("知道了");
    // The first opening used up the notice, so a fresh container has nothing to say.
    nav->popViewControllerAnimated(false);
    container = openContainer();
    EXPECT_FALSE(alert());
}
