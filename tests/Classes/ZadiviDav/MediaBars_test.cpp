// The media screens' kit views, each drawn and checked against what it is to show: the grid view
// with its bars' buttons, the album picker's view, the bottom tool bar with its sheets, the
// translucent top bar, and the list row with its thumbnail buttons.
#include "Foundation/Bundle.h"
#include "Foundation/Sandbox.h"
#include "UI/Application.h"
#include "UI/Driver.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/PopupView.h"
#include "UI/TableView.h"
#include "VaultUITest.h"
#include "ZadiviDav/Views/Media/BaseBarView.h"
#include "ZadiviDav/Views/Media/ListCellView.h"
#include "ZadiviDav/Views/Media/MediaListView.h"
#include "ZadiviDav/Views/Media/TopBarBaseView.h"

namespace {

// Builds each view by itself in the test window, at the frame a 320 by 480 screen gives it, and
// compares frames, titles, images and hidden flags with literal values. The fixture hides the
// status bar for the length of a test, and each test ends its look at a state with drawn(), which
// lays the window out, saves a picture and runs the driver's screen check. Actions are proved by
// pressing buttons and reading counters, or the senders a delegate recorded. State set on the
// shared application outlives a test, so TearDown has to undo it.
class MediaBars : public VaultUITest {
protected:
    // The bars are drawn where a full-screen screen puts them: from the top of the screen.
    void SetUp() override {
        // The base is set up first and torn down last, so the fixture's own steps run while the
        // window and vault of the base stand.
        VaultUITest::SetUp();
        ui::Application::sharedApplication().setStatusBarHidden(true);
    }
    void TearDown() override {
        // TearDown also runs after an ASSERT has ended a test's body early, so a pop-up left open
        // there does not lie over the next test's window.
        ui::PopupView::dismissAllSilently();
        ui::Application::sharedApplication().setStatusBarHidden(false);
        VaultUITest::TearDown();
    }
    // Draws the window as it is and runs the screen check on it.
    void drawn(const std::string& name) {
        window->layoutIfNeeded();
        EXPECT_TRUE(driver.shot(fnd::Sandbox::tmp() + "/" + name + ".png"));
        EXPECT_TRUE(driver.checkScreen()) << name << ": " << driver.lastError();
    }
    // Gives the image's name, or an empty string when the button has no background for that state.
    // A table row can therefore expect "" for a plain button, and a missing image fails a
    // comparison instead of dereferencing null.
    static std::string imageOf(const ui::Button& b, unsigned state = ui::ControlStateNormal) {
        auto i = b.backgroundImageForState(state);
        return i ? i->name() : "";
    }
    ui::Driver driver;
};

TEST_F(MediaBars, TheGridViewHoldsItsTableBetweenTheBarsAndTheirButtons) {
    auto v = std::make_shared<MediaListView>(ui::Rect{0, 0, 320, 480});
    window->addSubview(v);
    // The expected height comes to 480 - 44 - 49 = 387, so the table ends at y 431, the same y at
    // which the tool bar tests place their bar.
    auto& table = v->tableViewImage();
    // Between the bars: down to where the 49-point bottom bar begins.
    EXPECT_EQ(table.frame(), (ui::Rect{0, 44, 320, 480 - 44 - 49}));
    EXPECT_EQ(table.rowHeight, 80);
    EXPECT_EQ(table.separatorStyle, ui::TableViewCellSeparatorStyle::None);
    EXPECT_EQ(table.backgroundColor(), ui::Color(242 / 255.0, 250 / 255.0, 1.0));
    // The frame is relative to the bottom bar, not the screen. With x 128 and width 64, another
    // 128 points remain on the right of a 320-point bar, so the button is centred.
    EXPECT_EQ(v->btnMiddle().superview(), &v->imgvBtm());
    EXPECT_EQ(v->btnMiddle().frame(), (ui::Rect{128, 7, 64, 34}));
    EXPECT_EQ(imageOf(v->btnMiddle()), "btn_take_photo.png");
    EXPECT_EQ(v->btnLeft().frame(), (ui::Rect{6, 7, 64, 34}));
    EXPECT_EQ(v->btnLeft().titleForState(ui::ControlStateNormal), "导入");
    EXPECT_EQ(imageOf(v->btnLeft()), "btn_edit_cancel.png");
    // The Edit button comes only when asked for, once, on the top bar; later calls add actions.
    EXPECT_FALSE(v->btnEdit());
    int edits = 0;
    // The two actions add different amounts, so the sum tells what happened: 11 means that both
    // ran once, 1 that the second was dropped, 10 that it replaced the first.
    v->setUpEditBtnWithTarget(this, [&] { ++edits; }, ui::ControlEventTouchUpInside);
    v->setUpEditBtnWithTarget(this, [&] { edits += 10; }, ui::ControlEventTouchUpInside);
    ASSERT_TRUE(v->btnEdit());
    EXPECT_EQ(v->btnEdit()->superview(), &v->imgvTopbar());
    EXPECT_EQ(v->btnEdit()->frame(), (ui::Rect{255, 7, 57, 30}));
    EXPECT_EQ(v->btnEdit()->titleForState(ui::ControlStateNormal), "编辑");
    EXPECT_EQ(imageOf(*v->btnEdit(), ui::ControlStateHighlighted), "btn_right_green_click.png");
    press(*v->btnEdit());
    EXPECT_EQ(edits, 11);
    drawn("grid-view");
}

TEST_F(MediaBars, TheAlbumPickersViewHoldsTheAlbumTable) {
    auto v = std::make_shared<ImagePickView>(ui::Rect{0, 0, 320, 480});
    window->addSubview(v);
    // Here the table runs to the bottom edge, 480 - 44 = 436 points, with no room kept for a
    // bottom bar.
    EXPECT_EQ(v->tvAblum().frame(), (ui::Rect{0, 44, 320, 436}));
    EXPECT_EQ(v->tvAblum().rowHeight, 57);
    EXPECT_EQ(v->tvAblum().separatorStyle, ui::TableViewCellSeparatorStyle::SingleLine);
    EXPECT_EQ(v->tvAblum().backgroundColor(), ui::Color::whiteColor());
    drawn("album-picker-view");
}

// Keeps the address of each sender, so a test can check both how often the delegate was called and
// with which button. The pointers are only compared; the buttons stay the bar's own.
struct DeleteRecorder : BaseBarViewDelegate {
    std::vector<ui::Button*> presses;
    void btnDeletePress(ui::Button& sender) override { presses.push_back(&sender); }
};

TEST_F(MediaBars, TheToolBarSwitchesBetweenBrowsingAndChoosing) {
    auto bar = std::make_shared<BaseBarView>(ui::Rect{0, 431, 320, 49});
    window->addSubview(bar);
    // The hidden column describes browsing, the state of a new bar, and is used again below: as it
    // is for browsing and negated for choosing. Edit and Cancel have the same frame, so at most
    // one of them may show at a time.
    const struct {
        ui::Button* button;
        ui::Rect frame;
        const char* title;
        const char* background;
        bool hidden;
    } buttons[] = {
        {&bar->btnEdit(), {249, 7, 64, 34}, "编辑", "btn_edit_cancel.png", false},
        {&bar->btnCancel(), {249, 7, 64, 34}, "取消", "btn_edit_cancel.png", true},
        {&bar->btnImport(), {0, 0, 80, 32}, "", "", false},
        {&bar->btnExport(), {96, 7, 81, 34}, "导出", "btn_share_pic.png", true},
        {&bar->btnDelete(), {6, 7, 81, 34}, "删除", "btn_delete_items.png", true},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.title);
        EXPECT_EQ(b.button->frame(), b.frame);
        EXPECT_EQ(b.button->titleForState(ui::ControlStateNormal), b.title);
        EXPECT_EQ(imageOf(*b.button), b.background);
        EXPECT_EQ(b.button->isHidden(), b.hidden);
    }
    // Import has neither title nor background. Its picture is a foreground image and its caption a
    // separate label, which starts at 32, the button's height, and ends at 47 within the 49-point
    // bar. Code that hides the button must hide the label too.
    EXPECT_EQ(bar->btnImport().imageForState(ui::ControlStateNormal)->name(), "tool_ico_import.png");
    EXPECT_EQ(bar->importLabel().text(), "导入");
    EXPECT_EQ(bar->importLabel().frame(), (ui::Rect{0, 32, 80, 15}));
    // No button lies over another.
    for (auto* a : {&bar->btnEdit(), &bar->btnImport()})
        for (auto* b : {&bar->btnEdit(), &bar->btnImport()})
            if (a != b) { EXPECT_FALSE(a->frame().intersects(b->frame())); }
    EXPECT_FALSE(bar->btnAddTo());
    drawn("tool-bar-browsing");

