// The vault's bars and progress panel: the title beside the logo, bars that hide and come back,
// set-ups that reuse their buttons, and the panel's text pushing its button down.
#include "UI/ActivityIndicatorView.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/TableView.h"
#include "UI/Text.h"
#include "VaultUITest.h"
#include "ZadiviDav/Views/Base/BaseListView.h"
#include "TrelvaneWorks/UpdateIndicator.h"
#include "ZadiviDav/Views/Base/ZadiviDavTopBarBaseView.h"
#include "ZadiviDav/Views/Entry/SBRegisterView.h"

#include <algorithm>

namespace {

class Bars : public VaultUITest {};

TEST_F(Bars, TheTitleSitsBesideTheLogoCentredWithItAndALongOneIsCut) {
    ZadiviDavTopBarBaseView v(ui::Rect(0, 0, 320, 460));
    const double logo = v.imgvLogo().frame().width();
    ASSERT_EQ(logo, 21);
    struct Case {
        const char* title;
        bool cut;
    } cases[] = {{"Notes", false}, {"A title far too long to sit in the bar beside the logo", true}};
    for (auto& c : cases) {
        v.setUpTitle(c.title, ui::Font::boldSystemFontOfSize(19), ui::Color::whiteColor());
        const ui::Rect l = v.imgvLogo().frame(), t = v.lblTitle()->frame();
        // The width the title would take uncut, measured in the full 320 points, as the yardstick
        // for the short case.
        const double natural = v.lblTitle()->sizeThatFits({320, 44}).width;
        EXPECT_EQ(t.x(), l.maxX() + 2) << c.title;
        EXPECT_DOUBLE_EQ(l.x(), 320 - (t.maxX())) << c.title;  // the group is centred
        // A cut title is 320 - 110 - 21 = 189 points wide; a shorter one keeps its own width, so
        // the centred group narrows with it.
        EXPECT_DOUBLE_EQ(t.width(), c.cut ? 320 - 110 - logo : natural) << c.title;
    }
    // front() is the first subview, the one drawn first and so under its siblings.
    EXPECT_EQ(v.imgvTopbar().subviews().front().get(), v.lblTitle());  // behind the bar's other content
}

TEST_F(Bars, BarsHideAndComeBackAndSetUpsReuseTheirButtons) {
    auto v = std::make_shared<ZadiviDavTopBarBaseView>(ui::Rect(0, 0, 320, 460));
    window->addSubview(v);
    int first = 0, second = 0;
    // The second set-up keeps the button and adds its target beside the first, so a single press
    // runs both and each counter reaches 1.
    v->setUpReturnButtonWithTarget(this, [&] { ++first; }, ui::ControlEventTouchUpInside);
    ui::Button* back = v->btnRet();
    v->setUpReturnButtonWithTarget(this, [&] { ++second; }, ui::ControlEventTouchUpInside);
    EXPECT_EQ(v->btnRet(), back);
    press(*back);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);

    v->hideTopbarWithAnimation(true);
    // The height goes to 0 while origin and width stay, and the frame holds its final value as
    // soon as the animated call returns.
    EXPECT_EQ(v->imgvTopbar().frame(), ui::Rect(0, 0, 320, 0));
    EXPECT_EQ(back->frame(), ui::Rect(5, 7, 50, 29));  // clipped away, not moved
    v->showTopbarWithAnimation(false);
    EXPECT_EQ(v->imgvTopbar().frame(), ui::Rect(0, 0, 320, 44));

    v->hideBtmbarWithAnimation(false);
    // The bottom bar hides by moving down to y = 460, the view's height; unlike the top bar it
    // keeps its own height of 49.
    EXPECT_EQ(v->imgvBtm().frame(), ui::Rect(0, 460, 320, 49));
    // The view grows while the bar is hidden, so showing it must work from the current height: 548
    // - 49 = 499. A position remembered from before would give 460 - 49 = 411.
    v->setFrame(ui::Rect(0, 0, 320, 548));
    v->showBtmbarWithAnimation(true);
    EXPECT_EQ(v->imgvBtm().frame(), ui::Rect(0, 499, 320, 49));
}

