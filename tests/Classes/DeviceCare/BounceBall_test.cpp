// The shake-ball game: the ball's physics, the four scores and the verdict, the score board, when
// the result comes with and without the prize draw, and the board's buttons.
#include <fstream>

#include "AppShell/RZMotionManager.h"
#include "CareFixture.h"
#include "Device/MotionManager.h"
#include "DeviceCare/BBScoreBulletin.h"
#include "DeviceCare/BounceBallViewController.h"
#include "DeviceCare/BounceTrack.h"
#include "DeviceCare/DeviceCareFiles.h"
#include "DeviceCare/HigherScoreStrategyViewController.h"
#include "DeviceCare/WinningRecords.h"
#include "Foundation/Bundle.h"
#include "Foundation/FileManager.h"
#include "Foundation/PropertyList.h"
#include "PrizeDraw/PrizeDrawService.h"
#include "AppShell/ServiceHosts.h"
#include "UI/Button.h"
#include "UI/Label.h"
#include "support/Shell.h"

namespace {

class Game : public CareTest {
protected:
    void SetUp() override {
        CareTest::SetUp();
        memory(40 * kMiB, 30 * kMiB);
    }
    void TearDown() override {
        RZMotionManager::sharedMotionManager().stopAccelerometerUpdates();
        ServiceHosts::setBaseURL(ServiceHosts::Service::PrizeDraw, "");
        CareTest::TearDown();
    }
    std::shared_ptr<BounceBallViewController> play() {
        auto game = push(std::make_shared<BounceBallViewController>());
        dev::MotionManager::simulateAcceleration({0, 0, -1});
        return game;
    }
    // A game that was loaded but never shown: no ticks, the physics by hand.
    static std::shared_ptr<BounceBallViewController> still() {
        auto game = std::make_shared<BounceBallViewController>();
        game->view();
        return game;
    }
    static WinningInfo won() {
        WinningInfo w;
        w.retCode = WinningInfo::kWon;
        w.title = "摇一摇幸运抽奖";
        return w;
    }
};

}  // namespace

TEST_F(Game, APhoneLyingStillScoresFiveForMotion) {
    auto game = play();
    driver.wait(5.05);
    ASSERT_TRUE(game->scoreBulletin());
    driver.wait(0.2);
    EXPECT_EQ(game->countableTimes(), 0);
    EXPECT_NEAR(game->averageAcceleration(), 1, 1e-9);
    EXPECT_EQ(game->scoreBulletin()->lblMotionScore().text(), "5");
    EXPECT_FALSE(game->scoreBulletin()->isSpinning());
    // Memory 30 MiB free scores 5, security 10 on a first day, health nothing here: 20.
    EXPECT_EQ(game->scoreBulletin()->intTotalScore(), 5 + 0 + 10 + 5);
    EXPECT_EQ(game->scoreBulletin()->lblResult().text(), "手机静静躺着，一点都没动呢，拿起来使劲摇一摇吧！");
    EXPECT_TRUE(game->scoreBulletin()->recordsButton().isHidden());
    // The ball goes on under the board; the board comes once.
    driver.wait(1);
    EXPECT_TRUE(game->isTicking());
    render();
}

TEST_F(Game, TheBallBouncesOffTheWallsAndClicksUnlessItMovedOnePoint) {
    struct Case {
        int x;
        double vx;
        int clicks;
        double bounced;
    } cases[] = {
        {26, -4, 1, 3},  // a 2-point step onto the wall: back, reversed, damped by a quarter
        {26, -2, 0, 1.5},  // a 1-point step onto the wall: no click
        {100, -4, 0, -4},  // clear of the wall
    };
    for (const Case& c : cases) {
        auto game = still();
        game->placeBall(c.x, 240, c.vx, 0);
        game->changeVelocity();
        EXPECT_EQ(game->collisionSounds(), c.clicks) << c.x << " " << c.vx;
        EXPECT_EQ(game->pointX(), c.x == 100 ? 98 : c.x);
        EXPECT_DOUBLE_EQ(game->velocityX(), c.bounced);
    }
    // A strong shake counts and pushes the ball on in the way it went.
    auto game = still();
    game->placeBall(160, 240, 2, -2);
    dev::MotionManager::simulateAcceleration({2.5, 2.5, 2.5});
    RZMotionManager::sharedMotionManager().startAccelerometerUpdates();
    game->changeVelocity();
    EXPECT_EQ(game->countableTimes(), 1);
    EXPECT_DOUBLE_EQ(game->velocityX(), 3.25);
    EXPECT_DOUBLE_EQ(game->velocityY(), -3.25);
    EXPECT_EQ(game->pointX(), 161);
}

