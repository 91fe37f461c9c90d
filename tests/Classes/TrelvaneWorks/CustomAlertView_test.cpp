#include "TrelvaneWorks/CustomAlertView.h"

#include "Foundation/Timer.h"
#include "KitTest.h"
#include "TrelvaneWorks/AttributedLabel.h"
#include "UI/Button.h"
#include "UI/ImageView.h"

namespace {

class CustomAlertTest : public KitTest {};

struct PositionCase {
    int position;
    double builtY, shownY, builtAlpha;
};

TEST_F(CustomAlertTest, BuildsAndShowsAtEachPosition) {
    for (const auto& c : {PositionCase{CustomAlertView::Top, -44, 0, 1}, PositionCase{CustomAlertView::Middle, 230, 230, 0},
                          PositionCase{CustomAlertView::Bottom, 480, 432, 1}}) {
        auto alert = std::make_shared<CustomAlertView>("Saved", c.position);
        const double height = alert->frame().height();
        EXPECT_EQ(alert->frame(), ui::Rect(0, c.builtY, 320, height)) << c.position;
        alert->showInView(*window);
        EXPECT_TRUE(holds(*window, alert.get()));
        // The model takes the end values at once; what is drawn slides over 0.75 s.
        EXPECT_EQ(alert->frame().y(), c.shownY) << c.position;
        EXPECT_EQ(alert->alpha(), 1);
        advance(0.3);
        const double drawnY = alert->layer().presentation().frame().y();
        if (c.builtY != c.shownY) {
            EXPECT_TRUE(drawnY > std::min(c.builtY, c.shownY) && drawnY < std::max(c.builtY, c.shownY)) << drawnY;
        }
        if (c.position == CustomAlertView::Middle) {
            EXPECT_LT(alert->layer().presentation().opacity, 1);
        }
        alert->hide();
        alert->removeFromSuperview();
    }
    EXPECT_EQ(CustomAlertView("x", 7).frame(), ui::Rect());
}

TEST_F(CustomAlertTest, ShortFormHidesItselfAfterThreeAndThreeQuarterSeconds) {
    auto alert = std::make_shared<CustomAlertView>("Saved", CustomAlertView::Top);
    alert->showInView(*window);
    advance(3.7);
    EXPECT_EQ(alert->frame().y(), 0);
    EXPECT_EQ(alert->alpha(), 1);
    advance(0.1);
    EXPECT_EQ(alert->frame().y(), -44);
    EXPECT_EQ(alert->alpha(), 0);
    EXPECT_FALSE(alert->timer()->isValid());
    // It stays in its view, transparent, so that show can bring it back.
    EXPECT_TRUE(holds(*window, alert.get()));

    auto lasting = std::make_shared<CustomAlertView>("Stays", CustomAlertView::Bottom, 2, std::weak_ptr<CustomAlertViewDelegate>(), 0.0,
                                                     std::nullopt, std::vector<std::string>{});
    lasting->showInView(*window);
    EXPECT_EQ(lasting->timer(), nullptr);
    advance(60);
    EXPECT_EQ(lasting->frame().y(), 432);
    EXPECT_EQ(lasting->alpha(), 1);
}

TEST_F(CustomAlertTest, AnEarlierTimerDoesNotHideTheAlertShownAgain) {
    auto alert = std::make_shared<CustomAlertView>("First", CustomAlertView::Top);
    alert->showInView(*window);
    advance(2);
    alert->titleLabel()->setText("Second");
    alert->show();
    advance(2);  // the first showing's 3.75 s have passed
    EXPECT_EQ(alert->frame().y(), 0);
    EXPECT_EQ(alert->alpha(), 1);
    advance(1.8);  // 3.8 s after the second showing
    EXPECT_EQ(alert->alpha(), 0);
}

TEST_F(CustomAlertTest, HideMovesAgainEachTimeAndShowReturnsToTheTop) {
    auto alert = std::make_shared<CustomAlertView>("Saved", CustomAlertView::Top);
    alert->showInView(*window);
    alert->hide();
    alert->hide();
    EXPECT_EQ(alert->frame().y(), -88);
    alert->show();
    EXPECT_EQ(alert->frame().y(), 0);
    EXPECT_EQ(window->subviews().back().get(), alert.get());

    auto stray = std::make_shared<CustomAlertView>("Never shown", CustomAlertView::Top);
    stray->show();
    EXPECT_EQ(stray->superview(), nullptr);
    EXPECT_EQ(stray->frame().y(), -44);
    EXPECT_EQ(stray->timer(), nullptr);
}

struct Recorder : CustomAlertViewDelegate {
    std::vector<unsigned> taps;
    void customAlertViewClickButtonAtIndex(CustomAlertView&, unsigned index) override { taps.push_back(index); }
};

TEST_F(CustomAlertTest, ButtonTitlesBecomeLinksThatReportTheirIndex) {
    auto none = std::make_shared<CustomAlertView>("Msg", 0, 2, std::weak_ptr<CustomAlertViewDelegate>(), 0.0, std::nullopt,
                                                  std::vector<std::string>{"OK"});
    EXPECT_TRUE(none->buttonTitles().empty());
    EXPECT_EQ(none->titleLabel()->text(), "Msg");

    auto recorder = std::make_shared<Recorder>();
    // The title holds the word "ok" too: the link must be the button's, after the title.
    auto alert = std::make_shared<CustomAlertView>("Looks ok", CustomAlertView::Top, 2, recorder, 0.0,
                                                   std::string("Cancel"), std::vector<std::string>{"OK"});
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"Cancel", "OK"}));
    const std::string text = "Looks ok    Cancel    OK";
    EXPECT_EQ(alert->titleLabel()->text(), text);
    ASSERT_EQ(alert->titleLabel()->links().size(), 2u);
    EXPECT_EQ(alert->titleLabel()->links()[1].start, text.size() - 2);

    alert->showInView(*window);
    advance(1);
    for (unsigned i = 0; i < 2; ++i) {
        ui::Rect link = alert->titleLabel()->rectForLink(alert->titleLabel()->links()[i]);
        ui::Point at = alert->titleLabel()->convertPointToView({link.midX(), link.midY()}, nullptr);
        tap(at);
    }
    EXPECT_EQ(recorder->taps, (std::vector<unsigned>{0, 1}));
    EXPECT_EQ(alert->alpha(), 1);  // a button tap does not hide the alert
    // A tap on the title's own "ok" is no button.
    ui::Point title = alert->titleLabel()->convertPointToView({3, 6}, nullptr);
    tap(title);
    EXPECT_EQ(recorder->taps.size(), 2u);
    alert->attributedLabelDidSelectLink(nullptr, std::string("OK"));
    alert->attributedLabelDidSelectLink(alert->titleLabel().get(), std::nullopt);
    EXPECT_EQ(recorder->taps.size(), 2u);
}

