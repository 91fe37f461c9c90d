#include "Device/AudioPlayer.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "Device/AudioDecoder.h"
#include "Foundation/Sandbox.h"

namespace dev {

namespace {
// Made sounds count up from here, above every system sound number.
constexpr std::uint32_t kFirstMadeSound = 0x10000;

struct Registry {
    std::recursive_mutex lock;
    std::vector<AudioPlayer*> players;
    std::vector<std::string> plays;
    std::vector<std::uint32_t> sounds;
    std::map<std::uint32_t, std::string> madeSounds;
    std::uint32_t nextMade = kFirstMadeSound;
};

Registry& registry() {
    static Registry* r = [] {
        auto* reg = new Registry;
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

std::shared_ptr<AudioPlayer> AudioPlayer::create(const std::string& path) {
    PCMAudio sound;
    std::string error;
    if (path.empty() || !decodeAudioFile(path, sound, error) || sound.duration() <= 0) return nullptr;
    std::shared_ptr<AudioPlayer> p(new AudioPlayer(path, sound.duration()));
    auto& r = registry();
    std::lock_guard g(r.lock);
    r.players.push_back(p.get());
    return p;
}

AudioPlayer::~AudioPlayer() {
    auto& r = registry();
    std::lock_guard g(r.lock);
    std::erase(r.players, this);
}

bool AudioPlayer::prepareToPlay() {
    std::lock_guard g(registry().lock);
    prepared_ = true;
    return true;
}

bool AudioPlayer::play() {
    auto& r = registry();
    std::lock_guard g(r.lock);
    prepared_ = true;
    if (!playing_) r.plays.push_back(path_);
    playing_ = true;
    interrupted_ = false;
    return true;
}

void AudioPlayer::pause() {
    std::lock_guard g(registry().lock);
    playing_ = false;
}

void AudioPlayer::stop() {
    std::lock_guard g(registry().lock);
    playing_ = false;
    prepared_ = false;
}

bool AudioPlayer::isPlaying() const {
    std::lock_guard g(registry().lock);
    return playing_;
}

void AudioPlayer::setVolume(float v) {
    std::lock_guard g(registry().lock);
    volume_ = std::clamp(v, 0.0f, 1.0f);
}

float AudioPlayer::volume() const {
    std::lock_guard g(registry().lock);
    return volume_;
}

void AudioPlayer::setNumberOfLoops(int n) {
    std::lock_guard g(registry().lock);
    loops_ = n;
}

int AudioPlayer::numberOfLoops() const {
    std::lock_guard g(registry().lock);
    return loops_;
}

void AudioPlayer::setDelegate(AudioPlayerDelegate* delegate) {
    std::lock_guard g(registry().lock);
    delegate_ = delegate;
}

void AudioPlayer::simulateInterruptionBegin() {
    auto& r = registry();
    std::vector<std::shared_ptr<AudioPlayer>> hit;
    {
        std::lock_guard g(r.lock);
        for (auto* p : r.players)
            if (p->playing_) {
                p->playing_ = false;
                p->interrupted_ = true;
                if (auto sp = p->weak_from_this().lock()) hit.push_back(sp);
            }
    }
    for (auto& p : hit)
        if (p->delegate_) p->delegate_->audioPlayerBeginInterruption(*p);
}

void AudioPlayer::simulateInterruptionEnd() {
    auto& r = registry();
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
    std::lock_guard g(registry().lock);
    return registry().plays;
}

int AudioPlayer::playingCount() {
    auto& r = registry();
    std::lock_guard g(r.lock);
    return int(std::count_if(r.players.begin(), r.players.end(), [](AudioPlayer* p) { return p->playing_; }));
}

void AudioPlayer::clearLog() {
    std::lock_guard g(registry().lock);
    registry().plays.clear();
    registry().sounds.clear();
}

std::uint32_t SystemSound::createWithFile(const std::string& path) {
    PCMAudio sound;
    std::string error;
    if (path.empty() || !decodeAudioFile(path, sound, error) || sound.duration() <= 0) return 0;
    auto& r = registry();
    std::lock_guard g(r.lock);
    std::uint32_t id = r.nextMade++;
    r.madeSounds[id] = path;
    return id;
}

void SystemSound::dispose(std::uint32_t soundId) {
    std::lock_guard g(registry().lock);
    registry().madeSounds.erase(soundId);
}

std::string SystemSound::pathOf(std::uint32_t soundId) {
    auto& r = registry();
    std::lock_guard g(r.lock);
    auto it = r.madeSounds.find(soundId);
    return it == r.madeSounds.end() ? std::string() : it->second;
}

void SystemSound::play(std::uint32_t soundId) {
    auto& r = registry();
    std::lock_guard g(r.lock);
    if (soundId >= kFirstMadeSound && !r.madeSounds.count(soundId)) return;
    r.sounds.push_back(soundId);
}

std::vector<std::uint32_t> SystemSound::played() {
    std::lock_guard g(registry().lock);
    return registry().sounds;
}

void SystemSound::clearLog() {
    std::lock_guard g(registry().lock);
    registry().sounds.clear();
}

}  // namespace dev
