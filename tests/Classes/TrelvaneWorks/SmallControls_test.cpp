/*
 * Drives the small kit controls one at a time: the page control, the sliding banners, the covered
 * image view, the app button and the figure label. Most checks compare exact frames after a setter
 * or a layout pass, while touches go either straight to a control or through the window's hit
 * testing. Banners also need the virtual clock, because their slides and their removal take time.
 * The last test compares two drawings of the screen pixel by pixel.
 */
#include <gmock/gmock.h>

#include "Foundation/NotificationCenter.h"
#include "KitTest.h"
#include "TrelvaneWorks/AppButton.h"
#include "TrelvaneWorks/CustomImageView.h"
#include "TrelvaneWorks/CustomLabel.h"
#include "TrelvaneWorks/CustomPageControl.h"
#include "TrelvaneWorks/NotificationView.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/Label.h"
#include "UI/Renderer.h"
#include "UI/Layer.h"
#include "UI/Text.h"

namespace {

class SmallControls : public KitTest {};

TEST_F(SmallControls, PageControlStepsWithinItsEdgesAndReportsOnlyChanges) {
    struct Case {
        int page;
        double x;  // in a 100-point-wide control
        int expected;
        bool reported;
    };
    // With three pages the valid range is 0 to 2. At x 80 page 0 steps to 1, but page 2 has
    // nowhere to go and so reports nothing. A touch at x 50 steps back from 2 to 1, and x 150 lies
    // outside the 100-point width and changes nothing.
    const Case cases[] = {
        {0, 20, 0, false},  // first page, left half
        {0, 80, 1, true},   {2, 80, 2, false},  // last page, right half
        {2, 50, 1, true},                       // the middle counts as the left half
        {1, 150, 1, false},                     // outside the bounds
    };
    for (const Case& c : cases) {
        auto pc = std::make_shared<CustomPageControl>(ui::Rect(0, 0, 100, 20));
        pc->setNumberOfPages(3);
        pc->setCurrentPage(c.page);
        int reports = 0;
        pc->addTarget([&] { ++reports; });
        // The touch is handed straight to the control in its own coordinates, so these cases need
        // no window.
        pc->dispatchFirstTouchAtPoint({c.x, 10});
        EXPECT_EQ(pc->currentPage(), c.expected) << c.page << " " << c.x;
        EXPECT_EQ(reports, c.reported ? 1 : 0) << c.page << " " << c.x;
    }

    // This one goes through the window: the control starts at y 100, so the tap at (90, 110)
    // arrives as (90, 10), in the right half, and moves page 0 to 1.
    auto touched = std::make_shared<CustomPageControl>(ui::Rect(0, 100, 100, 20));
    touched->setNumberOfPages(2);
    window->addSubview(touched);
    int reports = 0;
    touched->addTarget([&] { ++reports; });
    tap({90, 110});
    EXPECT_EQ(touched->currentPage(), 1);
    EXPECT_EQ(reports, 1);
}

TEST_F(SmallControls, PageControlDotsFollowTheSpacing) {
    auto dot = ui::Image::placeholder("dot", {7, 7});
    auto pc = std::make_shared<CustomPageControl>(ui::Rect(10, 10, 100, 20));
    pc->setPageStateNormal(dot);
    pc->setPageStateHighlighted(ui::Image::placeholder("on", {7, 7}));
    pc->setNumberOfPages(3);
    ASSERT_EQ(pc->subviews().size(), 3u);
    for (auto& d : pc->subviews()) EXPECT_EQ(d->frame(), ui::Rect(7, 3, 13, 13));  // never set: one x for all
    EXPECT_EQ(pc->frame(), ui::Rect(10, 10, 100, 20));

    // Setting the spacing lays the dots out again and resizes the control around them: two gaps of
    // 12 and three dots of 7 make it 45 wide, while its origin stays at (10, 10).
    pc->setSpaceBetweenDots(12);
    EXPECT_EQ(pc->subviews()[2]->frame().x(), 31);
    EXPECT_EQ(pc->frame(), ui::Rect(10, 10, 12 * 2 + 3 * 7, 14));
    pc->setCurrentPage(1);
    EXPECT_EQ(std::static_pointer_cast<ui::ImageView>(pc->subviews()[1])->image()->name(), "on");
    EXPECT_EQ(std::static_pointer_cast<ui::ImageView>(pc->subviews()[0])->image(), dot);

    // The getter answers 12 even when no spacing was ever set.
    CustomPageControl unset(ui::Rect(0, 0, 10, 10));
    EXPECT_EQ(unset.spaceBetweenDots(), 12);
}

TEST_F(SmallControls, BannersSlideInAndAnyNumberClosesThemAll) {
    auto host = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 416));
    window->addSubview(host);
    // The banners get different hosts and different numbers, so the hiding below has to reach
    // across both parent views.
    auto traffic = NotificationView::showNotification("Mobile data is nearly used up", 3001, *host);
    auto other = NotificationView::showNotification("Backup finished", 42, *window);
    const double h = traffic->frame().height();
    EXPECT_EQ(traffic->frame(), ui::Rect(0, 0, 320, h));
    EXPECT_EQ(traffic->tag(), NotificationView::kTag);
    EXPECT_EQ(traffic->notificationID(), 3001);
    advance(0.1);
    // The model frame is already at y 0 here; only the presentation layer shows where the slide
    // has got to, still above the host's top edge.
    EXPECT_LT(traffic->layer().presentation().frame().y(), 0);  // still sliding down
    advance(0.3);
    EXPECT_EQ(traffic->textLayer()->frame(), ui::Rect(36, 9, 300, 30));
    EXPECT_EQ(traffic->textLayer()->string, "Mobile data is nearly used up");
    EXPECT_TRUE(traffic->settingButton()->isEnabled());
    EXPECT_FALSE(other->settingButton()->isEnabled());

    int settings = 0;
    // The block captures a local counter by reference and the centre is shared, so the token has
    // to be removed before the test returns.
    auto token = fnd::NotificationCenter::defaultCenter().addObserver(kSettingViewShow, [&](const fnd::Notification&) { ++settings; });
    // Both banners lie at the top of the window and overlap. The host is raised so that the first
    // tap reaches its banner, and the other banner is raised before its own turn.
    window->bringSubviewToFront(host.get());
    for (auto banner : {traffic, other}) {
        if (banner == other) window->bringSubviewToFront(other.get());
        ui::Rect b = banner->settingButton()->frame();
        tap(banner->convertPointToView({b.midX(), b.midY()}, nullptr));
    }
    EXPECT_EQ(settings, 1);  // only the 3001 banner's button answers
    fnd::NotificationCenter::defaultCenter().removeObserver(token);

    // Number 7 belongs to neither banner, yet both move up. Their model frames jump to -h at once,
    // and the views leave their parents only after the animation.
    NotificationView::hideNotificationWithID(7);
    EXPECT_EQ(traffic->frame().y(), -h);
    EXPECT_EQ(other->frame().y(), -h);
    advance(0.25);
    EXPECT_EQ(host->subviews().size(), 0u);
    EXPECT_EQ(other->superview(), nullptr);
}