TEST_F(Bars, TheListSitsBetweenTheBarsAndEveryEditSetUpMakesANewButton) {
    BaseListView v(ui::Rect(0, 0, 320, 460));
    // The table gets what the bars leave: 460 - 44 - 49 = 367 points, starting right under the top
    // bar.
    EXPECT_EQ(v.tableView().frame(), ui::Rect(0, 44, 320, 367));
    v.setUpEditBtnWithTarget(this, [] {}, ui::ControlEventTouchUpInside);
    ui::Button* first = v.btnEdit();
    v.setUpEditBtnWithTarget(this, [] {}, ui::ControlEventTouchUpInside);
    EXPECT_NE(v.btnEdit(), first);
    EXPECT_EQ(v.btnEdit()->frame(), ui::Rect(255, 7, 57, 30));
    EXPECT_EQ(v.btnEdit()->currentTitle(), "编辑");
}

TEST_F(Bars, APanelTextOfThreeLinesPutsCancel15PointsBelowIt) {
    UpdateIndicator panel(ui::Rect(0, 0, 320, 460));
    // Centred in the view: (320 - 180) / 2 = 70 and (460 - 158) / 2 = 151.
    EXPECT_EQ(panel.panel().frame(), ui::Rect(70, 151, 180, 158));
    const ui::Rect spinner = panel.activityIndicator().frame();
    // The spinner's frame is in the panel's coordinates, so 90 is the middle of the 180-point
    // width.
    EXPECT_EQ(spinner.midX(), 90);
    EXPECT_EQ(spinner.midY(), 25);

    const ui::Font font = panel.lblIndicator().font();
    // One line's height in the label's own font serves as the unit, which keeps the test free of
    // fixed font metrics.
    const double line = ui::sizeWithFont("Importing", font, ui::Size{138, 1000}, ui::LineBreakMode::WordWrap).height;
    panel.setIndicator("Importing photos\nplease wait\n3 of 20");
    const ui::Rect text = panel.lblIndicator().frame();
    EXPECT_GT(text.height(), 2 * line);  // three lines
    EXPECT_EQ(panel.btnCancel().frame(), ui::Rect(10, text.maxY() + 15, 160, 34));
    EXPECT_EQ(panel.panel().frame().height(), 158);

    // Without text the label shrinks to height 0 but keeps its y, so the button rises to 15 points
    // below that y. The copy in text still holds the three-line frame.
    panel.setIndicator("");
    EXPECT_EQ(panel.lblIndicator().frame().height(), 0);
    EXPECT_EQ(panel.btnCancel().frame().y(), text.y() + 15);
}

}  // namespace

namespace {

// The door's bottom half overlaps the top half by 80 points and carries the dial over the seam:
// the top half lies behind it, so that no part of the dial is under the top half.
TEST_F(Bars, TheDialIsWhollyInFrontOfTheTopHalfOfTheDoor) {
    SBRegisterView v(ui::Rect(0, 0, 320, 460));
    const auto& order = v.subviews();
    auto index = [&](const ui::View& child) {
        // The position among the subviews, which run from back to front: a lower index is drawn
        // further behind.
        return std::find_if(order.begin(), order.end(), [&](auto& s) { return s.get() == &child; }) - order.begin();
    };
    EXPECT_LT(index(v.imgvTop()), index(v.imgvBtm()));
    // The dial's own frame is relative to the bottom half, so it is converted to the view's
    // coordinates before it is compared with the top half's frame.
    const ui::Rect dial = v.imgvSafeDial().convertRectToView(v.imgvSafeDial().bounds(), &v);
    EXPECT_TRUE(dial.intersects(v.imgvTop().frame()));  // the seam runs through it
    EXPECT_EQ(v.imgvSafeDial().superview(), &v.imgvBtm());
}

}  // namespace
