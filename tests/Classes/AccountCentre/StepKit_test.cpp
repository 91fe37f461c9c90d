// The step-form kit: row pictures by place, the row of step titles, the length limit, the
// retrieve-code button's row, the secure field's menu, the done page's stacking, the check box.
#include "AccountCentre/CheckBoxButton.h"
#include "AccountCentre/UCAlertView.h"
#include "AccountCentre/UCStepDoneViewController.h"
#include "AccountCentre/UCStepProgressView.h"
#include "AccountScreens.h"
#include "UI/ImageView.h"

namespace accounttest {
namespace {

// A form of the kit with the rows, steps and text a test gives; the code row carries the button.
class Form : public UCStepViewController {
public:
    // Read through the overrides below, so a test sets them before it pushes the form.
    std::vector<std::string> rows, steps;
    std::string indicator;
    // Left empty, the cells stay as the base class builds them; set, each cell goes through the
    // code button's set-up.
    std::optional<ui::IndexPath> codeRow;
    int codeTaps = 0;

    std::vector<std::string> arrayTxtfIndicators() const override { return rows; }
    std::vector<std::string> titlesOfUCStepProgressView(UCStepProgressView&) override { return steps; }
    std::string stepIndicator() const override { return indicator; }
    // The base builds the cell and this override adds the button step. The cast is unchecked: it
    // holds only as long as the base returns a UCStepViewCell.
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) override {
        auto cell = std::static_pointer_cast<UCStepViewCell>(UCStepViewController::cellForRowAtIndexPath(table, ip));
        // Called for every row, not just the button's: the kit compares the button's row with the
        // row being built and decides itself whether the cell carries the button. The block keeps
        // a bare this, so the form has to outlive a tap.
        if (codeRow) setUpRetrieveSmsCodeBtnWithIndexPath(*codeRow, [this] { ++codeTaps; }, ip, *cell);
        return cell;
    }
};

// A data source of step titles alone.
struct Steps : UCStepProgressViewDataSource {
    // The progress view is handed a plain pointer to this source, so each test declares the source
    // before the view and it is destroyed after it.
    std::vector<std::string> titles;
    std::vector<std::string> titlesOfUCStepProgressView(UCStepProgressView&) override { return titles; }
    ui::Font fontOfTitleInUCStepProgressView(UCStepProgressView&) override { return ui::Font::boldSystemFontOfSize(12); }
    // How far an arrow reaches under the next. With two steps in 320 points each has 160, so the
    // first is 160 + 19 = 179 wide while the second still starts at 160.
    double overlapWidthOfUCStepProgressView(UCStepProgressView&) override { return 19; }
};

class StepKit : public AccountScreens {
protected:
    // Handed back unpushed, so that a test can still change the steps, the indicator or the code
    // row. Two step titles are the default, which gives the form its row of steps.
    std::shared_ptr<Form> form(std::vector<std::string> rows) {
        auto f = std::make_shared<Form>();
        f->rows = std::move(rows);
        f->steps = {"一", "二"};
        return f;
    }
    // A row without a picture reads as an empty name, so the comparison fails with a message
    // instead of dereferencing null. The row itself must exist.
    static std::string picture(UCStepViewController& f, int row) {
        auto image = UCListViewController::cellAt(f.stepView().tv(), {0, row})->imgvBg().image();
        return image ? image->name() : "";
    }
};

// One row alone is both first and last and has a picture of its own; with three, the first, middle
// and last each get a different one.
TEST_F(StepKit, RowPicturesFollowTheRowsPlace) {
    auto one = push(form({"A"}));
    EXPECT_EQ(picture(*one, 0), "table_full.png");
    auto three = push(form({"A", "B", "C"}));
    EXPECT_EQ(picture(*three, 0), "table_top.png");
    EXPECT_EQ(picture(*three, 1), "table_m.png");
    EXPECT_EQ(picture(*three, 2), "table_down.png");
    // Three rows of 46 and 10 more: 148.
    EXPECT_EQ(three->stepView().tv().frame().height(), 3 * 46 + 10);
}

TEST_F(StepKit, StepArrowsReachUnderTheNextAndThreeStepsTakeTheirFixedPlaces) {
    const struct {
        std::vector<std::string> titles;
        std::vector<ui::Rect> arrows;
    } cases[] = {
        {{"一", "二"}, {ui::Rect(0, 0, 179, 30), ui::Rect(160, 0, 160, 30)}},
        {{"一", "二", "三"}, {ui::Rect(0, 0, 125, 30), ui::Rect(106, 0, 127, 30), ui::Rect(214, 0, 106, 30)}},
        {{"一"}, {ui::Rect(0, 0, 320, 30)}},
    };
    // Three steps do not come from an even division: the arrows end at 125, 233 and 320, and each
    // later one starts 19 before the end of the one before it, at 106 and 214. A lone step fills
    // the whole width.
    for (const auto& c : cases) {
        Steps source;
        source.titles = c.titles;
        UCStepProgressView view(ui::Rect(0, 0, 320, 30), &source);
        // Fatal on purpose: the loops below index the view's steps by the expected count.
        ASSERT_EQ(view.numberOfSteps(), c.arrows.size());
        for (std::size_t i = 0; i < c.arrows.size(); ++i) {
            EXPECT_EQ(view.stepView(i).frame(), c.arrows[i]) << c.titles.size() << " steps, arrow " << i;
            EXPECT_EQ(view.stepLabel(i).text(), c.titles[i]);
        }
        // Each arrow lies over the next one's start: the first step is drawn last.
        for (std::size_t i = 0; i < c.arrows.size(); ++i)
            EXPECT_EQ(view.subviews()[c.arrows.size() - 1 - i].get(), &view.stepView(i));
    }
}

TEST_F(StepKit, SetStepMovesTheHighlightAndIgnoresAStepOutOfRange) {
    Steps source;
    source.titles = {"一", "二", "三"};
    UCStepProgressView view(ui::Rect(0, 0, 320, 30), &source);
    // Names the picture of arrow i; it dereferences the image, so each arrow must have one.
    auto shows = [&](std::size_t i) { return view.stepView(i).image()->name(); };
    // The first step is highlighted from the start, without any call of setStep.
    EXPECT_EQ(shows(0), "jiantou_left_selected.png");
    // The last arrow has the right-hand pair of pictures, the ones before it the left-hand pair,
    // so a picture's name tells both place and state.
    EXPECT_EQ(shows(2), "jiantou_right_unselected.png");
    view.setStep(2);
    // Three steps are numbered 0 to 2, so 5 is out of range: it must neither clear the highlight
    // nor move it to the nearest valid step, and step 2 set just before stays.
    view.setStep(5);
    EXPECT_EQ(view.step(), 2u);
    EXPECT_EQ(shows(0), "jiantou_left_unselected.png");
    EXPECT_EQ(shows(1), "jiantou_left_unselected.png");
    EXPECT_EQ(shows(2), "jiantou_right_selected.png");
    // The title's colour moves together with the picture.
    EXPECT_EQ(view.stepLabel(2).textColor(), uclook::kStepTitleCurrent);
    EXPECT_EQ(view.stepLabel(0).textColor(), uclook::kStepTitle);
}

TEST_F(StepKit, WithoutStepTitlesTheRowOfStepsTakesNoRoom) {
    auto f = form({"A"});
    // Replaces the two default titles before the form is pushed; an empty list is what makes the
    // row of steps vanish.
    f->steps.clear();
    f->indicator = "说明";
    push(f);
    // An empty frame rather than a hidden view, so what comes below moves up and the indicator
    // text starts 12 from the top.
    EXPECT_EQ(f->progressView().frame(), ui::Rect());
    EXPECT_EQ(f->stepView().lblIndicator().frame().minY(), 12);
}

TEST_F(StepKit, TheLengthLimitCountsUtf16UnitsAndZeroIsNone) {
    auto f = push(form({"A", "B"}));
    UCTextField& limited = field(*f, {0, 0});
    limited.setMaxLen(11);
    // Twelve digits against a limit of 11: the first eleven stay and the last one is dropped.
    fill(*f, {0, 0}, "138000000001");
    EXPECT_EQ(limited.text(), "13800000000") << "a twelfth character cannot be typed";
    // The limit applies to the length after the edit, not to what is typed: 11 - 11 + 11 = 11
    // passes, while the next check gives 11 - 1 + 2 = 12 and is refused.
    EXPECT_EQ(f->textFieldShouldChangeCharactersInRange(limited, {0, 11}, "13900000000"), true) << "a replacement keeping 11";
    EXPECT_EQ(f->textFieldShouldChangeCharactersInRange(limited, {10, 1}, "12"), false);
    limited.setText("中文😀");  // 2 + 2 units
    limited.setMaxLen(5);
    // Four units and one more make exactly 5, which is still allowed.
    EXPECT_EQ(f->textFieldShouldChangeCharactersInRange(limited, {4, 0}, "a"), true);
    // The emoji takes two UTF-16 units, so 4 + 2 = 6 is over the limit. Counted in code points it
    // would be 3 + 1 = 4 and pass; counted in UTF-8 bytes even the "a" above would be refused.
    EXPECT_EQ(f->textFieldShouldChangeCharactersInRange(limited, {4, 0}, "😀"), false);

    // No limit was set on the second row's field, so all 40 digits stay.
    fill(*f, {0, 1}, std::string(40, '7'));
    EXPECT_EQ(field(*f, {0, 1}).text().size(), 40u);
}

TEST_F(StepKit, TheRetrieveCodeButtonSitsOnlyInItsRowAndNarrowsThatField) {
    auto f = form({"A", "B"});
    f->codeRow = ui::IndexPath{0, 1};
    push(f);
    // Looks the button up by its tag in the row's content view; null when the row has none.
    auto button = [&](int row) {
        return UCListViewController::cellAt(f->stepView().tv(), {0, row})->contentView().viewWithTag(UCStepViewController::kSmsCodeButtonTag);
    };
    EXPECT_FALSE(button(0));
    ASSERT_TRUE(button(1));
    EXPECT_EQ(button(1)->frame(), ui::Rect(217, 8, 68, 30));
    // The field beside the button gives up 58 of its 180 points; the other row's keeps its full
    // width.
    EXPECT_EQ(field(*f, {0, 1}).frame().width(), 122);
    EXPECT_EQ(field(*f, {0, 0}).frame().width(), 180);
    // The tap runs the block that the form's cellForRowAtIndexPath passed in, which counts it.
    ASSERT_TRUE(driver.tap(*button(1)));
    EXPECT_EQ(f->codeTaps, 1);

    // The same cell set up for another row loses its button and gets its full field back.
    UCStepViewCell& cell = *UCListViewController::cellAt(f->stepView().tv(), {0, 1});
    // The first path is the button's row and the third argument the cell's own. They differ here,
    // so the set-up has to undo what it did when both were row 1; otherwise a cell used again
    // would keep a stray button and a narrow field.
    f->setUpRetrieveSmsCodeBtnWithIndexPath({0, 0}, [] {}, {0, 1}, cell);
    EXPECT_FALSE(cell.contentView().viewWithTag(UCStepViewController::kSmsCodeButtonTag));
    EXPECT_EQ(cell.textField().frame().width(), 180);
}

TEST_F(StepKit, ASecureFieldOffersNoEditMenuAndGetsItBackWhenShownAgain) {
    auto f = push(form({"A"}));
    UCTextField& text = field(*f, {0, 0});
    ASSERT_TRUE(driver.tap(text));
    // Typed while the field is still open, so there is text that copy, cut and select could act
    // on.
    ASSERT_TRUE(driver.type("abc"));
    text.setSecureTextEntry(true);
    EXPECT_FALSE(text.showMenu());
    for (const char* action : {"paste:", "copy:", "cut:", "select:", "selectAll:"}) EXPECT_FALSE(text.canPerformAction(action)) << action;
    // The refused paste must leave the text alone as well: the final "abcx" would read "abcxx" had
    // this one gone in.
    EXPECT_FALSE(text.paste("x"));
    text.setSecureTextEntry(false);
    EXPECT_TRUE(text.canPerformAction("paste:"));
    EXPECT_TRUE(text.paste("x"));
    EXPECT_EQ(text.text(), "abcx");
}

TEST_F(StepKit, TheKeyboardShortensTheFormAndAFieldBelowStaysInView) {
    auto f = form({"A", "B", "C", "D", "E", "F"});
    push(f);
    // Taken before the tap, since the keyboard that the tap brings up changes the heights.
    const double full = f->view()->bounds().height();
    ASSERT_TRUE(driver.tap(field(*f, {0, 5})));
    EXPECT_EQ(f->scrollView().frame().height(), full - 216);
    // The row is scrolled into the room above the keyboard.
    const ui::Rect row = UCListViewController::cellAt(f->stepView().tv(), {0, 5})->convertRectToView(
        UCListViewController::cellAt(f->stepView().tv(), {0, 5})->bounds(), &f->scrollView());
    // The row is measured in the scroll view's own coordinates, where the visible part runs from
    // the content offset down by the height of the bounds. Both edges have to lie inside it.
    EXPECT_GE(row.minY(), f->scrollView().contentOffset().y);
    EXPECT_LE(row.maxY(), f->scrollView().contentOffset().y + f->scrollView().bounds().height());
    f->view()->endEditing(true);
    // The full height is checked only after a wait, once the keyboard has had time to go.
    driver.wait(1);
    EXPECT_EQ(f->scrollView().frame().height(), full);
}

// A done page with texts of the test's.
class Done : public UCStepDoneViewController {
public:
    // The one text that varies between the pages, so any difference in their layout comes from the
    // statement.
    std::string statement;
    std::string doneTitle() const override { return "完成"; }
    std::string doneStatement() const override { return statement; }
    std::string statementContent() const override { return "内容"; }
};

TEST_F(StepKit, TheDonePageStacksItsTextsByTheirHeights) {
    auto oneLine = std::make_shared<Done>();
    oneLine->statement = "一行";
    push(oneLine);
    auto twoLines = std::make_shared<Done>();
    // Two long runs of letters with one space between them, where the line can break.
    twoLines->statement = std::string(40, 'w') + " " + std::string(40, 'w');
    push(twoLines);
    const double statementGrew = twoLines->statementLabel().frame().height() - oneLine->statementLabel().frame().height();
    EXPECT_GT(statementGrew, 10);
    // The content moves down by exactly what the statement grew, so the gap between the two does
    // not depend on the number of lines.
    EXPECT_EQ(twoLines->contentLabel().frame().minY() - oneLine->contentLabel().frame().minY(), statementGrew);
    EXPECT_EQ(twoLines->statementLabel().frame().minY(), twoLines->titleLabel().frame().maxY() + 22);
    EXPECT_EQ(twoLines->confirmButton().frame().minY(), twoLines->contentLabel().frame().maxY() + 15);
    // Its back button ends the flow.
    twoLines->setRetVc(root);
    ASSERT_TRUE(driver.tap(UCText("  Back")));
    driver.wait(1);
    // The page goes back to the controller given to setRetVc, here the root, and not to the
    // one-line page pushed before it.
    EXPECT_EQ(nav->topViewController(), root.get());
}

TEST(CheckBox, ShowsNoPictureUntilSetAndNeverTogglesItself) {
    auto made = std::make_shared<CheckBoxButton>(ui::Rect(0, 0, 93, 30));
    CheckBoxButton& box = *made;
    EXPECT_FALSE(box.imgvCheckBox().image());
    EXPECT_EQ(box.imgvCheckBox().frame(), ui::Rect(0, 2, 25, 25));
    // A touch on the box changes nothing by itself; whoever owns it handles the touch and calls
    // setCheck.
    box.sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_FALSE(box.isChecked());
    box.setCheck(true);
    EXPECT_EQ(box.imgvCheckBox().image()->name(), "checkbox_click.png");
    // Unchecked after a call of setCheck differs from never set: both read as not checked, but
    // only the first shows a picture.
    box.setCheck(false);
    EXPECT_EQ(box.imgvCheckBox().image()->name(), "checkbox_normal.png");
}

TEST(UCAlert, HoldsAFieldUnderItsTitleAndHidesTheMessage) {
    UCAlertView alert("名称", "不显示", nullptr, "取消", {"确定"});
    // The message passed in is dropped and two line breaks stand in its place.
    EXPECT_EQ(alert.message(), "\n\n");
    EXPECT_EQ(alert.txtField().frame(), ui::Rect(16, 58, 252, 25));
    // The cancel title comes first, then the others in the order given.
    EXPECT_EQ(popups::buttonsOf(alert), (std::vector<std::string>{"取消", "确定"}));
}

}  // namespace
}  // namespace accounttest
