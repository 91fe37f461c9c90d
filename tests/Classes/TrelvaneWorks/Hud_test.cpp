#include "TrelvaneWorks/Hud.h"

#include <atomic>
#include <thread>

#include "AppShell/BackgroundTaskHelper.h"
#include "Foundation/DispatchQueue.h"
#include "KitTest.h"
#include "TrelvaneWorks/ActivityIndicator.h"
#include "TrelvaneWorks/HudTaskOverlay.h"
#include "UI/Label.h"

namespace {

class HudTest : public KitTest {
protected:
    void TearDown() override {
        BackgroundTaskHelper::setOverlayFactory(nullptr);
        KitTest::TearDown();
    }
    int huds() const {
        int n = 0;
        for (auto& v : window->subviews()) n += dynamic_cast<Hud*>(v.get()) != nullptr;
        return n;
    }
};

TEST_F(HudTest, ShowsOnceCentredAndBlocksTheWindowUntilHidden) {
    auto hud = std::make_shared<Hud>();
    hud->setText("Saving");
    hud->setDetailText("Please wait");
    hud->show(false);
    hud->show(false);
    EXPECT_EQ(huds(), 1);
    EXPECT_FALSE(window->isUserInteractionEnabled());
    EXPECT_TRUE(hud->indicator()->isAnimating());
    window->layoutIfNeeded();
    EXPECT_EQ(hud->frame(), ui::Rect(20, 170, 280, 140));
    const ui::Size spinner = hud->indicator()->frame().size;
    EXPECT_EQ(hud->indicator()->frame().origin, (ui::Point{(280 - spinner.width) / 2, (140 - spinner.height) / 2 - 30}));
    const ui::Rect text = hud->textLabel()->frame();
    EXPECT_EQ(text.origin, (ui::Point{(280 - text.width()) / 2, 70}));
    EXPECT_EQ(hud->detailTextLabel()->frame().y(), 100);
    advance(0.1);
    EXPECT_EQ(hud->indicator()->steps(), 10);

    hud->hide(true);
    EXPECT_FALSE(hud->indicator()->isAnimating());
    advance(0.4);
    EXPECT_EQ(huds(), 1);  // still fading out
    advance(0.2);
    EXPECT_EQ(huds(), 0);
    EXPECT_TRUE(window->isUserInteractionEnabled());
}

TEST_F(HudTest, HidingAnOverlayNeverShownStillFreesTheWindow) {
    window->setUserInteractionEnabled(false);
    auto hud = std::make_shared<Hud>();
    hud->hide(false);
    EXPECT_TRUE(window->isUserInteractionEnabled());
}

TEST_F(HudTest, DismissesItselfAndLivesUntilThenWithoutOwner) {
    std::weak_ptr<Hud> weak;
    {
        auto hud = std::make_shared<Hud>();
        weak = hud;
        hud->show(true, 2);
    }
    advance(0.5);
    ASSERT_FALSE(weak.expired());
    EXPECT_EQ(weak.lock()->alpha(), 1);
    advance(1.9);  // 2.4 s: the timer waits 2 s plus the half second of the fade-in
    EXPECT_EQ(huds(), 1);
    advance(0.2);
    advance(0.5);
    EXPECT_EQ(huds(), 0);
    EXPECT_TRUE(window->isUserInteractionEnabled());
    EXPECT_TRUE(weak.expired());
}

TEST_F(HudTest, CallsFromAnotherThreadRunOnTheMainThread) {
    auto hud = std::make_shared<Hud>();
    std::thread([hud] {
        hud->setText("From a queue");
        hud->show(false);
    }).join();
    EXPECT_EQ(huds(), 0);  // nothing happens off the main thread
    fnd::RunLoop::main().runUntilIdle();
    EXPECT_EQ(huds(), 1);
    EXPECT_EQ(hud->textLabel()->text(), "From a queue");
}

TEST_F(HudTest, IsTheBackgroundTaskHelpersLoadingOverlay) {
    HudTaskOverlay::install();
    std::atomic<bool> release{false}, ran{false};
    BackgroundTaskHelper::beginBackgroundTaskWithHandler(
        [&] {
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ran = true;
        },
        true, std::string("Encrypting"));
    fnd::RunLoop::main().runUntilIdle();
    auto overlay = std::dynamic_pointer_cast<HudTaskOverlay>(BackgroundTaskHelper::sharedOverlay());
    ASSERT_TRUE(overlay);
    EXPECT_EQ(huds(), 1);
    EXPECT_EQ(overlay->hud()->textLabel()->text(), "Encrypting");
    BackgroundTaskHelper::setTitle("Step 2", "3 of 9", false);
    fnd::RunLoop::main().runUntilIdle();
    EXPECT_EQ(overlay->hud()->textLabel()->text(), "Step 2");
    EXPECT_EQ(overlay->hud()->detailTextLabel()->text(), "3 of 9");
    EXPECT_FALSE(overlay->hud()->indicator()->isAnimating());
    release = true;
    ASSERT_TRUE(fnd::DispatchQueue::drain());
    EXPECT_TRUE(ran);
    advance(0.6);
    EXPECT_EQ(huds(), 0);
    EXPECT_TRUE(window->isUserInteractionEnabled());
}

}  // namespace
