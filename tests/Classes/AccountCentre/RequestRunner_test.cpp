// The request runner and the screen bases: which replies count as success, what is shown for the
// others, results reaching a screen the user has left, the toast's timer, and where a finished
// flow returns to.
#include "AccountCentre/UCBasicViewController.h"
#include "AccountScreens.h"
#include "Foundation/Thread.h"
#include "TrelvaneWorks/Hud.h"

namespace accounttest {
namespace {

// Feeds chosen replies through a bare UCWebServiceController and watches what reaches the blocks,
// the toast and the overlay. The request is a closure returning a UCReply, and sendRequest is used
// in three shapes: a success block with accepted codes, separate success and fail blocks, and one
// block that receives whatever came back. Results arrive only while the driver lets time pass, so
// each test sends, waits and then checks. The last tests need no request and examine the toast and
// the way back directly.
class Runner : public AccountScreens {
protected:
    // A bare screen of the runner, pushed on the stack.
    std::shared_ptr<UCWebServiceController> screenOn() { return push(std::make_shared<UCWebServiceController>()); }
};

// A null code leaves "errno" out of the dictionary altogether, which is how the table below models
// a reply that carries no code.
fnd::Value reply(fnd::Value code, const std::string& message = "拒绝") {
    fnd::Dictionary d{{"errmsg", fnd::Value(message)}};
    if (!code.isNull()) d["errno"] = std::move(code);
    return fnd::Value(d);
}


// An empty list accepts only 0, so 1004 fails there but passes once it is listed. Numbers and
// strings are matched alike: the number 1004 meets the text "1004", and the text "0" counts as
// zero.
TEST_F(Runner, AcceptedCodesDecideBetweenSuccessAndTheReplysMessage) {
    const struct {
        fnd::Value code;
        std::vector<std::string> accepted;
        bool success;
    } cases[] = {
        {fnd::Value(1004), {"1000", "1004"}, true},
        {fnd::Value(1004), {}, false},
        {fnd::Value("0"), {}, true},
        {fnd::Value(), {}, true},  // no "errno" at all reads as 0
        {fnd::Value("1000"), {"1000"}, true},
        {fnd::Value(5009), {"1000", "1004"}, false},
    };
    auto screen = screenOn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.isNull() ? "none" : c.code.isString() ? c.code.asString() : std::to_string(c.code.asInt()));
        int successes = 0;
        const fnd::Value answer = reply(c.code);
        // The blocks capture locals by reference, which holds because the wait below delivers the
        // result before this round of the loop ends.
        screen->sendRequest([answer] { return UCReply(answer); }, [&](const fnd::Value&) { ++successes; }, "", "", c.accepted);
        driver.wait(0.5);
        EXPECT_EQ(successes, c.success ? 1 : 0);
        EXPECT_EQ(toast(*screen), c.success ? "" : "拒绝");
        driver.wait(5);  // the toast goes again
    }
}

// An empty UCReply stands for no answer at all. The runner with a fail block hands it on and shows
// nothing; the runner without one has nobody to tell, so it shows the network error itself.
TEST_F(Runner, NoReplyFailsWithNothingInTheOneRunnerAndShowsNetworkErrorInTheOther) {
    auto screen = screenOn();
    std::vector<std::string> heard;
    screen->sendRequest([] { return UCReply(); }, [&](const fnd::Value&) { heard.push_back("success"); },
                        [&](const UCReply& r) { heard.push_back(r ? "fail with reply" : "fail with nothing"); }, "", "", {});
    driver.wait(0.5);
    EXPECT_EQ(heard, std::vector<std::string>{"fail with nothing"});
    EXPECT_EQ(toast(*screen), "");

    screen->sendRequest([] { return UCReply(reply(5009)); }, [&](const fnd::Value&) {},
                        [&](const UCReply& r) { heard.push_back(r ? "fail with reply" : "fail with nothing"); }, "", "", {});
    driver.wait(0.5);
    EXPECT_EQ(heard.back(), "fail with reply");
    EXPECT_EQ(toast(*screen), "") << "the success-or-fail runner leaves messages to its blocks";

    screen->sendRequest([] { return UCReply(); }, [&](const fnd::Value&) {}, "", "", {});
    driver.wait(0.5);
    EXPECT_EQ(toast(*screen), UCText("network error"));
}