TEST_F(SmallControls, CoverTakesItsShareByContentMode) {
    using M = ui::ContentMode;
    struct Case {
        M mode;
        ui::Rect cover;
    };
    // A 100 x 40 view covered at 25 %.
    const Case cases[] = {
        {M::Center, {37.5, 15, 25, 10}}, {M::Top, {0, 0, 100, 10}},         {M::Bottom, {0, 30, 100, 10}},
        {M::Left, {0, 0, 25, 40}},       {M::Right, {75, 0, 25, 40}},       {M::TopLeft, {0, 0, 25, 10}},
        {M::TopRight, {75, 0, 25, 10}},  {M::BottomLeft, {0, 30, 25, 10}},  {M::BottomRight, {75, 30, 25, 10}},
        {M::ScaleToFill, {0, 0, 100, 40}},
    };
    auto image = ui::Image::placeholder("level", {10, 10});
    for (const Case& c : cases) {
        CustomImageView gauge(ui::Rect(5, 5, 100, 40));
        // A quarter of 100 x 40 is 25 wide and 10 high, and the mode decides which sides shrink
        // and where the cover sits. Center gives x = (100 - 25) / 2 = 37.5 and y = (40 - 10) / 2 =
        // 15. The frame is in the gauge's own coordinates, so the gauge's origin of (5, 5) doesn't
        // show in it.
        gauge.coverWithImage(image, c.mode, 0.25);
        EXPECT_EQ(gauge.coverImageView()->frame(), c.cover) << int(c.mode);
        EXPECT_TRUE(gauge.coverImageView()->clipsToBounds());
    }
    CustomImageView gauge(ui::Rect(0, 0, 100, 40));
    gauge.coverWithImage(image, M::Left, 0.5);
    // A share above 1 or below 0, or a null image, is refused as a whole: the earlier cover keeps
    // its image and its frame, half of 100 wide.
    for (double bad : {1.5, -0.1}) gauge.coverWithImage(ui::Image::placeholder("other", {1, 1}), M::Right, bad);
    gauge.coverWithImage(nullptr, M::Right, 0.3);
    EXPECT_EQ(gauge.coverImageView()->frame(), ui::Rect(0, 0, 50, 40));
    EXPECT_EQ(gauge.coverImageView()->image(), image);
}