TEST_F(Game, MemoryScoresByFreeMebibytes) {
    struct Case {
        std::uint64_t free;
        int score;
    } cases[] = {{19 * kMiB + 900 * 1024, 0}, {20 * kMiB, 5}, {69 * kMiB, 7}, {100 * kMiB, 15}, {200 * kMiB, 25}};
    auto game = still();
    for (const Case& c : cases) {
        memory(c.free + 10 * kMiB, c.free);  // free above 30 % of the total: nothing is freed first
        EXPECT_EQ(game->scoreOfMemory(), c.score) << c.free;
    }
}

TEST_F(Game, SecurityCountsTheDaysPlayedAndTheWins) {
    auto game = still();
    EXPECT_EQ(game->scoreOfSecurity(), 10);
    EXPECT_EQ(game->scoreOfSecurity(), 10);
    at("2024-05-07T08:00:00");
    EXPECT_EQ(game->scoreOfSecurity(), 11);
    WinningRecords::addWinningInfo(won());
    EXPECT_EQ(game->scoreOfSecurity(), 16);

    const std::string history = devicecare::bounceBallFolder() + "/History.plist";
    auto days = fnd::plist::readFile(history);
    ASSERT_TRUE(days && days->isArray());
    EXPECT_EQ(days->asArray().size(), 2u);
    // As a peer reads them: the starts of the two days in Shanghai.
    const std::string xml = shell::output("plistutil -i '" + history + "' -f xml -o -");
    if (!xml.empty()) {
        EXPECT_NE(xml.find("<date>2024-05-05T16:00:00Z</date>"), std::string::npos) << xml;
        EXPECT_NE(xml.find("<date>2024-05-06T16:00:00Z</date>"), std::string::npos) << xml;
    }
    // A damaged list of days is kept aside rather than replaced by a list of one day.
    std::ofstream(history) << "not a property list";
    EXPECT_EQ(game->scoreOfSecurity(), 15);
    EXPECT_EQ(fnd::FileManager::readText(history + ".unreadable").value_or(""), "not a property list");
}

TEST_F(Game, HealthAddsWhatIsSetUp) {
    auto game = still();
    EXPECT_EQ(game->scoreOfHealth(), 0);
    DeviceCareHost& h = DeviceCareHost::shared();
    for (auto* fact : {&h.trafficPlanSet, &h.realtimeMonitoring, &h.vaultPasswordSet, &h.vaultWrongLimitSet,
                       &h.keeperPasswordSet, &h.keeperWrongLimitSet})
        *fact = [] { return true; };
    EXPECT_EQ(game->scoreOfHealth(), 12);
    struct Case {
        const char* key;
        fnd::Value value;
        int points;
    } cases[] = {
        {"KeyAutoLogin", fnd::Value("0"), 0},          {"KeyAutoLogin", fnd::Value("1"), 2},
        {"KeyContactsNumberBackup", fnd::Value(0), 0},  {"KeyContactsNumberBackup", fnd::Value(35), 2},
        {"KeyAllowAutoCheckUpdate", fnd::Value(true), 2}, {"KeyJoinUserExperience", fnd::Value(true), 2},
        {"KeyLastOptimizeDate", fnd::Value(fnd::Clock::now().adding(-86400)), 0},
        {"KeyLastOptimizeDate", fnd::Value(fnd::Clock::now().adding(-3600)), 3},
    };
    int expected = 12;
    for (const Case& c : cases) {
        Configuration::setObject(c.value, c.key);
        EXPECT_EQ(game->scoreOfHealth(), expected + c.points) << c.key;
        if (c.points) expected += c.points;
        else Configuration::removeObjectForKey(c.key);
    }
    EXPECT_EQ(expected, 23);  // with the two companion applications, 27
}

TEST(GameTrace, AppendsLinesUntilDisabled) {
    {
        BounceTrack log;
        log.track("tick 1");
        log.track("tick 2");
    }
    BounceTrack log;
    log.track("again");
    log.disable();
    log.track("dropped");
    EXPECT_FALSE(log.isEnabled());
    EXPECT_EQ(fnd::FileManager::readText(BounceTrack::filePath()).value_or(""), "tick 1\ntick 2\nagain\n");
}