TEST_F(Runner, TheOverlayCoversTheWindowUntilTheReplyAndHidesAfterTheSuccessBlock) {
    auto screen = screenOn();
    bool overlayDuringSuccess = false;
    screen->sendRequest(
        [] { return UserCenterRequest::getAccountStatusSyncWithUser("13800000000"); },
        [&](const fnd::Value&) { overlayDuringSuccess = screen->hud() && screen->hud()->superview(); }, "等待", "", {"1104"});
    driver.wait(1);
    EXPECT_TRUE(overlayDuringSuccess);
    EXPECT_EQ(screen->hud()->textLabel()->text(), "等待");
    EXPECT_EQ(screen->hud()->superview(), nullptr);
    EXPECT_TRUE(window->isUserInteractionEnabled());
}

// The inner scope drops the test's own reference and the pop drops the one held by the stack, so
// the pending request alone keeps the screen. Once the result is delivered the weak pointer
// expires, which also shows that no reference cycle is left.
TEST_F(Runner, AScreenTheUserLeftStillHearsItsResultOnTheMainThread) {
    std::weak_ptr<UCWebServiceController> weak;
    bool heard = false, onMain = false;
    {
        auto screen = screenOn();
        weak = screen;
        screen->sendRequest([] { return UserCenterRequest::getAccountStatusSyncWithUser("13800000000"); },
                            [&](const UCReply& r) { heard = bool(r), onMain = fnd::Thread::isMainThread(); });
        nav->popViewControllerAnimated(false);
    }
    EXPECT_FALSE(weak.expired()) << "the request keeps its screen until the result is delivered";
    driver.wait(1);
    EXPECT_TRUE(heard);
    EXPECT_TRUE(onMain);
    EXPECT_TRUE(weak.expired());
}

// The second message comes at 3 s and is checked at 6 s and 7.5 s. It still shows after 3 s of its
// own time and is gone after 4.5 s; a timer left running from the first message would have hidden
// it before the 6 s check.
TEST_F(Runner, ASecondMessageReplacesTheTextAndRestartsTheToastsTimer) {
    auto screen = screenOn();
    screen->showCustomAlertViewWithMsg("一");
    driver.wait(3);
    screen->showCustomAlertViewWithMsg("二");
    driver.wait(3);
    EXPECT_EQ(toast(*screen), "二") << "3.75 s after the first message the second still shows";
    driver.wait(1.5);
    EXPECT_EQ(toast(*screen), "");
    ASSERT_TRUE(screen->toastAlertView()->superview()) << "a hidden toast stays in its view";
}

TEST_F(Runner, ALongMessageGrowsTheToast) {
    auto screen = screenOn();
    screen->showCustomAlertViewWithMsg("短");
    driver.wait(1);
    EXPECT_EQ(screen->toastAlertView()->frame().height(), 36);
    // Three runs of 60 letters with spaces between give the label places to wrap. The toast then
    // follows the label's lower edge with a margin of 3, where a short message keeps the height of
    // 36.
    screen->showCustomAlertViewWithMsg(std::string(60, 'x') + " " + std::string(60, 'y') + " " + std::string(60, 'z'));
    driver.wait(1);
    UCToastAlertView& t = *screen->toastAlertView();
    EXPECT_GT(t.frame().height(), 36);
    EXPECT_EQ(t.frame().height(), t.titleLabel().frame().maxY() + 3);
}

// Without a return screen the search takes the contacts screen nearest the top, passing over the
// plain one in between. A return screen wins even though both contacts screens are still below;
// going to the root removes them, so the third flow finds neither and stays.
TEST_F(Runner, AFinishedFlowReturnsToItsScreenElseToTheLastContactsScreen) {
    auto first = push(std::make_shared<ContactsStub>());
    auto second = push(std::make_shared<ContactsStub>());
    auto middle = push(std::make_shared<ui::ViewController>());
    auto flow = push(std::make_shared<UCBasicViewController>());
    flow->goBackAfterUCStepDone();
    driver.wait(1);
    EXPECT_EQ(nav->topViewController(), second.get());

    flow = push(std::make_shared<UCBasicViewController>());
    flow->setRetVc(root);
    flow->goBackAfterUCStepDone();
    driver.wait(1);
    EXPECT_EQ(nav->topViewController(), root.get());

    flow = push(std::make_shared<UCBasicViewController>());
    flow->goBackAfterUCStepDone();
    driver.wait(1);
    EXPECT_EQ(nav->topViewController(), flow.get()) << "without either the user stays";
}

}  // namespace
}  // namespace accounttest