TEST_F(SmallControls, AppButtonAndFigureLabelLayout) {
    auto app = AppButton::buttonWithType(ui::ButtonType::Custom);
    app->setFrame(ui::Rect(0, 0, 69, 90));
    app->setImage(ui::Image::placeholder("icon", {57, 57}));
    app->setTitle("Cleaner");
    app->layoutIfNeeded();
    // The icon's y is read back rather than fixed; the title is then checked relative to it, 32
    // points lower, so its frame overlaps the lower part of the 44-point icon.
    const double iconY = app->imageView().frame().y();
    EXPECT_EQ(app->imageView().frame(), ui::Rect(10, iconY, 44, 44));
    EXPECT_EQ(app->titleLabel().frame(), ui::Rect(0, iconY + 32, 69, 44));
    EXPECT_DOUBLE_EQ(app->imageView().layer().cornerRadius(), 7.854);

    auto figure = std::make_shared<CustomLabel>(ui::Rect(0, 0, 200, 30));
    figure->setText("Used");
    figure->contextLabel()->setText("42");
    figure->unitLabel()->setText("MB");
    figure->layoutIfNeeded();
    // The expected places are measured with the labels' own fonts, so they hold for whatever font
    // is in use. The unit starts at t + c.width, 10 points before the context label's right edge
    // at t + c.width + 10.
    const double t = ui::sizeWithFont("Used", figure->font()).width;
    const ui::Size c = ui::sizeWithFont("42", figure->contextLabel()->font());
    EXPECT_EQ(figure->contextLabel()->frame(), ui::Rect(t - 5, 2.5, c.width + 15, c.height));
    EXPECT_EQ(figure->unitLabel()->frame().x(), t - 5 + c.width + 5);
}

}  // namespace

// A banner over a figure of the screen (the traffic monitor's first figure lies under its plan
// notice) hides it: nothing of the figure shows through the banner's ground as a ghost.
TEST_F(SmallControls, ABannerHidesWhatItLiesOver) {
    auto host = std::make_shared<ui::View>(ui::Rect(0, 20, 320, 416));
    host->setBackgroundColor(ui::Color::rgb255(243, 247, 248));
    window->addSubview(host);
    // In the window the figure covers x 234 to 294 and y 44 to 68, its own y of 24 plus the host's
    // 20; the pixel loops below walk exactly this area.
    auto figure = std::make_shared<ui::Label>(ui::Rect(234, 24, 60, 24));
    figure->setText("未设置");
    figure->setFont(ui::Font::boldSystemFontOfSize(16));
    host->addSubview(figure);
    NotificationView::showNotification("您还未设置套餐流量，马上设置以免超额", 3001, *host);
    advance(0.4);
    auto over = ui::renderScreen(1);
    // Only the figure changes between the two drawings, so a differing pixel inside its area can
    // only come from the figure showing through the banner.
    figure->setHidden(true);
    auto without = ui::renderScreen(1);
    int differ = 0;
    for (int y = 44; y < 68; ++y)
        for (int x = 234; x < 294; ++x) differ += over->pixelAt(x, y) != without->pixelAt(x, y);
    EXPECT_EQ(differ, 0);
}
