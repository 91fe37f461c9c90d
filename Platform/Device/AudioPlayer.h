#pragma once
// The audio player and system sounds, simulated: nothing is heard, everything is recorded, and
// the simulation can interrupt playback as an incoming call does on the phone.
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
    // Null when the file is missing or is not a RIFF/WAVE sound.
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

    // Simulation: an interruption pauses every playing player and tells its delegate; its end
    // tells the delegates of the players it paused.
    static void simulateInterruptionBegin();
    static void simulateInterruptionEnd();
    // Paths of every play() that started playback, in order.
    static std::vector<std::string> playLog();
    static int playingCount();
    static void clearLog();

private:
    explicit AudioPlayer(std::string path) : path_(std::move(path)) {}
    std::string path_;
    bool playing_ = false;
    bool prepared_ = false;
    bool interrupted_ = false;
    float volume_ = 1.0f;
    int loops_ = 0;
    AudioPlayerDelegate* delegate_ = nullptr;
};

inline constexpr std::uint32_t kSystemSoundID_Vibrate = 4095;

class SystemSound {
public:
    static void play(std::uint32_t soundId);
    static std::vector<std::uint32_t> played();
    static void clearLog();
};

}  // namespace dev
