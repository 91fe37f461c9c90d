#include "UI/MoviePlayerViewController.h"

#include <cmath>

#include "Device/VideoReader.h"
#include "Foundation/Clock.h"
#include "Foundation/Format.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Timer.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Screen.h"
#include "UI/SystemText.h"

namespace ui {

const char* const MoviePlayerPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";
const char* const MoviePlayerPlaybackDidFinishReasonUserInfoKey = "MPMoviePlayerPlaybackDidFinishReasonUserInfoKey";

namespace {
// The picture is refreshed this often while playing; the time shows whole seconds.
constexpr double kPlayerTick = 0.25;
constexpr double kPlayerBarHeight = 44;
// Frames are decoded no larger than the screen shows them at double density.
constexpr int kPlayerFrameSide = 960;

std::string playerClock(double seconds) {
    const long s = std::isfinite(seconds) && seconds > 0 ? long(seconds) : 0;
    return s >= 3600 ? fnd::format("%02ld:%02ld:%02ld", {s / 3600, s / 60 % 60, s % 60})
                     : fnd::format("%02ld:%02ld", {s / 60, s % 60});
}
}  // namespace

// ---- The player ----

MoviePlayerController::MoviePlayerController(std::string path) : path_(std::move(path)) {}

MoviePlayerController::~MoviePlayerController() {
    if (timer_) timer_->invalidate();
}

double MoviePlayerController::currentPlaybackTime() const {
    double t = 0;
    if (state_ == MoviePlaybackState::Playing) t = fnd::Clock::monotonic() - startedAt_;
    else if (state_ == MoviePlaybackState::Paused) t = pausedAt_;
    return duration_ > 0 ? std::min(t, duration_) : t;
}

void MoviePlayerController::play() {
    if (state_ == MoviePlaybackState::Playing || finished_) return;
    if (!reader_) {
        reader_ = dev::VideoReader::open(path_);
        if (!reader_) {
            // Told on the next turn of the main loop, as the phone tells it after play returns.
            std::weak_ptr<bool> alive = alive_;
            fnd::RunLoop::main().post([this, alive] {
                if (!alive.expired()) finish(MovieFinishReason::PlaybackError);
            });
            return;
        }
        const double d = reader_->duration();
        duration_ = std::isfinite(d) && d > 0 ? d : 0;
    }
    startedAt_ = fnd::Clock::monotonic() - (state_ == MoviePlaybackState::Paused ? pausedAt_ : 0);
    state_ = MoviePlaybackState::Playing;
    timer_ = fnd::Timer::scheduledTimer(kPlayerTick, true, [this](fnd::Timer&) { tick(); });
    if (owner_) owner_->showPosition();
}

void MoviePlayerController::pause() {
    if (state_ != MoviePlaybackState::Playing) return;
    pausedAt_ = currentPlaybackTime();
    state_ = MoviePlaybackState::Paused;
    if (timer_) timer_->invalidate();
}

void MoviePlayerController::stop() {
    state_ = MoviePlaybackState::Stopped;
    pausedAt_ = 0;
    if (timer_) timer_->invalidate();
}

void MoviePlayerController::tick() {
    if (state_ != MoviePlaybackState::Playing) return;
    if (fnd::Clock::monotonic() - startedAt_ >= duration_) return finish(MovieFinishReason::PlaybackEnded);
    if (owner_) owner_->showPosition();
}

void MoviePlayerController::finish(MovieFinishReason reason) {
    if (finished_) return;
    // The observers may let the controller go: it stays until the end of this call.
    std::shared_ptr<ViewController> keep = owner_ ? owner_->shared_from_this() : nullptr;
    if (reason == MovieFinishReason::PlaybackEnded && owner_) owner_->showPosition();
    finished_ = true;
    stop();
    fnd::NotificationCenter::defaultCenter().post(MoviePlayerPlaybackDidFinishNotification, this,
                                                  fnd::Value(fnd::Dictionary{{MoviePlayerPlaybackDidFinishReasonUserInfoKey,
                                                                              fnd::Value(int(reason))}}));
    if (owner_) owner_->playerFinished();
}

// ---- The screen ----

MoviePlayerViewController::MoviePlayerViewController(std::string path)
    : player_(std::make_unique<MoviePlayerController>(std::move(path))) {
    player_->owner_ = this;
}

MoviePlayerViewController::~MoviePlayerViewController() { player_->owner_ = nullptr; }

void MoviePlayerViewController::loadView() {
    const Rect bounds({0, 0}, Screen::mainScreen().bounds().size);
    auto root = std::make_shared<View>(bounds);
    root->setBackgroundColor(Color::black());
    frameView_ = std::make_shared<ImageView>(bounds);
    frameView_->setContentMode(ContentMode::ScaleAspectFit);
    frameView_->setBackgroundColor(Color::black());
    frameView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    root->addSubview(frameView_);

    auto bar = std::make_shared<View>(Rect(0, 0, bounds.width(), kPlayerBarHeight));
    bar->setBackgroundColor(Color(0.1, 0.1, 0.1, 0.85));
    done_ = std::make_shared<Button>(Rect(6, 7, 62, 30));
    done_->setTitle(systemText("Done"));
    labelInEnglish(*done_, "Done");
    done_->setTitleColor(Color::whiteColor());
    done_->titleLabel().setFont(Font::boldSystemFontOfSize(15));
    done_->setBackgroundColor(Color(0.22, 0.42, 0.8));
    done_->layer().setCornerRadius(5);
    done_->addTarget(this, [this] { player_->finish(MovieFinishReason::UserExited); }, ControlEventTouchUpInside);
    bar->addSubview(done_);
    auto clockLabel = [](const Rect& frame, TextAlignment alignment) {
        auto l = std::make_shared<Label>(frame);
        l->setBackgroundColor(Color::clear());
        l->setTextColor(Color::whiteColor());
        l->setFont(Font::systemFontOfSize(15));
        l->setTextAlignment(alignment);
        return l;
    };
    elapsed_ = clockLabel(Rect(80, 12, 80, 20), TextAlignment::Center);
    length_ = clockLabel(Rect(bounds.width() - 90, 12, 80, 20), TextAlignment::Right);
    bar->addSubview(elapsed_);
    bar->addSubview(length_);
    root->addSubview(bar);
    setView(root);
    showPosition();
}

void MoviePlayerViewController::showPosition() {
    if (!isViewLoaded()) return;
    const double t = player_->currentPlaybackTime();
    elapsed_->setText(playerClock(t));
    length_->setText(playerClock(std::round(player_->duration())));
    const long tick = long(t / kPlayerTick);
    if (!player_->reader_ || tick == shownTick_) return;
    shownTick_ = tick;
    if (auto frame = player_->reader_->frameAt(t, kPlayerFrameSide)) frameView_->setImage(Image::imageWithBitmap(*frame, 2.0));
}

void MoviePlayerViewController::playerFinished() {
    if (presentingViewController()) dismissViewControllerAnimated(true);
}

}  // namespace ui
