// The note editor: length limits, the Save button as the dirty mark, saving into the vault (and
// failing to), the vault exiting with changes pending or a save running, delete and export.
#include "Data/VaultTestSupport.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/NotificationCenter.h"
#include "TrelvaneWorks/IndicatorView.h"
#include "UI/AlertView.h"
#include "UI/Button.h"
#include "UI/Driver.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/Pasteboard.h"
#include "UI/PopupView.h"
#include "UI/TextField.h"
#include "UI/TextView.h"
#include "VaultUITest.h"
#include "ZadiviDav/Controllers/NoteEditViewController.h"
#include "ZadiviDav/Controllers/NoteSharing.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Views/Notes/NoteEditView.h"
#include "support/Texts.h"

namespace {

constexpr const char* kKey = "k3Y\x01\x7f" "abc";
SafeBoxDataProvider& vault() { return SafeBoxDataProvider::sharedSafeBoxDataProvider(); }

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

class NoteEditor : public VaultUITest {
protected:
    void SetUp() override {
        VaultUITest::SetUp();
        setFreeSpaceProbe([] { return std::optional<std::uint64_t>(std::uint64_t(10) << 30); });
        vault().setDefaultAudioName(std::string(kKey));
        nav = std::make_shared<ui::NavigationController>(std::make_shared<BasicViewController>());
        nav->setNavigationBarHidden(true, false);
        ui::setRootViewController(*window, nav);
    }
    void TearDown() override {
        ui::PopupView::dismissAllSilently();
        screen.reset();
        nav.reset();
        drain();
        setFreeSpaceProbe(nullptr);
        VaultUITest::TearDown();
    }
    void open(store::ObjectPtr note = nullptr) {
        screen = std::make_shared<NoteEditViewController>();
        screen->setNoteInfos(std::move(note));
        screen->setOnDataChange([this] { ++changes; });
        nav->pushViewController(screen, false);
        driver.wait(0);
    }
    static store::ObjectPtr storedNote(const std::string& title, const std::string& content) {
        EXPECT_EQ(vault().addNoteWithString(content, 0, title), 0);
        return vault().getAllNotesWithDirId(0, true)->back();
    }
    static void drain() { ASSERT_TRUE(fnd::DispatchQueue::drain()); }
    static std::vector<std::pair<std::string, std::string>> notes() {
        std::vector<std::pair<std::string, std::string>> out;
        for (auto& n : vault().getAllNotesWithDirId(0, true).value_or(SafeBoxDataProvider::Objects{}))
            out.emplace_back(n->valueForKey("title").asString(""), vault().getNoteContentWithNoteInfos(n).value_or(""));
        return out;
    }
    ui::TextField& title() const { return screen->editView().txtfNoteTitle(); }
    ui::TextView& content() const { return screen->editView().txtvContent(); }
    bool saveShown() const { return !screen->editView().btnSave().isHidden(); }
    void typeTitle(const std::string& t) {
        ASSERT_TRUE(driver.tap(ui::Point{160, 109}));
        ASSERT_TRUE(driver.type(t)) << driver.lastError();
    }

