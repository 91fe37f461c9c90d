/*
 * Runs a timed ball game steered by the accelerometer and then shows a result page. A repeating
 * timer calls calculation, which moves the ball through changeVelocity and, once the game time is
 * over, picks the page. With the lottery draw on, the page depends on the draw's answer, which
 * arrives through the ShakeResponse callbacks and waits in winInfo_; otherwise a score bulletin is
 * shown. changeVelocity also gathers the shake count and average that scoreOfMotion later turns
 * into points. The result pages report their buttons back here by delegate, to close the game,
 * share, or open the tips and records.
 */
#include "DeviceCare/BounceBallViewController.h"

#include <algorithm>
#include <cmath>

#include "AppShell/Configuration.h"
#include "AppShell/Helper.h"
#include "AppShell/RZMotionManager.h"
#include "AppShell/SysUtils.h"
#include "DeviceCare/BallView.h"
#include "DeviceCare/DeviceCareFiles.h"
#include "DeviceCare/DeviceCareText.h"
#include "DeviceCare/HigherScoreStrategyViewController.h"
#include "DeviceCare/WinningHistoryViewController.h"
#include "DeviceCare/WinningRecords.h"
#include "Foundation/Bundle.h"
#include "Foundation/Calendar.h"
#include "Foundation/Clock.h"
#include "Foundation/FileManager.h"
#include "Foundation/Format.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/PropertyList.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Thread.h"
#include "Foundation/Timer.h"
#include "HomePanel/HomePanelSettings.h"
#include "UI/Application.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/Renderer.h"
#include "UI/Screen.h"

namespace {

constexpr std::uint64_t kGameMebibyte = 1ull << 20;

// Memory score bands: free memory from this many MiB on scores that much.
constexpr std::pair<std::uint64_t, int> kMemoryBands[] = {{200, 25}, {150, 20}, {100, 15}, {70, 10}, {50, 7}, {20, 5}};

bool setting(const char* key) { return Configuration::objectForKey(key).truth(); }

// The host's hooks are optional: an empty one counts as "no" instead of being called, which would
// throw.
bool ask(const std::function<bool()>& fact) { return fact && fact(); }

}  // namespace

BounceBallViewController::BounceBallViewController() = default;

// The timer, the delayed calls and the observers hold this object by plain pointer, so they are
// ended first. The result views are shared with the view tree and may outlive the controller, so
// their delegates are cleared as well.
BounceBallViewController::~BounceBallViewController() {
    stopTicking();
    fnd::RunLoop::main().cancelPerforms(this);
    fnd::NotificationCenter::defaultCenter().removeObserversFor(this);
    if (shakeResponse_) shakeResponse_->setDelegate(nullptr);
    if (scoreBulletin_) scoreBulletin_->setDelegate(nullptr);
    if (activityResultView_) activityResultView_->setDelegate(nullptr);
}

void BounceBallViewController::loadView() {
    auto v = std::make_shared<ui::View>(ui::Screen::mainScreen().bounds());
    v->setBackgroundColor(ui::Color::black());
    setView(v);
}

void BounceBallViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    pointX_ = int(screen.width() / 2);
    pointY_ = int(screen.height() / 2);
    lastPointX_ = 160;
    lastPointY_ = 240;
    // Limits for the ball's position: reaching one counts as a hit in changeVelocity.
    rightBorder_ = int(screen.width()) - kBorder;
    downBorder_ = int(screen.height()) - kBorder;

    bgImageView_ = std::make_shared<ui::ImageView>(screen);
    bgImageView_->setImage(ui::Image::imageNamed("bb_background.jpg"));
    view()->addSubview(bgImageView_);
    ball_ = std::make_shared<BallView>(ui::Rect(pointX_, pointY_, kRadius, kRadius));
    view()->addSubview(ball_);

    // The draw is requested at the start so that its answer can arrive during play; calculation
    // does not end the game without one.
    if (setting("KeyJoinLotteryDraw")) {
        shakeResponse_ = std::make_unique<ShakeResponse>();
        shakeResponse_->setDelegate(this);
        shakeResponse_->startRequest();
    }
    // The game time runs from loading the view. Later appearances restart the ticking and the
    // motion sums, but not this moment.
    dateBegin_ = fnd::Clock::now();
    // The sensor is asked for samples at the same interval as the ball's timer, so that a tick can
    // expect a fresh one.
    RZMotionManager::sharedMotionManager().setAccelerometerUpdateInterval(kTimeInterval);
    auto& center = fnd::NotificationCenter::defaultCenter();
    center.addObserverFor(this, ui::ApplicationDidBecomeActiveNotification, nullptr,
                          [this](const fnd::Notification&) { applicationBecomeActive(); });
    // The ball stands still in the background, and applicationBecomeActive starts the timer again.
    center.addObserverFor(this, ui::ApplicationDidEnterBackgroundNotification, nullptr,
                          [this](const fnd::Notification&) { stopTicking(); });
}

void BounceBallViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    hideVeltoLogo();
}

void BounceBallViewController::hideVeltoLogo() {
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, false);
    ui::Application::sharedApplication().setStatusBarHidden(true);
    // The host may have set no hook for its logo window, so the function is tested before it is
    // called.
    if (auto& hide = DeviceCareHost::shared().changeLogoWindowLevelWithHidden) hide(true);
}

void BounceBallViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    RZMotionManager::sharedMotionManager().startAccelerometerUpdates();
    startTicking();
    // The motion sums start afresh at each appearance, including a return from the tips or records
    // page. A zero totalTimes_ is no risk to the average, because changeVelocity adds 1 before
    // dividing.
    countableTimes_ = 0;
    totalSum_ = 0;
    totalTimes_ = 0;
    averageAcceleration_ = 0;
}

void BounceBallViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    ui::Application::sharedApplication().setStatusBarHidden(false);
    if (auto& create = DeviceCareHost::shared().createLogoWindow) create();
}

void BounceBallViewController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    stopTicking();
}

void BounceBallViewController::applicationBecomeActive() {
    if (!isViewLoaded()) return;
    startTicking();
    auto* nav = navigationController();
    // Another page may lie on top when the app returns, and the bars and logo are then left as
    // that page has them.
    if (nav && nav->topViewController() == this) hideVeltoLogo();
}

void BounceBallViewController::startTicking() {
    // Stopping first means that starting twice, by appearing and by the app becoming active,
    // leaves one timer and not two, which would double the ball's speed.
    stopTicking();
    timerBallPostion_ = fnd::Timer::scheduledTimer(kTimeInterval, true, [this](fnd::Timer&) { calculation(); });
}

void BounceBallViewController::stopTicking() {
    if (timerBallPostion_) timerBallPostion_->invalidate();
    timerBallPostion_.reset();
}

bool BounceBallViewController::isTicking() const { return timerBallPostion_ && timerBallPostion_->isValid(); }

// The last values are set along with the current ones because changeVelocity computes from the
// last velocity and falls back to the last point on a hit; setting only the current ones would let
// old values show through on the next tick.
void BounceBallViewController::placeBall(int x, int y, double vx, double vy) {
    pointX_ = lastPointX_ = x;
    pointY_ = lastPointY_ = y;
    velocityX_ = lastVelocityX_ = vx;
    velocityY_ = lastVelocityY_ = vy;
}

void BounceBallViewController::calculation() {
    changeVelocity();
    if (ball_) ball_->setCenter(ui::Point(pointX_, pointY_));
    // Ticking goes on after the time is up, so this point is reached again and again; the
    // resultShown checks keep a second page from being made.
    if (fnd::Clock::now().since(dateBegin_) <= kGameSeconds) return;
    if (setting("KeyJoinLotteryDraw")) {
        // Without an answer the ball simply keeps moving. A failed or timed-out request also fills
        // winInfo_, so the game still comes to an end.
        if (winInfo_) showResultView();
    } else {
        showCleanResultView();
    }
}