    // Into choosing and out again; then everything but Cancel hidden.
    int cancels = 0;
    bar->addBtnCancelTarget(this, [&] { ++cancels; }, ui::ControlEventTouchUpInside);
    // Takes no argument: each call flips the bar between browsing and choosing, so a caller has to
    // keep its calls paired.
    bar->setBaseBarBtnStatus();
    for (const auto& b : buttons) EXPECT_EQ(b.button->isHidden(), !b.hidden) << b.title;
    EXPECT_TRUE(bar->importLabel().isHidden());
    drawn("tool-bar-choosing");
    // Cancel runs its target and nothing else. If the press also switched the bar, the next call
    // would flip it back into choosing and the browsing check after it would fail.
    press(bar->btnCancel());
    EXPECT_EQ(cancels, 1);
    bar->setBaseBarBtnStatus();
    for (const auto& b : buttons) EXPECT_EQ(b.button->isHidden(), b.hidden) << b.title;
    EXPECT_FALSE(bar->importLabel().isHidden());
    // Called from browsing, where Cancel is hidden already, so the last check holds whether or not
    // this call touches Cancel.
    bar->setAllBtnHidden();
    EXPECT_TRUE(bar->importLabel().isHidden());
    for (auto* b : {&bar->btnEdit(), &bar->btnImport(), &bar->btnExport(), &bar->btnDelete()}) EXPECT_TRUE(b->isHidden());
    EXPECT_TRUE(bar->btnCancel().isHidden());
}

