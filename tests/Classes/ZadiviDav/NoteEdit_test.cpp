// The note editor: length limits, the Save button as the dirty mark, saving into the vault (and
// failing to), the vault exiting with changes pending or a save running, delete and export.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Data/VaultTestSupport.h"
#include "Foundation/CrashPoint.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/RunLoop.h"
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
#include "ZadiviDav/Controllers/SBStartViewController.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Views/Notes/NoteEditView.h"
#include "support/Texts.h"

namespace {

constexpr const char* kKey = "k3Y\x01\x7f" "abc";
SafeBoxDataProvider& vault() { return SafeBoxDataProvider::sharedSafeBoxDataProvider(); }

// Holds every file operation off the main thread until it goes out of scope: a save on its queue
// stops at its first write, inside the store, holding the store.
class WriteHold {
public:
    WriteHold() {
        std::lock_guard g(state().mu);
        state().held = true;
        state().reached = false;
        fnd::setCrashPointHook(&hook);
    }
    ~WriteHold() {
        {
            std::lock_guard g(state().mu);
            state().held = false;
        }
        state().cv.notify_all();
        fnd::setCrashPointHook(nullptr);
    }
    WriteHold(const WriteHold&) = delete;
    WriteHold& operator=(const WriteHold&) = delete;
    // True once a writer waits at the hold.
    bool waitUntilReached() {
        std::unique_lock l(state().mu);
        return state().cv.wait_for(l, std::chrono::seconds(30), [] { return state().reached; });
    }

private:
    // The hook is a plain function: what it shares with the hold lives here.
    struct State {
        std::mutex mu;
        std::condition_variable cv;
        bool held = false;
        bool reached = false;
    };
    static State& state() {
        static State s;
        return s;
    }
    static void hook(const char*) {
        if (fnd::RunLoop::isMainThread()) return;
        std::unique_lock l(state().mu);
        if (!state().held) return;
        state().reached = true;
        state().cv.notify_all();
        state().cv.wait_for(l, std::chrono::seconds(30), [] { return !state().held; });
    }
};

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
    // The vault's entry, as the app has it beneath the vault's screens: on the vault's exit it leaves
    // the key to the editor and pops every screen above it.
    void openEntry() {
        nav->pushViewController(std::make_shared<SBStartViewController>(), false);
        driver.wait(0);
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
    static void exitVault() { fnd::NotificationCenter::defaultCenter().post("NoitficationExitPhotoSafe"); }
    // The screens and notes of one case gone, the vault open again.
    void startAfresh() {
        ui::PopupView::dismissAllSilently();
        nav->popToRootViewControllerAnimated(false);
        screen.reset();
        drain();
        vault().removeNotes(vault().getAllNotesWithDirId(0, true).value_or(SafeBoxDataProvider::Objects{}));
        vault().setDefaultAudioName(std::string(kKey));
        changes = 0;
    }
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
    std::atomic<int> changes = 0;  // told from the save's thread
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
    EXPECT_EQ(changes.load(), 1);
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
    EXPECT_EQ(changes.load(), 0);
    EXPECT_TRUE(notes().empty());
    vault().setDefaultAudioName(std::string(kKey));
    ASSERT_TRUE(driver.tap(tr("Save")));
    drain();
    EXPECT_EQ(notes().size(), 1u);
}

// Alone, or over the vault's entry, which takes the key and pops the editor as the vault exits.
TEST_F(NoteEditor, VaultExitSavesPendingChangesThenClearsTheKey) {
    for (bool entryBeneath : {false, true}) {
        SCOPED_TRACE(entryBeneath ? "over the entry" : "alone");
        startAfresh();
        if (entryBeneath) openEntry();
        open();
        typeTitle("milk");
        if (entryBeneath) {
            screen.reset();  // as in the app, only the navigation holds it
            exitVault();
        } else {
            exitVault();
            screen->applicationDidEnterBackground();  // the application's turn: nothing more happens
        }
        drain();
        EXPECT_EQ(notes(), (std::vector<std::pair<std::string, std::string>>{{"milk", ""}}));
        EXPECT_FALSE(vault().defaultAudioName());
        EXPECT_EQ(nav->viewControllers().size(), entryBeneath ? 1u : 2u);
    }
}

// The vault exits at each moment of a save: the note is stored once, with the key, which goes once
// the store is done with it.
TEST_F(NoteEditor, VaultExitDuringASaveLetsItFinishWithTheKey) {
    enum class Moment {
        InTheStore,       // the save holds the store
        BeforeTheResult,  // the note is stored; the result waits for the main loop
        AfterTheResult,
    };
    const struct {
        Moment moment;
        bool entryBeneath;
        const char* what;
    } cases[] = {
        {Moment::InTheStore, false, "in the store"},
        {Moment::InTheStore, true, "in the store, over the entry"},
        {Moment::BeforeTheResult, false, "before the result"},
        {Moment::BeforeTheResult, true, "before the result, over the entry"},
        {Moment::AfterTheResult, true, "after the result, over the entry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startAfresh();
        if (c.entryBeneath) openEntry();
        open();
        typeTitle("milk");
        switch (c.moment) {
            case Moment::InTheStore: {
                SafeBoxDataProvider& data = vault();  // whose accessor waits for the store
                WriteHold hold;
                screen->btnSaveClick();
                ASSERT_TRUE(hold.waitUntilReached());
                exitVault();
                EXPECT_TRUE(data.defaultAudioName());
                break;
            }
            case Moment::BeforeTheResult:
                // Tapped without turning the main loop, which the result waits for.
                screen->btnSaveClick();
                for (int i = 0; i < 30000 && changes == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ASSERT_EQ(changes.load(), 1);
                exitVault();
                break;
            case Moment::AfterTheResult:
                ASSERT_TRUE(driver.tap(tr("Save")));
                drain();
                exitVault();
                break;
        }
        drain();
        EXPECT_EQ(notes(), (std::vector<std::pair<std::string, std::string>>{{"milk", ""}}));
        EXPECT_FALSE(vault().defaultAudioName());
        EXPECT_EQ(nav->viewControllers().size(), c.entryBeneath ? 1u : 2u);
        if (c.moment != Moment::AfterTheResult) {
            EXPECT_TRUE(ui::PopupView::shownPopups().empty());  // no word of a save of a screen left
        }
    }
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
    EXPECT_EQ(changes.load(), 1);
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