void BounceBallViewController::changeVelocity() {
    dev::Acceleration a;
    if (auto data = RZMotionManager::sharedMotionManager().accelerometerData()) a = data->acceleration;
    // The strength of a movement is the sum of the three axes' absolute values, not the vector's
    // length: (2, -2, 0.5) counts as 4.5.
    const double m = std::fabs(a.x) + std::fabs(a.y) + std::fabs(a.z);
    totalTimes_ += 1;
    totalSum_ += m;
    averageAcceleration_ = totalSum_ / totalTimes_;
    // Counted for the motion score: each tick above 5 is one point there, up to 100.
    if (m > 5) countableTimes_ += 1;
    double dx, dy, k;
    if (m > 3) {
        // A strong shake pushes the ball on in the direction it already moves, whichever way the
        // phone is shaken. With a last velocity of 4 and a.x of -2, the new one is 4 + 2 * 0.5 =
        // 5. A ball at rest counts as moving in the negative direction.
        auto sign = [](double v) { return v < 0.01 ? -0.5 : 0.5; };
        velocityX_ = lastVelocityX_ + std::fabs(a.x) * sign(lastVelocityX_);
        velocityY_ = lastVelocityY_ + std::fabs(a.y) * sign(lastVelocityY_);
        dx = velocityX_ * 0.5;
        dy = velocityY_ * 0.5;
        k = 0.05;
    } else {
        // Tilting follows constant acceleration over a step of 0.5: velocity grows by a * 0.5, and
        // the way is v * 0.5 + a * 0.125. A velocity of 4 with a.x of 1 gives 4.5 and a way of
        // 2.125. The y terms are subtracted because the sensor's y axis points up the device while
        // the screen's points down.
        velocityX_ = lastVelocityX_ + a.x * 0.5;
        velocityY_ = lastVelocityY_ - a.y * 0.5;
        dx = lastVelocityX_ * 0.5 + a.x * 0.125;
        dy = lastVelocityY_ * 0.5 - a.y * 0.125;
        k = 0.25;
    }
    // The way is cut to whole points toward zero, so 2.125 moves the ball by 2 and anything below
    // 1 does not move it in this tick.
    pointX_ += int(dx);
    pointY_ += int(dy);
    if (pointX_ <= leftBorder_ || pointX_ >= rightBorder_) {
        // A hit reverses the velocity and takes off the share k: 5 percent after a strong shake,
        // 25 percent when tilting. For example, 5 becomes -4.75 in the first case.
        velocityX_ = -velocityX_ * (1 - k);
        // Needed for a hit in a corner: the vertical check below reloads velocityX_ from the last
        // value and would otherwise undo this reversal.
        lastVelocityX_ = velocityX_;
        velocityY_ = lastVelocityY_;
        // A ball that creeps into the border by a single point makes no sound, which keeps one
        // resting against the edge from clicking on and on.
        if (std::abs(lastPointX_ - pointX_) != 1) playCollision();
        // The ball goes back to where it was before this tick, so it is not left on or beyond the
        // border, where the next tick would count another hit.
        pointX_ = lastPointX_;
    }
    if (pointY_ <= upBorder_ || pointY_ >= downBorder_) {
        velocityX_ = lastVelocityX_;
        velocityY_ = -velocityY_ * (1 - k);
        lastVelocityY_ = velocityY_;
        if (std::abs(lastPointY_ - pointY_) != 1) playCollision();
        pointY_ = lastPointY_;
    }
    lastVelocityX_ = velocityX_;
    lastVelocityY_ = velocityY_;
    lastPointX_ = pointX_;
    lastPointY_ = pointY_;
}

void BounceBallViewController::playCollision() {
    ++collisions_;
    Helper::playSound(2);
}

void BounceBallViewController::playResultSound() { Helper::playSound(3); }

// ---- The result ----

void BounceBallViewController::showResultView() {
    if (!winInfo_) return;
    if (winInfo_->retCode == WinningInfo::kWon) showWinningResultView();
    else if (winInfo_->retCode == WinningInfo::kNotWon) showFailedResultView();
    else showCleanResultView();
}

