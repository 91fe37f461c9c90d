#pragma once
// The shared audio session, simulated: category, activation and the mix-with-others property;
// the input hardware (whether a microphone is there, its rate and channels) and interruptions,
// told to the session's delegate on the main thread. Tests and the simulator can make a step fail.
#include <string>

namespace dev {

inline constexpr const char* AVAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
inline constexpr const char* AVAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";

class AudioSessionDelegate {
public:
    virtual ~AudioSessionDelegate() = default;
    virtual void beginInterruption() {}
    // Flags: kAudioSessionInterruptionFlagShouldResume when the system suggests resuming.
    virtual void endInterruptionWithFlags(unsigned flags) { (void)flags; }
    virtual void inputIsAvailableChanged(bool available) { (void)available; }
};

inline constexpr unsigned kAudioSessionInterruptionFlagShouldResume = 1;

class AudioSession {
public:
    static AudioSession& sharedInstance();

    // Each returns false (the step's error) when the simulation makes it fail.
    bool setActive(bool active);
    bool setCategory(const std::string& category);
    // The "cmix" property: playback mixes with other applications' sound.
    bool setMixWithOthers(bool mix);

    bool isActive() const;
    std::string category() const;
    bool mixesWithOthers() const;

    // The input hardware: available while the microphone is there.
    bool inputIsAvailable() const;
    double currentHardwareSampleRate() const;
    // 0 without a microphone.
    unsigned currentHardwareInputNumberOfChannels() const;

    // Not owned; the owner clears it before it goes.
    void setDelegate(AudioSessionDelegate* delegate);
    AudioSessionDelegate* delegate() const;
    bool isInterrupted() const;

    // Simulation. An interruption (a call, an alarm) pauses every input queue and playing player,
    // then tells the delegate; its end tells them in turn.
    void simulateInterruptionBegin();
    void simulateInterruptionEnd(unsigned flags = kAudioSessionInterruptionFlagShouldResume);
    void simulateHardwareSampleRate(double rate);
    // The microphone tells the session when it comes or goes.
    void notifyInputAvailability(bool available);

    enum class Step { Activate, Deactivate, Category, MixProperty };
    void simulateFailure(Step step, bool fails);
    void resetSimulation();

private:
    AudioSession() = default;
    struct State;
    State& state() const;
};

}  // namespace dev
