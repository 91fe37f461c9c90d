#pragma once
// The call-blocking engine: observes the telephony centre's call notifications, judges every new
// incoming call by the blocking mode and the store's lists, hangs blocked calls up, records them
// in the history and tells the user; starts the caller display for calls it lets through and for
// outgoing calls; keeps the app alive in the background with a silent sound loop.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <functional>
#include <set>
#include <string>

#include "Device/AudioPlayer.h"
#include "Foundation/Value.h"

namespace dev {
class Call;
}
class CIDataManager;
class CIAlertView;

class CIEngine : public dev::AudioPlayerDelegate {
public:
    using CallRef = std::shared_ptr<dev::Call>;

    static CIEngine& sharedEngine();

    void start();
    void stop();
    bool canStartEngineInBg() const { return canStartEngineInBg_; }
    void setCanStartEngineInBg(bool can) { canStartEngineInBg_ = can; }
    void startEngineInBackground();
    void stopEngineInBackground();

    bool hasCalling(const CallRef& call) const;
    void addCalling(const CallRef& call);
    void removeCalling(const CallRef& call);
    bool hasCallingWithoutPhone(const CallRef& call) const;
    void addCallingWithoutPhone(const CallRef& call);
    void removeCallingWithoutPhone(const CallRef& call);
    void setAlertContext(const void* key, const CallRef& call);
    CallRef getAlertContextWithKey(const void* key) const;
    void removeAlertContextWithKey(const void* key);
    void setCall(const CallRef& call, int status);
    int getStatusOfCalling(const CallRef& call) const;
    void removeStatusOfCalling(const CallRef& call);

    void showLocationAlertWithCall(const CallRef& call, const std::string& location, int status);
    std::string getAlertMsgWithPhone(const std::string& number);

    void audioPlayerBeginInterruption(dev::AudioPlayer& player) override;
    void audioPlayerEndInterruption(dev::AudioPlayer&) override {}
    void beginInterruption() {}
    void endInterruption() {}

    // The interception type that blocks a ringing call from this number in the stored mode, or
    // none. Mode 2 without address-book access falls back to the black list and stores mode 0.
    std::optional<std::string> judgeIncomingNumber(const std::optional<std::string>& number);

    // Wiring the application shell provides: whether the app is in the background, and the
    // delegate's setBadgeBlockService: (the icon badge then counts blocked calls).
    static void setApplicationStateProvider(std::function<bool()> isInBackground);
    static void setBadgeBlockServiceHandler(std::function<void(int)> handler);

    bool isPlayingKeepAlive() const;
    std::size_t trackedCallCount() const { return calls_.size() + callsWithoutPhone_.size() + statuses_.size(); }
    std::uint64_t oldTaskId = 0;
    std::shared_ptr<CIAlertView> alertView;

private:
    CIEngine();
    void reset();
    void onTelephony(const std::string& name, const CallRef& call, const fnd::Dictionary& info);
    void block(const CallRef& call, const std::optional<std::string>& number, const std::string& type);
    void startCallerDisplay(const std::string& number, bool outgoing);
    void dismissAlert();
    void forget(const CallRef& call);
    void _prepareAudio();
    void _playAudio();

    CIDataManager* listManager_ = nullptr;
    std::shared_ptr<dev::AudioPlayer> player_;
    std::set<CallRef> calls_, callsWithoutPhone_;
    std::map<const void*, CallRef> alertCalls_;
    std::map<CallRef, int> statuses_;
    bool canStartEngineInBg_ = true;
    bool outgoing_ = false;
    int lastStatus_ = 0;
    std::uint64_t bgTaskId_ = 0;
    std::shared_ptr<std::function<void(bool)>> blockAudioPlayInBg_;
    int observers_[2] = {0, 0};
};