// Only the delete sheet's first button reaches the delegate; the share and add-to sheets' choices
// and the delete sheet's cancel do nothing.
TEST_F(MediaBars, TheToolBarsSheetsAskAndOnlyDeleteIsHandled) {
    auto bar = std::make_shared<BaseBarView>(ui::Rect{0, 431, 320, 49});
    window->addSubview(bar);
    DeleteRecorder recorder;
    bar->delegate = &recorder;
    // This number ends up in the delete sheet's title, the "3" in the first row below.
    bar->intSelectPage = 3;
    // Each row holds a function that opens its sheet rather than the sheet itself, because a press
    // closes it and the next button needs a fresh one. The cancel button counts as the last of the
    // buttons.
    const struct {
        std::function<std::shared_ptr<ui::ActionSheet>()> open;
        std::string title;
        std::vector<std::string> buttons;
        int tag;
        ui::ActionSheetStyle style;
    } sheets[] = {
        {[&] { return bar->dialogDeleteAction(); }, "您选择了 3 张照片，确定要删除吗", {"删除照片", "取消"}, 1023,
         ui::ActionSheetStyle::BlackTranslucent},
        {[&] { return bar->dialogShareAction(); }, "", {"用电子邮件发送", "推特信息", "信息", "打印", "取消"}, 1024,
         ui::ActionSheetStyle::Default},
        {[&] { return bar->dialogAddToAction(); }, "", {"添加到新相簿", "取消"}, 0, ui::ActionSheetStyle::Default},
    };
    for (const auto& s : sheets) {
        // One opening for each button: 2 + 5 + 2, nine in all.
        for (int pressed = 0; pressed < int(s.buttons.size()); ++pressed) {
            SCOPED_TRACE(s.buttons[std::size_t(pressed)]);
            auto sheet = s.open();
            driver.wait(1);
            EXPECT_EQ(sheet->title(), s.title);
            EXPECT_EQ(sheet->tag(), s.tag);
            EXPECT_EQ(sheet->actionSheetStyle, s.style);
            // An ASSERT, because the loop after it indexes the expected titles by the sheet's own
            // count; a longer sheet would read past the vector.
            ASSERT_EQ(sheet->numberOfButtons(), int(s.buttons.size()));
            for (int i = 0; i < sheet->numberOfButtons(); ++i) EXPECT_EQ(sheet->buttonTitleAtIndex(i), s.buttons[std::size_t(i)]);
            // One picture for each sheet, on its first opening; the tags 1023, 1024 and 0 keep the
            // file names apart.
            if (pressed == 0) drawn("tool-bar-sheet-" + std::to_string(s.tag));
            // Emptied before each press, so the comparison sees this press alone.
            recorder.presses.clear();
            sheet->pressButton(pressed);
            driver.wait(1);
            // The sender handed to the delegate is the bar's Delete button, although the press was
            // on the sheet.
            const bool deletes = s.tag == 1023 && pressed == 0;
            EXPECT_EQ(recorder.presses, deletes ? std::vector<ui::Button*>{&bar->btnDelete()} : std::vector<ui::Button*>{});
        }
    }
}

