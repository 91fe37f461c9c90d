// The two small views' geometry rules.
#include <gtest/gtest.h>

#include "AppShell/BindTipView.h"
#include "AppShell/LinkButton.h"
#include "UI/Label.h"

TEST(SmallViews, LinkButtonFitsItsTitleBetweenTheMargins) {
    LinkButton b({10, 20, 200, 40}, 8);
    // The title is the width less both margins, 200 - 2 * 8 = 184, and its bottom edge at 12 + 15
    // = 27 is where the one-point line begins.
    EXPECT_EQ(b.lblTitle().frame(), (ui::Rect{8, 12, 184, 15}));
    EXPECT_EQ(b.line().frame(), (ui::Rect{8, 27, 184, 1}));
    b.lblTitle().setText("Privacy policy");
    b.sizeToFit();
    // The measured width depends on the font, so it is read back and the frame and line are
    // checked relative to it.
    double w = b.lblTitle().frame().size.width;
    EXPECT_GT(w, 0);
    EXPECT_EQ(b.frame(), (ui::Rect{10, 20, w + 16, 40}));
    EXPECT_EQ(b.line().frame().size.width, w);
}

TEST(SmallViews, BindTipViewGrowsWithItsText) {
    BindTipView tip({0, 100, 320, 35});
    tip.lblContent().setText("One line\nTwo lines\nThree lines");
    tip.sizeToFit();
    EXPECT_EQ(tip.frame().origin.y, 100);
    EXPECT_EQ(tip.frame().size.width, 320);
    EXPECT_EQ(tip.frame().size.height, tip.lblContent().frame().size.height + 19);
    EXPECT_GT(tip.frame().size.height, 35);
}