TEST_F(CustomAlertTest, SeverityDecidesBackgroundAndTextColourAndTheCloseMarkHides) {
    CustomAlertView styled("Low battery", CustomAlertView::Top, 3);
    EXPECT_TRUE(styled.backgroundView()->image());
    EXPECT_EQ(styled.titleLabel()->textColor(), ui::Color(0.427, 0.278, 0.055, 1));
    CustomAlertView plain("Plain", CustomAlertView::Top, 4);
    EXPECT_FALSE(plain.backgroundView()->image());
    EXPECT_EQ(plain.titleLabel()->textColor(), ui::Color::black());
    EXPECT_EQ(plain.closeButton()->frame().x(), 285);

    int flagsCleared = 0;
    CustomAlertView::setHiddenHook([&] { ++flagsCleared; });
    auto alert = std::make_shared<CustomAlertView>("Tap the mark", CustomAlertView::Top);
    alert->showInView(*window);
    advance(1);
    ui::Rect mark = alert->closeButton()->frame();
    tap(alert->convertPointToView({mark.midX(), mark.midY()}, nullptr));
    EXPECT_EQ(alert->alpha(), 0);
    EXPECT_EQ(alert->frame().y(), -44);
    EXPECT_EQ(flagsCleared, 1);  // the app shell's notice flags are cleared on every hide
    CustomAlertView::setHiddenHook(nullptr);
}

}  // namespace
