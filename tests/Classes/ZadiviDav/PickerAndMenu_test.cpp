// The check-mark picker, the drop-down question menu and the warning dialog.
#include "UI/Label.h"
#include "UI/PickerView.h"
#include "UI/TableView.h"
#include "UI/TextField.h"
#include "VaultUITest.h"
#include "ZadiviDav/Controllers/DropMenuController.h"
#include "ZadiviDav/Views/Base/SBPickerViewController.h"
#include "ZadiviDav/Views/Base/SBPickViewCell.h"
#include "ZadiviDav/Views/Base/SBWarningView.h"

namespace {

// The container starts at the window's origin and measures 320 by 480, so a point in it has the
// same coordinates as the point handed to tap, and frames inside it can be compared with tapped
// points directly.
class PickerAndMenu : public VaultUITest {
protected:
    void SetUp() override {
        VaultUITest::SetUp();
        container = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 480));
        window->addSubview(container);
    }
    // The view holding the picker's field, which the picker slides up in.
    std::shared_ptr<ui::View> container;
};

// Counts the calls, so a test can tell a picker that is still closing (0) from one that has
// reported its closing exactly once (1).
struct PickerWatcher : SBPickerViewDelegate {
    int dismissed = 0;
    void dismissPickerView(SBPickerViewController&) override { ++dismissed; }
};

// The row marked with the check mark, as the picker shows it now (-1 for none).
int markedRow(SBPickerViewController& p) {
    // Reads column 0 only and stops at the first marked row, so a second mark further down would
    // go unnoticed. A row whose view is not an SBPickViewCell counts as unmarked.
    for (int row = 0; row < p.picker().numberOfRowsInComponent(0); ++row)
        if (auto* cell = dynamic_cast<SBPickViewCell*>(p.picker().viewForRow(row, 0)); cell && cell->lblFlag().text() == "√")
            return row;
    return -1;
}

TEST_F(PickerAndMenu, AChoiceWritesTheFieldAndMovesTheMarkATapOutsideTheBandChangesNothing) {
    auto field = std::make_shared<ui::TextField>(ui::Rect(20, 60, 280, 30));
    field->setText("Second?");
    container->addSubview(field);
    auto picker = std::make_shared<SBPickerViewController>();
    PickerWatcher watcher;
    picker->setDelegate(&watcher);
    picker->showPickerWithView(*field, *container, {{"First?", "Second?", "Third?"}});
    advance(0.3);
    // The picker rests on the container's bottom edge: 480 - 216 = 264.
    EXPECT_EQ(picker->picker().frame(), ui::Rect(0, 264, 320, 216));
    // The selection comes from the field's own text: "Second?" is entry 1 of the list passed in.
    EXPECT_EQ(picker->selected(), 1);
    EXPECT_EQ(markedRow(*picker), 1);

    // The wheel stands at its first row; the third shows two rows below the band.
    auto& wheel = picker->picker();
    ui::Point band = centreOf(wheel);
    // The band is the wheel's middle, at y = 264 + 108 = 372. With row 0 there, a tap two row
    // heights lower lands on row 0 + 2, "Third?".
    tap({band.x, band.y + 2 * SBPickerViewController::kRowHeight});
    EXPECT_EQ(field->text(), "Third?");
    EXPECT_EQ(picker->selected(), 2);
    EXPECT_EQ(markedRow(*picker), 2);

    // Below the last row there is nothing to choose.
    tap({band.x, band.y + 2 * SBPickerViewController::kRowHeight});
    // A text that is in no row makes a choice visible: had the next tap chosen anything, the field
    // would no longer read "typed".
    field->setText("typed");
    tap({band.x, band.y + 2.5 * SBPickerViewController::kRowHeight});
    EXPECT_EQ(field->text(), "typed");
    EXPECT_EQ(picker->selected(), 2);
    // The row already in the band is chosen by a tap on it.
    tap(band);
    // The earlier choice brought row 2 into the band, so this tap writes "Third?" over the typed
    // text.
    EXPECT_EQ(field->text(), "Third?");

    // Behind the picker, the dimmed rest closes it.
    tap({160, 100});
    // The delegate hears of the closing only when the slide out has ended, so the count is still 0
    // right after the tap.
    EXPECT_EQ(watcher.dismissed, 0);
    advance(0.3);
    EXPECT_EQ(watcher.dismissed, 1);
    EXPECT_EQ(picker->view()->superview(), nullptr);
}

TEST_F(PickerAndMenu, AFieldWhoseTextIsNotListedMarksNoRowAndExtraColumnsHaveNoRowViews) {
    // A label serves as the field here, where the test above uses a text field; the picker takes
    // either.
    auto field = std::make_shared<ui::Label>(ui::Rect(20, 60, 280, 30));
    field->setText("My own question");
    container->addSubview(field);
    auto picker = std::make_shared<SBPickerViewController>();
    picker->showPickerWithView(*field, *container, {{"First?", "Second?"}, {"x", "y"}});
    EXPECT_EQ(picker->selected(), -1);
    EXPECT_EQ(markedRow(*picker), -1);
    EXPECT_EQ(picker->picker().numberOfComponents(), 2);
    EXPECT_EQ(dynamic_cast<SBPickViewCell*>(picker->picker().viewForRow(0, 1)), nullptr);
}