void BounceBallViewController::showCleanResultView() {
    if (resultShown()) return;
    scoreBulletin_ = std::make_shared<BBScoreBulletin>(ui::Screen::mainScreen().bounds());
    scoreBulletin_->setDelegate(this);
    view()->addSubview(scoreBulletin_);
    // The scores are worked out in a later turn of the run loop, after the bulletin has been
    // added, because they may free memory and read and write files.
    fnd::RunLoop::main().performAfter(this, "caculateScore", 0.1, [this] { caculateScore(); });
}

void BounceBallViewController::showWinningResultView() { showActivityPage("bb_activity_winning.png", true); }
void BounceBallViewController::showFailedResultView() { showActivityPage("bb_activity_failed", false); }

void BounceBallViewController::showActivityPage(const char* background, bool store) {
    if (resultShown() || !winInfo_) return;
    // Stored only after the resultShown check, so the ticks that follow do not record the same win
    // again.
    if (store) WinningRecords::addWinningInfo(*winInfo_);
    activityResultView_ = std::make_shared<ActivityResultView>(ui::Screen::mainScreen().bounds());
    activityResultView_->imgVBg().setImage(ui::Image::imageNamed(background));
    activityResultView_->setDelegate(this);
    view()->addSubview(activityResultView_);
    // The thread gets a weak hold on the page and its own copy of the result. It therefore does
    // nothing if the page has gone before it starts, and it does not touch this controller or
    // winInfo_.
    std::weak_ptr<ActivityResultView> weak = activityResultView_;
    const WinningInfo info = *winInfo_;
    fnd::Thread::detachNewThread([weak, info] {
        auto page = weak.lock();
        if (!page) return;
        page->setWinInfo(info);
        // A view is let go on the main thread, should this be the last hold on it.
        fnd::RunLoop::main().post([page = std::move(page)] {});
    });
    fnd::RunLoop::main().performAfter(this, "playResultSound", 0.1, [this] { playResultSound(); });
}

void BounceBallViewController::caculateScore() {
    if (!scoreBulletin_) return;
    // These calls do more than read: scoreOfMemory may free memory and scoreOfSecurity records
    // today as a day played. They run in the order written.
    const int memory = scoreOfMemory(), health = scoreOfHealth(), security = scoreOfSecurity(), motion = scoreOfMotion();
    BBScoreBulletin& board = *scoreBulletin_;
    board.lblMemoryScore().setText(fnd::format("%d", {memory}));
    board.lblHealthScore().setText(fnd::format("%d", {health}));
    board.lblSecurityScore().setText(fnd::format("%d", {security}));
    board.lblMotionScore().setText(fnd::format("%d", {motion}));

    const std::string path = fnd::Bundle::main().pathForResource("BounceBallScoreRules", "plist");
    const auto rules = path.empty() ? std::nullopt : fnd::plist::readFile(path);
    const fnd::Value& rows = rules ? (*rules)["motion"] : fnd::Value::null();
    // A missing rules file, or one without a "motion" list, leaves the verdict's text and picture
    // unset; the scores and the total are still shown.
    if (auto row = rows.isArray() ? verdictRow(motion, rows.asArray().size()) : std::nullopt) {
        const fnd::Value& verdict = rows[*row];
        board.lblResult().setText(verdict["text"].asString(std::string()));
        board.setImgResult(ui::Image::imageNamed(verdict["icon"].asString(std::string())));
    }
    board.setIntTotalScore(memory + health + security + motion);
    playResultSound();
    board.setBInfoShown(true);
    // Rendered last, so that the picture for sharing contains the filled-in scores and total.
    shareImage_ = ui::renderImage(*view());
}

std::optional<std::size_t> BounceBallViewController::verdictRow(int motion, std::size_t rows) {
    // An empty table has no verdict to give.
    if (rows == 0) return std::nullopt;
    // Each row covers ten points, with the tens belonging to the lower row: 10 gives 0, 11 gives 1
    // and 35 gives 3. Scores past the table's end take its last row.
    const int index = motion <= 0 ? 0 : (motion - 1) / 10;
    return std::min(std::size_t(index), rows - 1);
}

int BounceBallViewController::memoryScoreFor(std::uint64_t freeBytes) {
    // The bands run from high to low, so the first one reached is the best: 120 MiB free misses
    // 200 and 150 and scores 15. Below 20 MiB the score is 0.
    for (const auto& [mebibytes, score] : kMemoryBands)
        if (freeBytes >= mebibytes * kGameMebibyte) return score;
    return 0;
}

