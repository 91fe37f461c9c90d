// The check-list base and the notes list: edit mode, ticking, deleting ticked rows (the rows the
// store kept stay), the empty hint, adding and opening notes, and sharing ticked notes.
#include <any>

#include "Data/VaultTestSupport.h"
#include "Foundation/DispatchQueue.h"
#include "TrelvaneWorks/IndicatorView.h"
#include "UI/Button.h"
#include "UI/Driver.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/Pasteboard.h"
#include "UI/PopupView.h"
#include "UI/TableView.h"
#include "VaultUITest.h"
#include "ZadiviDav/Controllers/NoteEditViewController.h"
#include "ZadiviDav/Controllers/NotesListViewController.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Views/Base/BaseListView.h"
#include "ZadiviDav/Views/Base/SafeBoxCheckListCell.h"
#include "support/Texts.h"

namespace {

// Drives two list screens through simulated taps on a real window and checks both the screen and
// what lies behind it. The fixture puts a navigation controller in the window; a test pushes its
// list there, then taps by visible text and answers alerts. The first test replaces the store with
// an in-memory recorder to see which rows reach it, while the second reads and writes the shared
// vault. The key's literal is split because "\x7f" would otherwise take the letters a, b and c as
// further hex digits.
constexpr const char* kNotesListKey = "k3Y\x01\x7f" "abc";
SafeBoxDataProvider& notesListVault() { return SafeBoxDataProvider::sharedSafeBoxDataProvider(); }

// A list of words whose store keeps the ones named "stuck".
struct WordList : SafeBoxCheckTableViewController {
    // Words in the order deletion was asked for, including those refused, since a word is recorded
    // before the answer is given.
    std::vector<std::string> deleted;
    std::vector<int> progress;
    void viewDidLoad() override {
        SafeBoxCheckTableViewController::viewDidLoad();
        // The explicit std::string matters: a bare const char* inside std::any would make the
        // any_cast<std::string> calls below throw.
        for (const char* w : {"one", "stuck", "three", "four"}) items().push_back(std::string(w));
        // Gives the bottom button the text by which the driver finds it.
        btnBtm().setAccessibilityLabel(tr("Delete"));
    }
    std::shared_ptr<ui::TableViewCell> getSafeBoxCheckListCellForTableView(ui::TableView&, ui::IndexPath ip) override {
        auto cell = std::make_shared<SafeBoxNoteListCell>(ui::TableViewCellStyle::Default, "word");
        cell->lblNoteTitle().setText(std::any_cast<std::string>(items()[std::size_t(ip.row)]));
        return cell;
    }
    bool deleteSavedObject(const std::any& item) override {
        const auto word = std::any_cast<std::string>(item);
        deleted.push_back(word);
        // False means the store kept the word, so its row must stay in the list.
        return word != "stuck";
    }
    void showDeleteProgressWithIndex(int i) override { progress.push_back(i); }
};

class CheckList : public VaultUITest {
protected:
    void SetUp() override {
        VaultUITest::SetUp();
        // Reports 10 GiB free whatever the real disk holds; widening before the shift keeps 10 <<
        // 30 from overflowing an int.
        setFreeSpaceProbe([] { return std::optional<std::uint64_t>(std::uint64_t(10) << 30); });
        notesListVault().setDefaultAudioName(std::string(kNotesListKey));
        nav = std::make_shared<ui::NavigationController>(std::make_shared<BasicViewController>());
        nav->setNavigationBarHidden(true, false);
        ui::setRootViewController(*window, nav);
    }
    void TearDown() override {
        ui::PopupView::dismissAllSilently();
        nav.reset();
        // Queued work finishes here, while the probe and the base fixture are still in place.
        ASSERT_TRUE(fnd::DispatchQueue::drain());
        setFreeSpaceProbe(nullptr);
        VaultUITest::TearDown();
    }
    void push(std::shared_ptr<ui::ViewController> screen) {
        nav->pushViewController(std::move(screen), false);
        driver.wait(0);
    }
    ui::Driver driver;
    std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(CheckList, TickedRowsGoUnlessTheStoreKeepsThem) {
    auto list = std::make_shared<WordList>();
    push(list);
    ASSERT_TRUE(driver.tap(tr("Edit")));
    EXPECT_TRUE(list->isEditingList());
    // Nothing ticked: the hint, for a second after the last press.
    driver.settleTime = 0;
    ASSERT_TRUE(driver.tap(tr("Delete")));
    driver.wait(0.6);
    ASSERT_TRUE(driver.tap(tr("Delete")));
    driver.wait(0.6);
    EXPECT_FALSE(list->indicatorEmpty().isHidden());
    // This is 1.1 seconds after the second press. At the check above, 1.2 seconds had passed since
    // the first press but 0.6 since the second, so the hint could only still show if the second
    // press restarted its time.
    driver.wait(0.5);
    EXPECT_TRUE(list->indicatorEmpty().isHidden());
    driver.settleTime = 0.5;

    for (const char* w : {"stuck", "three"}) ASSERT_TRUE(driver.tap(w));
    EXPECT_EQ(list->checkedRows(), (std::set<int>{1, 2}));
    ASSERT_TRUE(driver.tap(tr("Delete")));
    ASSERT_TRUE(driver.pressAlertButton(tr("Delete audio")));
    EXPECT_EQ(list->deleted, (std::vector<std::string>{"stuck", "three"}));
    // Progress counts from 1 and includes the refused word.
    EXPECT_EQ(list->progress, (std::vector<int>{1, 2}));
    ASSERT_EQ(list->items().size(), 3u);
    EXPECT_EQ(std::any_cast<std::string>(list->items()[1]), "stuck");
    EXPECT_FALSE(list->isEditingList());
    EXPECT_EQ(list->listView().tableView().numberOfRowsInSection(0), 3);

    // In the background the store's work runs off the main thread; the list changes on it.
    list->deleted.clear();
    list->progress.clear();
    // Both rows are numbered as the list stands before the call: one, stuck, four. Row 2 must
    // still mean "four" after "one" is dropped.
    list->deleteRows({ui::IndexPath::indexPathForRow(0, 0), ui::IndexPath::indexPathForRow(2, 0)}, true);
    ASSERT_TRUE(fnd::DispatchQueue::drain());
    driver.wait(0);
    EXPECT_EQ(list->deleted, (std::vector<std::string>{"one", "four"}));
    EXPECT_EQ(list->progress, (std::vector<int>{1, 2}));
    ASSERT_EQ(list->items().size(), 1u);
    EXPECT_EQ(std::any_cast<std::string>(list->items()[0]), "stuck");
}

TEST_F(CheckList, NotesListAddsOpensSharesAndDeletesNotes) {
    auto list = std::make_shared<NotesListViewController>();
    push(list);
    EXPECT_FALSE(list->listView().imgvBg().isHidden());  // the guide, nothing to edit
    EXPECT_TRUE(list->listView().btnEdit()->isHidden());
    ASSERT_TRUE(notesListVault().getAllDirectoriesWithFileType(4, true));
    EXPECT_EQ(notesListVault().getAllDirectoriesWithFileType(4, true)->back()->valueForKey("dirName").asString(""), "Default Notes");

    ASSERT_TRUE(driver.tap(tr("Add Notes")));
    // This tap goes by coordinates, so moving the note's text area can break the typing that
    // follows.
    ASSERT_TRUE(driver.tap(ui::Point{160, 109}));
    ASSERT_TRUE(driver.type("milk"));
    ASSERT_TRUE(driver.tap(tr("Save")));
    ASSERT_TRUE(fnd::DispatchQueue::drain());
    driver.wait(1);
    ASSERT_TRUE(driver.pressAlertButton(tr("I know it")));
    ASSERT_TRUE(driver.expect("milk"));
    EXPECT_FALSE(list->listView().btnEdit()->isHidden());
    // The text comes first and the title last. The note bypasses the screen, so the list is marked
    // changed and made to appear again to pick it up.
    ASSERT_EQ(notesListVault().addNoteWithString(std::string("two litres"), list->dirId(), std::string("eggs")), 0);
    list->setDataChange(true);
    list->viewWillAppear(false);

    ASSERT_TRUE(driver.tap("milk"));
    EXPECT_EQ(nav->viewControllers().back()->className(), "NoteEditViewController");
    ASSERT_TRUE(driver.back());

    ASSERT_TRUE(driver.tap(tr("Edit")));
    // With nothing ticked the label gives the total; after a tick it gives the number chosen.
    EXPECT_EQ(list->lblSelectedNum().text(), "共 2 篇笔记");
    ASSERT_TRUE(driver.tap("eggs"));
    EXPECT_EQ(list->lblSelectedNum().text(), "已选 1 篇笔记");
    ASSERT_TRUE(driver.tap(tr("Share")));
    ASSERT_TRUE(driver.pressAlertButton(tr("Copy to pasteboard")));
    // Title, space, text and a line break; the unticked "milk" is left out.
    EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), "eggs two litres\n");
    ASSERT_TRUE(driver.pressAlertButton(tr("OK")));

    // The tick on "eggs" outlasts sharing, so deletion asks about one note without another tap.
    ASSERT_TRUE(driver.tap(tr("Delete")));
    ASSERT_TRUE(driver.expect("已选 1 篇笔记，确定要删除吗？"));
    ASSERT_TRUE(driver.pressAlertButton(tr("Delete note")));
    EXPECT_EQ(notesListVault().getAllNotesWithDirId(list->dirId(), true)->size(), 1u);
    ASSERT_EQ(list->items().size(), 1u);
}

}  // namespace