// Keeps the reports in order, so one comparison at the end covers several closings.
struct MenuHost : ui::ViewController, DropMenuHost {
    std::vector<bool> reports;
    void dismissMenuWithSelected(bool selected) override { reports.push_back(selected); }
};

TEST_F(PickerAndMenu, TheDropMenuReportsWhetherARowWasSelectedAsItClosed) {
    auto host = std::make_shared<MenuHost>();
    ui::setRootViewController(*window, host);
    auto field = std::make_shared<ui::TextField>(ui::Rect(20, 80, 280, 30));
    host->view()->addSubview(field);
    auto menu = std::make_shared<DropMenuController>();
    // The rows at index 1 and 2 are used below, so the menu needs at least three.
    ASSERT_GE(menu->arrayItems().size(), 3u);
    const ui::Rect list(20, 150, 280, 200);

    menu->dismissMenu();  // nothing shown: nothing happens
    EXPECT_TRUE(host->reports.empty());

    struct Case {
        std::string text;
        bool listed;
    } cases[] = {{menu->arrayItems()[1], true}, {"my own question", false}};
    // Both rounds close the menu by its background without touching a row. The report therefore
    // follows from the field's text: true when it is one of the menu's items, false for a question
    // of the user's own.
    for (auto& c : cases) {
        field->setText(c.text);
        host->view()->addSubview(field);
        menu->showMenuWithView(*field, *host, list, false);
        EXPECT_EQ(menu->tableMenu().frame(), list) << c.text;  // at its full height at once
        // The field moves to sit right on top of the list: 150 - 30 = 120, with its x and size
        // kept.
        EXPECT_EQ(field->frame(), ui::Rect(20, 120, 280, 30)) << c.text;
        // While open, the menu holds the field in its own view, which is why the field is added to
        // the host's view before each opening.
        EXPECT_EQ(field->superview(), menu->view().get());
        // The list ends at y = 150 + 200 = 350, so a tap at 420 misses it.
        tap({160, 420});  // the dimmed background
        EXPECT_EQ(field->frame(), ui::Rect(20, 80, 280, 30));
        EXPECT_EQ(menu->view()->superview(), nullptr);
    }
    EXPECT_EQ(host->reports, (std::vector<bool>{true, false}));

    // A chosen row goes into the field.
    host->view()->addSubview(field);
    menu->showMenuWithView(*field, *host, list, true);
    // This opening is animated, unlike those above, so the list needs time to unfold before its
    // third row can be tapped.
    advance(0.2);
    // Two and a half row heights down is the middle of row 2, and x = 140 is half the list's
    // width. The null view converts the point to window coordinates, which tap expects.
    tap(menu->tableMenu().convertPointToView({140, 2.5 * DropMenuController::kRowHeight}, nullptr));
    EXPECT_EQ(field->text(), menu->arrayItems()[2]);
    EXPECT_EQ(host->reports.back(), true);
}

struct DialogWatcher : SBWarningViewDelegate {
    std::vector<int> buttons;
    void alertViewClickedButtonAtIndex(SBWarningView&, int index) override { buttons.push_back(index); }
};

TEST_F(PickerAndMenu, TheWarningDialogClosesOnlyByItsButton) {
    DialogWatcher watcher;
    auto dialog = std::make_shared<SBWarningView>("unused", "Please remember your password", &watcher, "I know it");
    dialog->showInView(*window);
    EXPECT_EQ(dialog->imgvAlertBg()->frame(), ui::Rect(22, 122, 275, 216));
    EXPECT_EQ(dialog->button()->frame(), ui::Rect(63, 165, 149, 38));
    // The box begins at y = 122, so this point lies above it, and the dialog must stay up.
    tap({160, 60});  // the dimmed rest
    EXPECT_EQ(dialog->superview(), window.get());
    press(*dialog->button());
    // The single button reports index 0, and the one entry shows that the tap outside reported
    // nothing.
    EXPECT_EQ(watcher.buttons, std::vector<int>{0});
    EXPECT_EQ(dialog->superview(), nullptr);

    // An empty button title gives a dialog without a button. The tap at (160, 240) falls inside
    // the box's area and still does not close it.
    auto silent = std::make_shared<SBWarningView>("", "No way out", &watcher, "");
    silent->showInView(*window);
    EXPECT_EQ(silent->button(), nullptr);
    tap({160, 240});
    EXPECT_EQ(silent->superview(), window.get());
}

}  // namespace