int BounceBallViewController::scoreOfMemory() {
    std::uint64_t freeBytes = 0, totalBytes = 0;
    SysUtils::getfreeMem(&freeBytes, &totalBytes);
    // With less than 30 percent free, memory is freed and measured again, so the score reflects
    // the state afterwards. For 512 MiB in total the limit is 153.6 MiB.
    if (double(totalBytes) * 0.3 > double(freeBytes)) {
        SysUtils::freeUpMemory();
        SysUtils::getfreeMem(&freeBytes, &totalBytes);
    }
    return memoryScoreFor(freeBytes);
}

// Twelve facts about the app's use and settings give 2 points each, and an optimisation made today
// gives 3 more, for 27 at the most.
int BounceBallViewController::scoreOfHealth() {
    const DeviceCareHost& host = DeviceCareHost::shared();
    int score = 0;
    score += ask(host.trafficPlanSet) ? 2 : 0;
    score += ask(host.realtimeMonitoring) ? 2 : 0;
    score += canOpenCompanion("BatteryAppScheme") ? 2 : 0;
    score += ask(host.vaultPasswordSet) ? 2 : 0;
    score += ask(host.vaultWrongLimitSet) ? 2 : 0;
    score += ask(host.keeperPasswordSet) ? 2 : 0;
    score += ask(host.keeperWrongLimitSet) ? 2 : 0;
    const fnd::Value autoLogin = Configuration::objectForKey("KeyAutoLogin");
    // Only the stored text "1" counts here, unlike the settings read through setting(), which go
    // by truth.
    score += autoLogin.isString() && autoLogin.asString() == "1" ? 2 : 0;
    const std::int32_t contacts = Configuration::intForKey("KeyContactsNumberBackup");
    // kNoInt marks a missing number and has to be ruled out before the value is taken as a count.
    score += contacts != Configuration::kNoInt && contacts > 0 ? 2 : 0;
    score += canOpenCompanion("AntiTheftAppScheme") ? 2 : 0;
    score += setting("KeyAllowAutoCheckUpdate") ? 2 : 0;
    score += setting("KeyJoinUserExperience") ? 2 : 0;
    const fnd::Value optimised = Configuration::objectForKey("KeyLastOptimizeDate");
    if (optimised.isDate()) {
        // Both moments are reduced to the start of their day in the local time zone, so it is the
        // calendar day that counts, not the last 24 hours.
        const fnd::Calendar calendar(fnd::TimeZone::defaultTimeZone());
        if (calendar.startOfDay(optimised.asDate()) == calendar.startOfDay(fnd::Clock::now())) score += 3;
    }
    return score;
}

int BounceBallViewController::scoreOfPrizeTimes() const { return 5 * WinningRecords::numberOfWinningRecords(); }

int BounceBallViewController::scoreOfSecurity() {
    const std::string folder = devicecare::bounceBallFolder();
    // Without the folder nothing can be recorded. The 10 equals what a first recorded day gives
    // below, 1 + 9.
    if (!fnd::FileManager::fileExists(folder)) return 10 + scoreOfPrizeTimes();
    const std::string path = folder + "/History.plist";
    const fnd::Calendar calendar(fnd::TimeZone::defaultTimeZone());
    const fnd::Date today = calendar.startOfDay(fnd::Clock::now());
    auto read = devicecare::readPlist(path);
    fnd::Array days;
    if (read.value && read.value->isArray()) {
        days = read.value->asArray();
    } else if (read.unreadable || read.value) {
        // Not a list of days: kept aside, so the days it held are not lost to a one-day list.
        devicecare::setAside(path);
    }
    // A second game on the same day finds today's entry and adds none, so the score grows by days
    // played and not by games.
    const bool playedToday = std::any_of(days.begin(), days.end(), [&](const fnd::Value& day) {
        return day.isDate() && calendar.startOfDay(day.asDate()) == today;
    });
    if (!playedToday) {
        // Added to the list in memory even when the file is not written, so today counts in the
        // score either way.
        days.emplace_back(today);
        // Never over days that are there but could not be read.
        if (!read.cannotReadNow) devicecare::writePlist(path, fnd::Value(days));
    }
    return int(days.size()) + 9 + scoreOfPrizeTimes();
}

