// The keeper's wheel picker of categories: its rows from the icon table or from texts, sliding up
// and away, and what it tells its delegate.
#include "Foundation/Sandbox.h"
#include "PasswordKeeper/IconData.h"
#include "PasswordKeeper/Views/KeeperLook.h"
#include "PasswordKeeper/Views/PickView.h"
#include "Platform/UI/UITest.h"
#include "UI/Driver.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

namespace {

// Checks the category picker both as a data source, by asking it for row views directly, and as a
// sliding view inside a window. The fixture hands each picker a recording delegate, so a test can
// compare the order of reports with what the user did. Frames are compared in the coordinates of
// each view's parent: the wheel and the bar move inside the picker while the picker itself moves
// in the window.
struct PickRecorder : PickViewDelegate {
    // One entry per report in order of arrival: L or R for the callback, then the row. The value
    // is expected to be null, so the row alone carries the choice.
    std::vector<std::pair<char, int>> calls;
    void btnLeftIsClickedWithSelectedValue(const fnd::Value& v, int row) override {
        EXPECT_TRUE(v.isNull());
        calls.push_back({'L', row});
    }
    void btnRightIsClickedWithSelectedValue(const fnd::Value& v, int row) override {
        EXPECT_TRUE(v.isNull());
        calls.push_back({'R', row});
    }
};

class WheelPicker : public UITest {
protected:
    std::shared_ptr<PickView> picker(const fnd::Array& rows) {
        auto p = std::make_shared<PickView>(rows, nullptr);
        p->delegate = &recorder;
        return p;
    }
    // Null means either that the picker gave no view or that the view is not a PickViewCell.
    std::shared_ptr<PickViewCell> row(PickView& p, int r, int component = 0) {
        return std::dynamic_pointer_cast<PickViewCell>(p.viewForRow(p.pickerv(), r, component, nullptr));
    }
    PickRecorder recorder;
    ui::Driver driver;
};

TEST_F(WheelPicker, IconRowsShowTheIconTablesPictureAndNameAndTextRowsTheirText) {
    const fnd::Array icons = IconData::sharedIconData().getIconData();
    ASSERT_GE(icons.size(), 3u);
    auto p = picker(icons);
    EXPECT_EQ(p->frame(), (ui::Rect{0, 64, 320, 480}));
    // The wheel starts at y 480, just below the picker's own height of 480, so it waits out of
    // sight.
    EXPECT_EQ(p->pickerv().frame(), (ui::Rect{0, 480, 320, 216}));
    EXPECT_EQ(p->pickerv().tag(), 2000);
    EXPECT_TRUE(p->pickerv().showsSelectionIndicator);
    EXPECT_EQ(p->pickerv().numberOfRowsInComponent(0), int(icons.size()));
    EXPECT_EQ(p->pickerv().rowSizeForComponent(0).height, 48);

    const struct {
        int type;
        fnd::Array rows;
        const char* text;
        ui::Rect labelFrame;
        bool picture;
    } cases[] = {
        {PickView::Icons, icons, "邮箱", {88, 0, 200, 48}, true},
        {PickView::Texts, {"甲", "乙"}, "乙", {110, 0, 190, 48}, false},
    };
    // One picker is switched between both kinds of row, so cells must follow the current type and
    // list. Row 1 is the second entry in either.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        p->pickType = c.type;
        p->setInfos(c.rows);
        auto cell = row(*p, 1);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->frame().size, (ui::Size{280, 48}));
        EXPECT_EQ(cell->lblContent().text(), c.text);
        EXPECT_EQ(cell->lblContent().frame(), c.labelFrame);
        EXPECT_EQ(cell->lblContent().textColor(), ui::Color::black());
        EXPECT_EQ(cell->lblContent().font(), keeper::heiti(25));
        EXPECT_TRUE(cell->lblContent().adjustsFontSizeToFitWidth());
        EXPECT_EQ(cell->lblContent().minimumFontSize(), 5);
        // The picture keeps its place in text rows too; only its image is missing.
        EXPECT_EQ(cell->imgView().frame(), (ui::Rect{20, 5, 38, 38}));
        EXPECT_EQ(bool(cell->imgView().image()), c.picture);
    }
    // No row view for another component, another type, or a row past the list.
    EXPECT_FALSE(row(*p, 0, 1));
    // The list now holds the two texts of the last case, so row 2 is the first one past its end.
    EXPECT_FALSE(row(*p, 2));
    p->pickType = 2;
    EXPECT_FALSE(row(*p, 0));
}

TEST_F(WheelPicker, ItSlidesUpOverItsOwnerAndAwayAgain) {
    auto p = picker(IconData::sharedIconData().getIconData());
    // The owner's bar that rides along, when it has one.
    auto bar = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 50});
    // The picker recognises the bar by this tag.
    bar->setTag(PickView::kBarTag);
    p->addSubview(bar);
    // Without a superview it takes the phone's first screen sizes.
    p->showPickView();
    EXPECT_EQ(p->frame(), (ui::Rect{0, 44, 320, 416}));
    p->HidePickView();
    EXPECT_EQ(p->frame(), (ui::Rect{0, 460, 320, 416}));

    window->setBackgroundColor(ui::Color::whiteColor());
    window->addSubview(p);
    p->setSelectedRow(1, 0, false);
    p->showPickView();
    // The window is 480 high, so 480 - 44 leaves 436; the wheel then sits at 436 - 216 = 220.
    EXPECT_EQ(p->frame(), (ui::Rect{0, 44, 320, 436}));
    EXPECT_EQ(p->pickerv().frame(), (ui::Rect{0, 220, 320, 216}));
    EXPECT_EQ(bar->frame(), (ui::Rect{0, 194, 320, 50}));
    // The frames above already hold their final values; the wait lets the slide finish before the
    // screen is read.
    driver.wait(1);
    EXPECT_TRUE(driver.expect("邮箱"));
    EXPECT_TRUE(driver.shot(fnd::Sandbox::tmp() + "/wheel.png"));
    EXPECT_TRUE(driver.checkScreen()) << driver.lastError();

    // Turning the wheel tells the delegate; a tap on the cover closes it and says so.
    p->pickerv().userSelectRow(2, 0);
    EXPECT_EQ(p->intRow, 2);
    // Window point y 100 lies on the cover: the bar starts at 44 + 194 = 238 and the wheel at 44 +
    // 220 = 264.
    tap({160, 100});
    driver.wait(1);
    EXPECT_TRUE(p->isHidden());
    EXPECT_EQ(p->frame(), (ui::Rect{0, 480, 320, 436}));
    EXPECT_EQ(p->pickerv().frame(), (ui::Rect{0, 436, 320, 216}));
    EXPECT_EQ(bar->frame(), (ui::Rect{0, 430, 320, 50}));
    // Turning the wheel reports as R and closing by the cover as L, both with row 2. Selecting row
    // 1 from code reported nothing.
    EXPECT_EQ(recorder.calls, (std::vector<std::pair<char, int>>{{'R', 2}, {'L', 2}}));
}

}  // namespace
