/*
 * Keeps simulated players and system sounds in one process-wide registry, whose single lock also
 * guards the changing state of the players. A player's position is not ticked forward but worked
 * out from a stored position and the clock time it was stored at. Playing posts one finish task to
 * the main run loop; each change that makes the task stale raises a generation number, and a task
 * carrying an older number does nothing. Delegates are called after the lock is released.
 */
#include "Device/AudioPlayer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "Device/AudioDecoder.h"
#include "Device/MediaAsset.h"
#include "Foundation/Clock.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"

namespace dev {

namespace {
// Made sounds count up from here, above every system sound number.
constexpr std::uint32_t kFirstMadeSound = 0x10000;

struct PlayerRegistry {
    std::recursive_mutex lock;
    // Plain pointers that keep no player alive: create() enters them and the destructor takes them
    // out.
    std::vector<AudioPlayer*> players;
    std::vector<std::string> plays;
    std::vector<std::uint32_t> sounds;
    std::map<std::uint32_t, std::string> madeSounds;
    std::uint32_t nextMade = kFirstMadeSound;
};

PlayerRegistry& playerRegistry() {
    // Left allocated for the life of the process, so a player destroyed during exit still finds
    // the registry and its lock. The reset hook empties the two logs only; players, made sounds
    // and the next identifier stay.
    static PlayerRegistry* r = [] {
        auto* reg = new PlayerRegistry;
        fnd::Sandbox::addResetHook([reg] {
            std::lock_guard g(reg->lock);
            reg->plays.clear();
            reg->sounds.clear();
        });
        return reg;
    }();
    return *r;
}
}  // namespace

namespace {
// Seconds of sound in the file, 0 when it would not play.
double playableDuration(const std::string& path) {
    if (path.empty()) return 0;
    if (auto layout = MediaAsset(path).pcmLayout(); layout && layout->duration() > 0) return layout->duration();
    // Without a usable layout the whole sound is decoded just to learn its length, and the samples
    // are dropped on return.
    PCMAudio sound;
    std::string error;
    return decodeAudioFile(path, sound, error) ? sound.duration() : 0;
}
}  // namespace

std::shared_ptr<AudioPlayer> AudioPlayer::create(const std::string& path) {
    const double duration = playableDuration(path);
    // A length above 0 is a rule the rest relies on: currentTime() divides by it.
    if (duration <= 0) return nullptr;
    std::shared_ptr<AudioPlayer> p(new AudioPlayer(path, duration));
    auto& r = playerRegistry();
    std::lock_guard g(r.lock);
    r.players.push_back(p.get());
    return p;
}

AudioPlayer::~AudioPlayer() {
    auto& r = playerRegistry();
    std::lock_guard g(r.lock);
    std::erase(r.players, this);
}

bool AudioPlayer::prepareToPlay() {
    std::lock_guard g(playerRegistry().lock);
    prepared_ = true;
    return true;
}

// Where playing stands: seconds into all the loops so far.
double AudioPlayer::positionLocked() const {
    return playing_ ? position_ + (fnd::Clock::monotonic() - playStart_) : position_;
}

double AudioPlayer::currentTime() const {
    std::lock_guard g(playerRegistry().lock);
    const double at = positionLocked();
    if (loops_ == 0) return std::min(at, duration_);
    // Takes off the whole passes: 10 seconds into a 4-second sound is 10 - 4 * 2 = 2. Without
    // loops the position stops at the end instead of wrapping to 0.
    return std::min(duration_, at - duration_ * std::floor(at / duration_));
}

void AudioPlayer::setCurrentTime(double seconds) {
    std::lock_guard g(playerRegistry().lock);
    position_ = std::clamp(seconds, 0.0, duration_);
    // The clock start moves along with the position; otherwise the time played before the jump
    // would be added to the new place.
    playStart_ = fnd::Clock::monotonic();
    if (playing_) scheduleFinishLocked();
}

// Expects position_ to hold as of now, so callers bring it up to date first. The new generation
// retires the task posted before, also when endless looping posts none. The weak pointer lets a
// player be destroyed while its task waits.
void AudioPlayer::scheduleFinishLocked() {
    const std::uint64_t gen = ++playGeneration_;
    if (loops_ < 0) return;
    // A 4-second sound with 2 extra loops, 1 second in, has 4 * 3 - 1 = 11 seconds left. Cutting
    // the loops to fewer than were already played gives a negative rest, which ends the sound at
    // the next turn.
    const double left = duration_ * (loops_ + 1) - position_;
    std::weak_ptr<AudioPlayer> weak = weak_from_this();
    fnd::RunLoop::main().postAfter(std::max(left, 0.0), [weak, gen] {
        if (auto p = weak.lock()) p->finish(gen);
    });
}

void AudioPlayer::finish(std::uint64_t generation) {
    AudioPlayerDelegate* delegate;
    {
        std::lock_guard g(playerRegistry().lock);
        // A pause, stop, jump or change of loops since the task was posted shows here as a stopped
        // player or another generation.
        if (!playing_ || generation != playGeneration_) return;
        playing_ = false;
        position_ = 0;
        delegate = delegate_;
    }
    if (delegate) delegate->audioPlayerDidFinishPlaying(*this, true);
}

bool AudioPlayer::play() {
    auto& r = playerRegistry();
    std::lock_guard g(r.lock);
    prepared_ = true;
    // Calling play() on a playing sound neither logs it again nor moves its position or its end.
    if (!playing_) {
        r.plays.push_back(path_);
        playStart_ = fnd::Clock::monotonic();
        playing_ = true;
        scheduleFinishLocked();
    }
    // A player started again during an interruption is no longer told when that interruption ends.
    interrupted_ = false;
    return true;
}

void AudioPlayer::pause() {
    std::lock_guard g(playerRegistry().lock);
    // Must come before playing_ is cleared: positionLocked() adds the elapsed time only while
    // playing.
    position_ = positionLocked();
    playing_ = false;
    ++playGeneration_;
}

void AudioPlayer::stop() {
    std::lock_guard g(playerRegistry().lock);
    playing_ = false;
    prepared_ = false;
    position_ = 0;
    ++playGeneration_;
}

bool AudioPlayer::isPlaying() const {
    std::lock_guard g(playerRegistry().lock);
    return playing_;
}

void AudioPlayer::setVolume(float v) {
    std::lock_guard g(playerRegistry().lock);
    volume_ = std::clamp(v, 0.0f, 1.0f);
}

float AudioPlayer::volume() const {
    std::lock_guard g(playerRegistry().lock);
    return volume_;
}

void AudioPlayer::setNumberOfLoops(int n) {
    std::lock_guard g(playerRegistry().lock);
    loops_ = n;
    if (playing_) {
        // The time played so far goes into position_ before rescheduling, which counts the rest
        // from there.
        position_ = positionLocked();
        playStart_ = fnd::Clock::monotonic();
        scheduleFinishLocked();
    }
}

int AudioPlayer::numberOfLoops() const {
    std::lock_guard g(playerRegistry().lock);
    return loops_;
}

void AudioPlayer::setDelegate(AudioPlayerDelegate* delegate) {
    std::lock_guard g(playerRegistry().lock);
    delegate_ = delegate;
}

void AudioPlayer::simulateInterruptionBegin() {
    auto& r = playerRegistry();
    // Holding strong references keeps the players alive through the calls below, and calling after
    // the loop lets a delegate create or release players without changing the list being walked.
    std::vector<std::shared_ptr<AudioPlayer>> hit;
    {
        std::lock_guard g(r.lock);
        for (auto* p : r.players)
            if (p->playing_) {
                p->position_ = p->positionLocked();
                p->playing_ = false;
                ++p->playGeneration_;
                p->interrupted_ = true;
                if (auto sp = p->weak_from_this().lock()) hit.push_back(sp);
            }
    }
    for (auto& p : hit)
        if (p->delegate_) p->delegate_->audioPlayerBeginInterruption(*p);
}

// Only clears the mark and tells the delegates; playback stays paused until someone calls play().
void AudioPlayer::simulateInterruptionEnd() {
    auto& r = playerRegistry();
    std::vector<std::shared_ptr<AudioPlayer>> hit;
    {
        std::lock_guard g(r.lock);
        for (auto* p : r.players)
            if (p->interrupted_) {
                p->interrupted_ = false;
                if (auto sp = p->weak_from_this().lock()) hit.push_back(sp);
            }
    }
    for (auto& p : hit)
        if (p->delegate_) p->delegate_->audioPlayerEndInterruption(*p);
}

std::vector<std::string> AudioPlayer::playLog() {
    std::lock_guard g(playerRegistry().lock);
    return playerRegistry().plays;
}

int AudioPlayer::playingCount() {
    auto& r = playerRegistry();
    std::lock_guard g(r.lock);
    return int(std::count_if(r.players.begin(), r.players.end(), [](AudioPlayer* p) { return p->playing_; }));
}

// Empties the system sound log as well, while SystemSound::clearLog leaves the players' log alone.
void AudioPlayer::clearLog() {
    std::lock_guard g(playerRegistry().lock);
    playerRegistry().plays.clear();
    playerRegistry().sounds.clear();
}

std::uint32_t SystemSound::createWithFile(const std::string& path) {
    PCMAudio sound;
    std::string error;
    // The decode is only a check that the file would play; what is kept is its path.
    if (path.empty() || !decodeAudioFile(path, sound, error) || sound.duration() <= 0) return 0;
    auto& r = playerRegistry();
    std::lock_guard g(r.lock);
    // Counts on even after dispose(), so an old identifier does not come to mean a newer sound.
    std::uint32_t id = r.nextMade++;
    r.madeSounds[id] = path;
    return id;
}

void SystemSound::dispose(std::uint32_t soundId) {
    std::lock_guard g(playerRegistry().lock);
    playerRegistry().madeSounds.erase(soundId);
}

std::string SystemSound::pathOf(std::uint32_t soundId) {
    auto& r = playerRegistry();
    std::lock_guard g(r.lock);
    auto it = r.madeSounds.find(soundId);
    return it == r.madeSounds.end() ? std::string() : it->second;
}

void SystemSound::play(std::uint32_t soundId) {
    auto& r = playerRegistry();
    std::lock_guard g(r.lock);
    // System numbers are recorded unchecked, so 1104 is logged, but 0x10000 is logged only while
    // it is in the table.
    if (soundId >= kFirstMadeSound && !r.madeSounds.count(soundId)) return;
    r.sounds.push_back(soundId);
}

std::vector<std::uint32_t> SystemSound::played() {
    std::lock_guard g(playerRegistry().lock);
    return playerRegistry().sounds;
}

void SystemSound::clearLog() {
    std::lock_guard g(playerRegistry().lock);
    playerRegistry().sounds.clear();
}

}  // namespace dev
