#pragma once
// The shared audio session, simulated: category, activation and the mix-with-others property.
// Tests and the simulator can make a step fail.
#include <string>

namespace dev {

inline constexpr const char* AVAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
inline constexpr const char* AVAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";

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

    enum class Step { Activate, Deactivate, Category, MixProperty };
    void simulateFailure(Step step, bool fails);
    void resetSimulation();

private:
    AudioSession() = default;
    struct State;
    State& state() const;
};

}  // namespace dev