int BounceBallViewController::scoreOfMotion() const {
    // Only the shake count is capped; the average adds to it. With 130 strong ticks and an average
    // of 1.5, the score is 100 + 7 = 107.
    int score = std::min(countableTimes_, 100);
    if (averageAcceleration_ > 0) score += int(std::trunc(averageAcceleration_ * 5));
    return score;
}

// ---- The draw's answers ----

void BounceBallViewController::shakeResponse(ShakeResponse&, const WinningInfo& info) { winInfo_ = info; }
// An empty result stands in for the answer, here and on a timeout, because calculation waits until
// winInfo_ holds something.
void BounceBallViewController::requestFailed() { winInfo_ = WinningInfo(); }
void BounceBallViewController::requestTimeout() { winInfo_ = WinningInfo(); }

// ---- The result views' buttons ----

void BounceBallViewController::closeGame() {
    // The sensor is stopped on closing and not when the view disappears, so it keeps running while
    // the tips or records page is on top.
    RZMotionManager::sharedMotionManager().stopAccelerometerUpdates();
    if (auto* nav = navigationController()) nav->popViewControllerAnimated(false);
}

void BounceBallViewController::openTips() {
    if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<HigherScoreStrategyViewController>(), true);
}

void BounceBallViewController::openRecords() {
    if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<WinningHistoryViewController>(), true);
}

std::shared_ptr<const ui::Image> BounceBallViewController::shareImage() {
    // The score bulletin already has its picture from caculateScore. For an activity page it is
    // made at the first share and then reused.
    if (!shareImage_) shareImage_ = ui::renderImage(*view());
    return shareImage_;
}

void BounceBallViewController::share(DeviceCareShare post, bool animated) {
    auto* nav = navigationController();
    // Nothing is shared without a navigation controller, or when three or more pages are already
    // on its stack.
    if (!nav || nav->viewControllers().size() >= 3) return;
    post.image = shareImage();
    post.shareType = 1;
    const auto& screen = DeviceCareHost::shared().shareScreen;
    if (!screen) return;  // no share screen in this build
    // The host may also return no screen for this post, in which case nothing is pushed.
    if (auto shareScreen = screen(post)) nav->pushViewController(shareScreen, animated);
}

void BounceBallViewController::bounceBallScoreBulletin(BBScoreBulletin& board, int buttonIndex) {
    switch (buttonIndex) {
    case BBScoreBulletin::kClose: closeGame(); break;
    case BBScoreBulletin::kShare: {
        DeviceCareShare post;
        post.message = fnd::format(
            "优化内存，活动筋骨，一个都不能少！摇一摇，帮您养成经常保养手机和锻炼身体的好习惯！摇妹纸现在OUT啦，摇小球才是Fashion！每天摇一摇，越摇越健康！今天我%d分，你呢？",
            {board.intTotalScore()});
        post.hidden = deviceCareText("Link: ") + fnd::Bundle::main().settingString("ProductWebAddress");
        share(std::move(post), false);
        break;
    }
    case BBScoreBulletin::kTips: openTips(); break;
    case BBScoreBulletin::kRecords: openRecords(); break;
    default: break;
    }
}

void BounceBallViewController::activityResultView(ActivityResultView& page, int buttonIndex) {
    switch (buttonIndex) {
    case ActivityResultView::kClose: closeGame(); break;
    case ActivityResultView::kShare: {
        const WinningInfo info = page.winInfo();
        DeviceCareShare post;
        // The text comes from the draw's answer, not from a score; a missing comment or hidden
        // part becomes an empty string.
        post.message = info.comment.value_or("");
        post.hidden = info.hidden.value_or("");
        share(std::move(post), true);
        break;
    }
    case ActivityResultView::kTips: openTips(); break;
    case ActivityResultView::kRecords: openRecords(); break;
    default: break;
    }
}
