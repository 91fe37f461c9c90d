#pragma once
// The system's movie player, stood in for over the device's video reader: a full-screen controller
// that plays a video file on the process clock, showing the frame on show and the time played
// beside the video's length, with a Done button. Playback finishes at the end of the video, on
// Done, or at once when the file does not read as a video; each way posts
// MoviePlayerPlaybackDidFinishNotification (the player as its object, the reason in its user info)
// and the controller dismisses itself when it was presented.
#include <memory>
#include <string>

#include "UI/ViewController.h"

namespace dev {
class VideoReader;
}
namespace fnd {
class Timer;
}

namespace ui {

class Button;
class ImageView;
class Label;
class MoviePlayerViewController;

extern const char* const MoviePlayerPlaybackDidFinishNotification;
// The user-info key of the reason, a MovieFinishReason as an integer.
extern const char* const MoviePlayerPlaybackDidFinishReasonUserInfoKey;

enum class MovieFinishReason { PlaybackEnded = 0, PlaybackError = 1, UserExited = 2 };
enum class MovieSourceType { Unknown, File, Streaming };
enum class MoviePlaybackState { Stopped, Playing, Paused };

class MoviePlayerController {
public:
    explicit MoviePlayerController(std::string path);
    ~MoviePlayerController();
    MoviePlayerController(const MoviePlayerController&) = delete;
    MoviePlayerController& operator=(const MoviePlayerController&) = delete;

    const std::string& contentURL() const { return path_; }
    MovieSourceType movieSourceType = MovieSourceType::Unknown;

    // Starts from the beginning (or goes on after a pause); a file that is no video finishes at
    // once with PlaybackError.
    void play();
    void pause();
    // Stops without a finish notification (the app's own stop).
    void stop();
    MoviePlaybackState playbackState() const { return state_; }
    // Seconds played, on the process clock.
    double currentPlaybackTime() const;
    // The video's length; 0 until it is read.
    double duration() const { return duration_; }

private:
    friend class MoviePlayerViewController;
    void finish(MovieFinishReason reason);
    void tick();

    std::string path_;
    std::unique_ptr<dev::VideoReader> reader_;
    std::shared_ptr<fnd::Timer> timer_;
    MoviePlaybackState state_ = MoviePlaybackState::Stopped;
    double duration_ = 0;
    double startedAt_ = 0;  // monotonic seconds, less what was played before a pause
    double pausedAt_ = 0;
    bool finished_ = false;
    MoviePlayerViewController* owner_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class MoviePlayerViewController : public ViewController {
public:
    explicit MoviePlayerViewController(std::string path);
    ~MoviePlayerViewController() override;
    std::string className() const override { return "MoviePlayerViewController"; }

    MoviePlayerController& moviePlayer() { return *player_; }
    void loadView() override;

    ImageView* frameView() const { return frameView_.get(); }
    Label* elapsedLabel() const { return elapsed_.get(); }
    Label* durationLabel() const { return length_.get(); }

private:
    friend class MoviePlayerController;
    // Shows the frame and the time at the player's position.
    void showPosition();
    void playerFinished();

    std::unique_ptr<MoviePlayerController> player_;
    std::shared_ptr<ImageView> frameView_;
    std::shared_ptr<Label> elapsed_, length_;
    std::shared_ptr<Button> done_;
    long shownTick_ = -1;  // the tick whose frame shows
};

}  // namespace ui
