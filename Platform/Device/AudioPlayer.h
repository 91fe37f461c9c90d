#pragma once
// The audio player and system sounds, simulated: nothing is heard, everything is recorded, and
// the simulation can interrupt playback as an incoming call does on the phone. Linear PCM in CAF or
// WAVE is taken from the file's header (so an hour-long recording opens at once); other sounds
// (AIFF, MP3) are decoded whole when the player is made. A sound that would not play gives no
// player. Playing moves on the process clock: the position follows it and the delegate hears of
// the end on the main run loop.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dev {

class AudioPlayer;

class AudioPlayerDelegate {
public:
    virtual ~AudioPlayerDelegate() = default;
    virtual void audioPlayerBeginInterruption(AudioPlayer&) {}
    virtual void audioPlayerEndInterruption(AudioPlayer&) {}
    // The sound played to its end (after its loops); not sent for stop() or pause().
    virtual void audioPlayerDidFinishPlaying(AudioPlayer&, bool successfully) { (void)successfully; }
};

class AudioPlayer : public std::enable_shared_from_this<AudioPlayer> {
public:
    // Null when the file is missing or does not decode to samples.
    static std::shared_ptr<AudioPlayer> create(const std::string& path);
    ~AudioPlayer();

    bool prepareToPlay();
    bool play();
    void pause();
    void stop();
    bool isPlaying() const;
    void setVolume(float v);
    float volume() const;
    // -1 loops for ever.
    void setNumberOfLoops(int n);
    int numberOfLoops() const;
    void setDelegate(AudioPlayerDelegate* delegate);  // not owned
    const std::string& path() const { return path_; }
    // Seconds of sound in the file; above 0 for every player there is.
    double duration() const { return duration_; }
    // Seconds into the sound, 0 .. duration; kept while paused, back to 0 after stop() and at the end.
    double currentTime() const;
    void setCurrentTime(double seconds);

    // Simulation: an interruption pauses every playing player and tells its delegate; its end
    // tells the delegates of the players it paused.
    static void simulateInterruptionBegin();
    static void simulateInterruptionEnd();
    // Paths of every play() that started playback, in order.
    static std::vector<std::string> playLog();
    static int playingCount();
    static void clearLog();

private:
    AudioPlayer(std::string path, double duration) : path_(std::move(path)), duration_(duration) {}
    std::string path_;
    double duration_ = 0;
    bool playing_ = false;
    bool prepared_ = false;
    bool interrupted_ = false;
    double position_ = 0;    // at playStart_ (seconds into the loops played)
    double playStart_ = 0;   // monotonic time of the last play()
    std::uint64_t playGeneration_ = 0;
    double positionLocked() const;
    void scheduleFinishLocked();
    void finish(std::uint64_t generation);
    float volume_ = 1.0f;
    int loops_ = 0;
    AudioPlayerDelegate* delegate_ = nullptr;
};

inline constexpr std::uint32_t kSystemSoundID_Vibrate = 4095;

// System sounds: the system's own by number (1104 the keyboard click, the vibration above), and
// sounds made from a sound file. Playing is recorded, not heard.
class SystemSound {
public:
    // A sound from a file (WAVE, AIFF, CAF or MP3): its identifier, or 0 when the file is missing or
    // does not decode. Such identifiers never collide with the system's numbers.
    static std::uint32_t createWithFile(const std::string& path);
    // Lets a made sound go; its identifier then plays nothing.
    static void dispose(std::uint32_t soundId);
    // The file a made sound plays, or empty.
    static std::string pathOf(std::uint32_t soundId);
    // Records the sound as played; a made sound that was disposed of (or never made) plays nothing.
    static void play(std::uint32_t soundId);
    static std::vector<std::uint32_t> played();
    static void clearLog();
};

}  // namespace dev
