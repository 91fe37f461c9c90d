#pragma once
// The audio player and system sounds, simulated: nothing is heard, everything is recorded, and
// the simulation can interrupt playback as an incoming call does on the phone. A player decodes its
// whole file (WAVE, AIFF, CAF or MP3) when created, so a sound that would not play gives no player.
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
