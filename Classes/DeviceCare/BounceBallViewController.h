#pragma once
// The shake-ball game, opened by shaking the phone on the home panel: a ball the accelerometer
// throws between the screen's edges, a click at each wall. Five seconds after it opened the phone
// is scored on memory, health, security and motion and the score board shows the result; when the
// user takes part in the prize draw the game asks the draw service as it opens and, at the end,
// shows the won or not-won page instead when the service answered with a draw (a win is stored
// first). The ball keeps moving under the result until the screen goes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "DeviceCare/ActivityResultView.h"
#include "DeviceCare/BBScoreBulletin.h"
#include "DeviceCare/DeviceCareHost.h"
#include "DeviceCare/ShakeResponse.h"
#include "DeviceCare/WinningInfo.h"
#include "Foundation/Value.h"
#include "UI/ViewController.h"

namespace fnd {
class Timer;
}
namespace ui {
class Image;
class ImageView;
}  // namespace ui
class BallView;

class BounceBallViewController : public ui::ViewController,
                                 ShakeResponseDelegate,
                                 BBScoreBulletinDelegate,
                                 ActivityResultViewDelegate {
public:
    static constexpr double kTimeInterval = 0.0167, kGameSeconds = 5;
    static constexpr int kRadius = 60, kBorder = 25;

    BounceBallViewController();
    ~BounceBallViewController() override;
    std::string className() const override { return "BounceBallViewController"; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // One tick: the physics step, the ball, and the result once the game is over.
    void calculation();
    void changeVelocity();
    void showResultView();
    void showCleanResultView();
    void showWinningResultView();
    void showFailedResultView();
    void caculateScore();

    int scoreOfMemory();
    int scoreOfHealth();
    int scoreOfSecurity();
    int scoreOfMotion() const;
    int scoreOfPrizeTimes() const;
    // The memory score of free memory in bytes.
    static int memoryScoreFor(std::uint64_t freeBytes);
    // The verdict row of a motion score among `rows` rows; none without rows.
    static std::optional<std::size_t> verdictRow(int motion, std::size_t rows);

    // The game's state, for tests.
    int pointX() const { return pointX_; }
    int pointY() const { return pointY_; }
    double velocityX() const { return velocityX_; }
    double velocityY() const { return velocityY_; }
    int countableTimes() const { return countableTimes_; }
    double averageAcceleration() const { return averageAcceleration_; }
    const std::optional<WinningInfo>& winInfo() const { return winInfo_; }
    BBScoreBulletin* scoreBulletin() const { return scoreBulletin_.get(); }
    ActivityResultView* activityResultView() const { return activityResultView_.get(); }
    ShakeResponse* shakeResponse() const { return shakeResponse_.get(); }
    int collisionSounds() const { return collisions_; }
    bool isTicking() const;
    // Places the ball and its last step, as a test or a replay needs.
    void placeBall(int x, int y, double vx, double vy);

    // ShakeResponseDelegate
    void shakeResponse(ShakeResponse&, const WinningInfo& info) override;
    void requestFailed() override;
    void requestTimeout() override;
    // BBScoreBulletinDelegate, ActivityResultViewDelegate
    void bounceBallScoreBulletin(BBScoreBulletin&, int buttonIndex) override;
    void activityResultView(ActivityResultView&, int buttonIndex) override;

private:
    void startTicking();
    void stopTicking();
    void applicationBecomeActive();
    void hideVeltoLogo();
    void playCollision();
    void playResultSound();
    // What both result views share: close, tips, records.
    void closeGame();
    void openTips();
    void openRecords();
    void share(DeviceCareShare post, bool animated);
    std::shared_ptr<const ui::Image> shareImage();
    bool resultShown() const { return scoreBulletin_ || activityResultView_; }
    void showActivityPage(const char* background, bool store);

    double velocityX_ = 0, velocityY_ = 0, lastVelocityX_ = 0, lastVelocityY_ = 0;
    int pointX_ = 160, pointY_ = 240, lastPointX_ = 160, lastPointY_ = 240;
    int leftBorder_ = kBorder, upBorder_ = kBorder, rightBorder_ = 320 - kBorder, downBorder_ = 480 - kBorder;
    int countableTimes_ = 0;
    double totalSum_ = 0;
    int totalTimes_ = 0;
    double averageAcceleration_ = 0;
    fnd::Date dateBegin_;
    std::shared_ptr<fnd::Timer> timerBallPostion_;
    std::shared_ptr<BallView> ball_;
    std::shared_ptr<ui::ImageView> bgImageView_;
    std::unique_ptr<ShakeResponse> shakeResponse_;
    std::optional<WinningInfo> winInfo_;
    std::shared_ptr<BBScoreBulletin> scoreBulletin_;
    std::shared_ptr<ActivityResultView> activityResultView_;
    std::shared_ptr<const ui::Image> shareImage_;
    int collisions_ = 0;
};