TEST_F(MediaBars, TheTopBarShowsItsTitleAndTheButtonsAScreenTurnsOn) {
    auto bar = std::make_shared<TopBarBaseView>(ui::Rect{0, 0, 320, 44});
    window->setBackgroundColor(ui::Color::rgb255(60, 60, 60));
    window->addSubview(bar);
    EXPECT_EQ(bar->imageTopBar().frame(), (ui::Rect{0, 0, 320, 44}));
    EXPECT_EQ(bar->imageTopBar().image()->name(), "TranslucentBar.png");
    EXPECT_TRUE(bar->imageTopBar().isUserInteractionEnabled());
    // Cancel and Done share one frame and all three buttons start hidden: a screen turns on the
    // ones it needs, and never both of those two.
    const struct {
        ui::Button* button;
        ui::Rect frame;
        const char* title;
    } buttons[] = {
        {&bar->btnCancel(), {220, 7, 80, 30}, "取消"},
        {&bar->btnBack(), {7, 7, 50, 30}, ""},
        {&bar->btnDone(), {220, 7, 80, 30}, "完成"},
    };
    for (const auto& b : buttons) {
        EXPECT_EQ(b.button->frame(), b.frame);
        EXPECT_EQ(b.button->titleForState(ui::ControlStateNormal), b.title);
        EXPECT_TRUE(b.button->isHidden());
    }
    EXPECT_EQ(imageOf(bar->btnBack()), "btnFullScreenBack.png");
    // The label does not exist until the first setUpTitle, so callers have to check it for null
    // before that.
    EXPECT_FALSE(bar->titleLabel());

    // One title label, whatever the number of calls; the last text, font and colour.
    bar->setUpTitle("旅行", ui::Font::systemFontOfSize(15), ui::Color::black());
    bar->setUpTitle("相册", ui::Font::boldSystemFontOfSize(18), ui::Color::whiteColor());
    ASSERT_TRUE(bar->titleLabel());
    // The title spans 110 to 210: centred on a 320-point bar and 10 points short of Cancel and
    // Done at 220.
    EXPECT_EQ(bar->titleLabel()->frame(), (ui::Rect{110, 7, 100, 30}));
    EXPECT_EQ(bar->titleLabel()->text(), "相册");
    EXPECT_EQ(bar->titleLabel()->font(), ui::Font::boldSystemFontOfSize(18));
    int backs = 0, dones = 0;
    bar->addBtnBackTarget(this, [&] { ++backs; }, ui::ControlEventTouchUpInside);
    bar->addBtnDoneTarget(this, [&] { ++dones; }, ui::ControlEventTouchUpInside);
    bar->btnBack().setHidden(false);
    bar->btnDone().setHidden(false);
    press(bar->btnBack());
    press(bar->btnDone());
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(dones, 1);
    drawn("top-bar");
}

TEST_F(MediaBars, TheListRowShowsItsIconTextAndIndexedThumbnails) {
    auto cell = std::make_shared<ListCellView>(ui::TableViewCellStyle::Default, "list");
    // No table lays this cell out, so its frame is set by hand, with the 80-point height of the
    // grid view's rows.
    cell->setFrame({0, 44, 320, 80});
    window->setBackgroundColor(ui::Color::whiteColor());
    window->addSubview(cell);
    EXPECT_EQ(cell->button().frame(), (ui::Rect{10, 0, 75, 75}));
    EXPECT_EQ(cell->button().superview(), &cell->contentView());
    // The label starts at 80, exactly where the icon ends (5 + 75).
    EXPECT_EQ(cell->label().frame(), (ui::Rect{80, 15, 230, 45}));
    EXPECT_EQ(cell->label().textAlignment(), ui::TextAlignment::Left);
    EXPECT_EQ(cell->icon().frame(), (ui::Rect{5, 0, 75, 75}));
    auto icon = ui::Image::imageNamed("pic_bg.png");
    cell->listCellLayout(icon, "旅行");
    EXPECT_EQ(cell->icon().image(), icon);
    EXPECT_EQ(cell->label().text(), "旅行");
    drawn("list-row");

    // Thumbnails: the index rides on the button, the item is recorded under the index's text; an
    // index outside the items records nothing.
    fnd::Dictionary items;
    const fnd::Array pictures{"a.jpg", "b.jpg", "c.jpg"};
    std::vector<int32_t> tapped;
    // With three pictures, 2 is the last index inside the items and 7 lies outside. Both still get
    // a button that can be tapped; only the record differs.
    for (int32_t index : {2, 7}) {
        cell->layoutItems(items, index, icon, pictures, this, [&](CustomButtonView& b) { tapped.push_back(b.index); });
        // The newest button is the last one. Both have the same frame, so each is pressed before
        // the next is laid over it.
        auto& b = *cell->itemButtons().back();
        EXPECT_EQ(b.frame(), (ui::Rect{10, 0, 75, 75}));
        EXPECT_EQ(b.index, index);
        EXPECT_EQ(b.backgroundImageForState(ui::ControlStateHighlighted), icon);
        press(b);
    }
    EXPECT_EQ(items, (fnd::Dictionary{{"2", "c.jpg"}}));
    EXPECT_EQ(tapped, (std::vector<int32_t>{2, 7}));
}

}  // namespace