TEST(GameVerdict, RowOfTheMotionScore) {
    struct Case {
        int motion;
        std::size_t rows;
        std::optional<std::size_t> row;
    } cases[] = {{0, 5, 0}, {1, 5, 0}, {10, 5, 0}, {11, 5, 1}, {41, 5, 4}, {95, 5, 4}, {1000, 5, 4}, {7, 0, std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(BounceBallViewController::verdictRow(c.motion, c.rows), c.row) << c.motion;
}

TEST_F(Game, TheBoardShowsTheTotalAsThreeDigits) {
    BBScoreBulletin board(ui::Rect(0, 0, 320, 480));
    struct Case {
        int total;
        const char *hundreds, *tens, *units;
    } cases[] = {{7, "0", "0", "7"}, {142, "1", "4", "2"}, {1003, "10", "0", "3"}};
    for (const Case& c : cases) {
        board.setIntTotalScore(c.total);
        EXPECT_EQ(board.digit(0).text(), c.hundreds);
        EXPECT_EQ(board.digit(1).text(), c.tens);
        EXPECT_EQ(board.digit(2).text(), c.units);
    }
    WinningRecords::addWinningInfo(won());
    EXPECT_FALSE(BBScoreBulletin(ui::Rect(0, 0, 320, 480)).recordsButton().isHidden());
}

TEST_F(Game, WithTheDrawTheResultWaitsForTheAnswerOrTheTimeOut) {
    // The service shares the app's token wrapper: with any other it refuses the ask at once, and
    // the refusal, not the silence, would decide when the board comes.
    const fnd::Bundle& bundle = fnd::Bundle::main();
    svc::PrizeDrawService service(bundle.settingString("PrizeDrawTokenPrefix"), bundle.settingString("PrizeDrawTokenSuffix"),
                                  "http://www.halvern.example");
    ASSERT_TRUE(service.start());
    service.setAnswer(svc::PrizeDrawService::Answer::Silent);
    ServiceHosts::setBaseURL(ServiceHosts::Service::PrizeDraw, service.baseURL());
    Configuration::setObject(true, "KeyJoinLotteryDraw");

    // No answer: the board at the client's 10-second limit.
    auto game = play();
    ASSERT_TRUE(game->shakeResponse());
    ASSERT_TRUE(service.waitForRequests(1));
    ASSERT_EQ(service.asks().size(), 1u) << "the ask was refused";
    driver.wait(9.9);
    EXPECT_FALSE(game->scoreBulletin());
    driver.wait(0.2);
    EXPECT_TRUE(game->scoreBulletin());
    pop();

    // An answer at 8 s: its page at 8 s.
    game = play();
    driver.wait(7.9);
    EXPECT_FALSE(game->activityResultView());
    WinningInfo lost;
    lost.retCode = WinningInfo::kNotWon;
    game->shakeResponse(*game->shakeResponse(), lost);
    driver.wait(0.05);
    ASSERT_TRUE(game->activityResultView());
    EXPECT_FALSE(game->scoreBulletin());
    EXPECT_EQ(WinningRecords::numberOfWinningRecords(), 0);
}

TEST_F(Game, TheBoardsButtonsCloseShareAndLead) {
    auto game = play();
    driver.wait(5.3);
    ASSERT_TRUE(game->scoreBulletin());
    BBScoreBulletin& board = *game->scoreBulletin();

    // No share screen in this build: nothing happens.
    board.btnShareTapped();
    EXPECT_EQ(nav->topViewController(), game.get());
    DeviceCareShare shared;
    DeviceCareHost::shared().shareScreen = [&](const DeviceCareShare& post) {
        shared = post;
        return std::make_shared<ui::ViewController>();
    };
    board.btnShareTapped();
    driver.wait(0);
    EXPECT_NE(shared.message.find("今天我" + std::to_string(board.intTotalScore()) + "分，你呢？"), std::string::npos);
    EXPECT_EQ(shared.hidden, "链接：http://www.halvern.example");
    EXPECT_TRUE(shared.image);
    // From three screens deep there is no sharing.
    board.btnShareTapped();
    driver.wait(0);
    EXPECT_EQ(nav->viewControllers().size(), 3u);
    pop();

    board.btnInfoToGetHigherScore();
    driver.wait(0.5);
    EXPECT_TRUE(dynamic_cast<HigherScoreStrategyViewController*>(nav->topViewController()));
    render();
    pop();
    EXPECT_TRUE(game->isTicking());
    board.btnCancelTapped();
    driver.wait(0);
    EXPECT_NE(nav->topViewController(), game.get());
    EXPECT_FALSE(game->isTicking());
}
