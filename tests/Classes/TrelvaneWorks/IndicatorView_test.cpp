#include "TrelvaneWorks/IndicatorView.h"

#include <cmath>

#include "KitTest.h"
#include "UI/ActivityIndicatorView.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Text.h"

namespace {

class IndicatorTest : public KitTest {
protected:
    std::shared_ptr<IndicatorView> boxIn(int type, ui::Rect frame) {
        auto box = std::make_shared<IndicatorView>(frame, type);
        window->addSubview(box);
        return box;
    }
    static ui::Size measured(const IndicatorView& v, const std::string& text, double width) {
        return ui::sizeWithFont(text, v.lblIndicator()->font(), {width, 1e7}, v.lblIndicator()->lineBreakMode());
    }
    const std::string longText = "Backing up your contacts and calendars to the server, please keep the app open";
};

TEST_F(IndicatorTest, DarkBoxFitsOneLineAndGrowsForSeveral) {
    auto box = boxIn(IndicatorView::DarkBoxWithSpinner, ui::Rect(0, 0, 200, 49));
    box->setIndicator("Loading", true);
    const ui::Size t = measured(*box, "Loading", 144);
    EXPECT_EQ(box->frame().size, (ui::Size{t.width + 56, 49}));
    EXPECT_EQ(box->frame().origin, (ui::Point{std::floor((320 - t.width - 56) / 2), std::floor((480 - 49) / 2.0)}));
    EXPECT_EQ(box->lblIndicator()->frame(), ui::Rect(46, std::floor((49 - t.height) / 2), t.width, t.height));
    EXPECT_TRUE(box->activityIndicator()->isAnimating());
    EXPECT_EQ(box->activityIndicator()->center().y, 24);

    const ui::Size tall = measured(*box, longText, 144);
    ASSERT_GT(tall.height, 37);
    box->setIndicator(longText, true);
    EXPECT_EQ(box->frame().size, (ui::Size{200, tall.height + 32}));
    EXPECT_EQ(box->lblIndicator()->frame().y(), 16);

    box->setIndicator("Done", false);
    EXPECT_FALSE(box->activityIndicator()->isAnimating());
    EXPECT_EQ(box->lblIndicator()->frame().x(), 10);
    EXPECT_EQ(box->frame().width(), measured(*box, "Done", 180).width + 20);
}

TEST_F(IndicatorTest, PlainLineKeepsTheLabelCentredOnItsOldHeight) {
    auto line = std::make_shared<IndicatorView>(ui::Rect(0, 0, 320, 35), IndicatorView::LineWithSpinner);
    line->setIndicator(longText, false);  // in no view: centred in 320 x 35
    const ui::Size t = measured(*line, longText, 180);
    EXPECT_EQ(line->frame().size, (ui::Size{200, t.height + 12}));
    EXPECT_EQ(line->frame().origin, (ui::Point{60, std::floor((35 - t.height - 12) / 2)}));
    EXPECT_EQ(line->lblIndicator()->frame(), ui::Rect(10, std::floor((35 - t.height) / 2), t.width, t.height));
    EXPECT_EQ(line->lblIndicator()->textColor(), ui::Color::black());
}

TEST_F(IndicatorTest, ImageBoxKeepsItsHeightForShortTextAndPlacesTheImage) {
    auto box = boxIn(IndicatorView::DarkBoxWithImage, ui::Rect(0, 0, 100, 80));
    box->setIndicator("Saved", false);
    const ui::Size t = measured(*box, "Saved", 80);
    ASSERT_LT(t.height, 23);
    EXPECT_EQ(box->frame(), ui::Rect(110, 200, 100, 80));
    EXPECT_EQ(box->lblIndicator()->frame(), ui::Rect(std::floor((100 - t.width) / 2), (80 - t.height) / 2, t.width, t.height));

    box->setImg(ui::Image::placeholder("ok", {24, 24}));
    const double labelY = box->lblIndicator()->frame().y();
    EXPECT_EQ(box->imgvIndicator()->frame(), ui::Rect(38, std::floor(0.8 * (80 - labelY - 24)), 24, 24));

    auto grown = boxIn(IndicatorView::DarkBoxWithImage, ui::Rect(0, 0, 100, 80));
    grown->setIndicator(longText, false);
    EXPECT_EQ(grown->frame().height(), measured(*grown, longText, 80).height + 57);
}

}  // namespace