    ui::Driver driver;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<NoteEditViewController> screen;
    int changes = 0;
};

TEST_F(NoteEditor, TitleAndContentAreCutToTheirLimits) {
    open();
    typeTitle(repeat("中", 21));
    EXPECT_EQ(title().text(), repeat("中", 20));
    EXPECT_FALSE(screen->limitIndicator().isHidden());
    EXPECT_EQ(screen->limitIndicator().lblIndicator()->text(), "标题不能超过20个字。");
    driver.wait(2.1);
    EXPECT_TRUE(screen->limitIndicator().isHidden());

    title().setText("");
    typeTitle(repeat("a", 41));
    EXPECT_EQ(title().text(), repeat("a", 40));

    const struct {
        std::string pasted;
        std::string kept;
    } pastes[] = {
        {repeat("a", 3000), repeat("a", 3000)},
        {repeat("a", 4001), repeat("a", 4000)},
        {repeat("中", 2100), repeat("中", 2000)},
    };
    ASSERT_TRUE(driver.tap(ui::Point{160, 250}));
    for (const auto& p : pastes) {
        content().setText("");
        content().insertText(p.pasted);
        EXPECT_TRUE(content().text() == p.kept) << content().text().size() << " bytes kept of " << p.pasted.size();
    }
    EXPECT_EQ(screen->limitIndicator().lblIndicator()->text(), "内容不能超过2000个字。");
}

TEST_F(NoteEditor, SaveButtonShowsExactlyWhileTheNoteDiffers) {
    open();
    EXPECT_FALSE(saveShown());
    typeTitle("x");
    EXPECT_TRUE(saveShown());
    ASSERT_TRUE(driver.type("\b"));
    EXPECT_FALSE(saveShown());
    ASSERT_TRUE(driver.back());  // nothing to lose: no question
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    open(storedNote("milk", "two litres"));
    EXPECT_EQ(title().text(), "milk");
    EXPECT_EQ(content().text(), "two litres");
    EXPECT_FALSE(saveShown());
    typeTitle("s");
    EXPECT_TRUE(saveShown());
    ASSERT_TRUE(driver.back());
    ASSERT_TRUE(driver.pressAlertButton(tr("NO")));
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    ASSERT_TRUE(driver.back());
    ASSERT_TRUE(driver.pressAlertButton(tr("YES")));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(notes(), (std::vector<std::pair<std::string, std::string>>{{"milk", "two litres"}}));
}

TEST_F(NoteEditor, SavesANewNoteAndAChangedOne) {
    open();
    typeTitle("milk");
    ASSERT_TRUE(driver.tap(tr("Save")));
    drain();
    driver.wait(1);
    ASSERT_TRUE(driver.pressAlertButton(tr("I know it")));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(notes(), (std::vector<std::pair<std::string, std::string>>{{"milk", ""}}));

    // A cleared title is stored empty; without the warning the editor says so and leaves.
    open(vault().getAllNotesWithDirId(0, true)->front());
    title().setText("");
    title().sendActionsForControlEvents(ui::ControlEventEditingChanged);
    ASSERT_TRUE(driver.tap(ui::Point{160, 250}));
    ASSERT_TRUE(driver.type("eggs"));
    ASSERT_TRUE(driver.tap(tr("Save")));
    drain();
    driver.wait(0);
    if (ui::PopupView::shownPopups().size()) {
        ASSERT_TRUE(driver.pressAlertButton(tr("I know it")));
    }
    driver.wait(2.5);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(notes(), (std::vector<std::pair<std::string, std::string>>{{"", "eggs"}}));
}

TEST_F(NoteEditor, AFailedSaveStaysDirtyAndSaysSo) {
    open();
    typeTitle("milk");
    vault().setDefaultAudioName(std::nullopt);  // the vault locked under the editor
    ASSERT_TRUE(driver.tap(tr("Save")));
    drain();
    driver.wait(0);
    ASSERT_TRUE(driver.expect(tr("Save change Error")));
    ASSERT_TRUE(driver.pressAlertButton(tr("OK")));
    EXPECT_TRUE(saveShown());
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(notes().empty());
    vault().setDefaultAudioName(std::string(kKey));
    ASSERT_TRUE(driver.tap(tr("Save")));
    drain();
    EXPECT_EQ(notes().size(), 1u);
}

TEST_F(NoteEditor, VaultExitSavesPendingChangesThenClearsTheKey) {
    open();
    typeTitle("milk");
    fnd::NotificationCenter::defaultCenter().post("NoitficationExitPhotoSafe");
    screen->applicationDidEnterBackground();  // the application's turn: nothing more happens
    drain();
    EXPECT_EQ(notes(), (std::vector<std::pair<std::string, std::string>>{{"milk", ""}}));
    EXPECT_FALSE(vault().defaultAudioName());
}

TEST_F(NoteEditor, VaultExitDuringASaveLetsItFinishWithTheKey) {
    open();
    typeTitle("milk");
    driver.settleTime = 0;
    ASSERT_TRUE(driver.tap(tr("Save")));
    fnd::NotificationCenter::defaultCenter().post("NoitficationExitPhotoSafe");
    drain();
    EXPECT_EQ(notes(), (std::vector<std::pair<std::string, std::string>>{{"milk", ""}}));
    EXPECT_FALSE(vault().defaultAudioName());
}

TEST_F(NoteEditor, DeleteAndExportAnExistingNote) {
    open();
    EXPECT_FALSE(screen->editView().btnExport().currentImage());  // a new note offers neither
    screen->btnExportClick();
    screen->btnDeleteClick();
    EXPECT_TRUE(ui::PopupView::shownPopups().empty());
    ASSERT_TRUE(driver.back());

    open(storedNote("milk", ""));
    ASSERT_TRUE(driver.tap(tr("Share")));
    ASSERT_TRUE(driver.pressAlertButton(tr("Copy to pasteboard")));
    EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), "milk ");
    ASSERT_TRUE(driver.expect(tr("Copy to pasteboard successfully.")));
    ASSERT_TRUE(driver.pressAlertButton(tr("OK")));
    ASSERT_TRUE(driver.tap(tr("Delete")));
    ASSERT_TRUE(driver.pressAlertButton(tr("Delete note")));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_TRUE(notes().empty());
    EXPECT_EQ(changes, 1);
}

TEST(NoteSharingTexts, EditorAndListMessages) {
    const struct {
        std::string title, content;
        std::optional<std::string> editor;
        std::string list;
    } cases[] = {
        {"milk", "two litres", "milk two litres", "milk two litres\n"},
        {"milk", "", "milk ", "milk\n"},
        {"", "two litres", "two litres", "two litres\n"},
        {"", "", std::nullopt, ""},
    };
    std::vector<std::pair<std::string, std::string>> all;
    std::string joined;
    for (const auto& c : cases) {
        EXPECT_EQ(notesharing::editorMessage(c.title, c.content), c.editor) << c.title << "|" << c.content;
        EXPECT_EQ(notesharing::listMessage({{c.title, c.content}}), c.list) << c.title << "|" << c.content;
        all.emplace_back(c.title, c.content);
        joined += c.list;
    }
    EXPECT_EQ(notesharing::listMessage(all), joined);
}

}  // namespace
