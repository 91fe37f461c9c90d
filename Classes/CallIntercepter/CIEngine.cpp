#include "CallIntercepter/CIEngine.h"

#include <mutex>

#include "AppShell/ASCAudioSessionConfiguration.h"
#include "AppShell/BackgroundTaskHelper.h"
#include "AppShell/NSObject+PerformBlock.h"
#include "CallIntercepter/CallIntercepterKit/Model/CIDataManager.h"
#include "CallIntercepter/CallLocation.h"
#include "CallIntercepter/CIAlertView.h"
#include "CallIntercepter/CICallInfo.h"
#include "CallIntercepter/CISettings.h"
#include "CallIntercepter/NoticeSchedule.h"
#include "Device/SystemVersion.h"
#include "Device/Telephony.h"
#include "Foundation/Bundle.h"
#include "Foundation/Clock.h"
#include "Foundation/DateFormatter.h"
#include "Foundation/Format.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"

namespace {
struct Wiring {
    std::mutex lock;
    std::function<bool()> inBackground;
    std::function<void(int)> badge;
};
Wiring& wiring() {
    static Wiring w;
    return w;
}

bool applicationInBackground() {
    std::function<bool()> f;
    {
        std::lock_guard g(wiring().lock);
        f = wiring().inBackground;
    }
    return f && f();
}

std::string nowText() {
    fnd::DateFormatter f;
    f.setDateFormat("yyyy-MM-dd HH:mm:ss");
    return f.stringFromDate(fnd::Clock::now());
}
}  // namespace

void CIEngine::setApplicationStateProvider(std::function<bool()> isInBackground) {
    std::lock_guard g(wiring().lock);
    wiring().inBackground = std::move(isInBackground);
}

void CIEngine::setBadgeBlockServiceHandler(std::function<void(int)> handler) {
    std::lock_guard g(wiring().lock);
    wiring().badge = std::move(handler);
}

CIEngine& CIEngine::sharedEngine() {
    static std::mutex classLock;
    static CIEngine* shared = nullptr;
    std::lock_guard g(classLock);
    if (!shared) {
        shared = new CIEngine;
        // A new sandbox is a new device session: calls, player and store start over.
        fnd::Sandbox::addResetHook([] { shared->reset(); });
    }
    return *shared;
}

CIEngine::CIEngine() {
    listManager_ = &CIDataManager::shareCallIntercepterData();
    CICallInfo::recoverInterruptedDisplay();
    auto& center = dev::TelephonyCenter::defaultCenter();
    auto cb = [this](const std::string& name, const CallRef& call, const fnd::Dictionary& info) { onTelephony(name, call, info); };
    observers_[0] = center.addObserver(dev::kCTCallStatusChangeNotification, cb);
    observers_[1] = center.addObserver(dev::kCTCallIdentificationChangeNotification, cb);
}

void CIEngine::reset() {
    if (player_) player_->stop();
    player_.reset();
    calls_.clear();
    callsWithoutPhone_.clear();
    alertCalls_.clear();
    statuses_.clear();
    alertView.reset();
    canStartEngineInBg_ = true;
    outgoing_ = false;
    lastStatus_ = 0;
    oldTaskId = bgTaskId_ = 0;
    blockAudioPlayInBg_.reset();
}

bool CIEngine::hasCalling(const CallRef& call) const { return call && calls_.count(call); }
void CIEngine::addCalling(const CallRef& call) {
    if (call) calls_.insert(call);
}
void CIEngine::removeCalling(const CallRef& call) { calls_.erase(call); }
bool CIEngine::hasCallingWithoutPhone(const CallRef& call) const { return call && callsWithoutPhone_.count(call); }
void CIEngine::addCallingWithoutPhone(const CallRef& call) {
    if (call) callsWithoutPhone_.insert(call);
}
void CIEngine::removeCallingWithoutPhone(const CallRef& call) { callsWithoutPhone_.erase(call); }

void CIEngine::setAlertContext(const void* key, const CallRef& call) {
    if (key && call) alertCalls_[key] = call;
}
CIEngine::CallRef CIEngine::getAlertContextWithKey(const void* key) const {
    auto it = alertCalls_.find(key);
    return it == alertCalls_.end() ? nullptr : it->second;
}
void CIEngine::removeAlertContextWithKey(const void* key) { alertCalls_.erase(key); }
void CIEngine::setCall(const CallRef& call, int status) {
    if (call) statuses_[call] = status;
}
int CIEngine::getStatusOfCalling(const CallRef& call) const {
    auto it = statuses_.find(call);
    return it == statuses_.end() ? 0 : it->second;
}
void CIEngine::removeStatusOfCalling(const CallRef& call) { statuses_.erase(call); }

std::string CIEngine::getAlertMsgWithPhone(const std::string& number) { return CallLocation::searchLocation(number); }

void CIEngine::forget(const CallRef& call) {
    calls_.erase(call);
    callsWithoutPhone_.erase(call);
    statuses_.erase(call);
    std::erase_if(alertCalls_, [&call](const auto& kv) { return kv.second == call; });
}

std::optional<std::string> CIEngine::judgeIncomingNumber(const std::optional<std::string>& number) {
    auto& store = *listManager_;
    bool black = number && store.isOnBlackList(*number);
    bool blocked = false;
    switch (CISettings::intForKey(kCIInterceptMode)) {
    case 0: blocked = black; break;
    case 1: blocked = !(number && store.isOnWhiteList(*number)); break;
    case 2:
        if (CISettings::sharedSettings().doesAllowAcessAdressBook()) {
            blocked = !(number && store.isInAddressBook(*number));
        } else {
            blocked = black;
            CISettings::setCallIntercepterBlackMode();
        }
        break;
    case 3: blocked = true; break;
    default: blocked = false; break;
    }
    if (!blocked) return std::nullopt;
    if (black) return std::string(kCIInterceptBlackList);
    if (number && store.isInAddressBook(*number)) return std::string(kCIInterceptContact);
    return std::string(kCIInterceptStranger);
}

void CIEngine::block(const CallRef& call, const std::optional<std::string>& number, const std::string& type) {
    // Hang up first, so that the phone rings as briefly as possible.
    dev::TelephonyCenter::defaultCenter().disconnect(call);
    auto row = std::make_shared<fnd::Dictionary>(fnd::Dictionary{{"PhoneNumber", fnd::Value(number.value_or(kCIWithheldNumber))},
                                                                 {"InterceptDate", fnd::Value(nowText())},
                                                                 {"InterceptType", fnd::Value(type)},
                                                                 {"HasRead", fnd::Value("NO")}});
    listManager_->addContatct(row, kCIListTypeHistory);
    if (applicationInBackground() && CISettings::objectForKey(kCIPushNotificationOpen).truth())
        NoticeSchedule::scheduleNotification(type, row.get());
    std::function<void(int)> badge;
    {
        std::lock_guard g(wiring().lock);
        badge = wiring().badge;
    }
    if (badge) badge(1);
}

void CIEngine::startCallerDisplay(const std::string& number, bool outgoing) {
    CICallInfo::checkRestoreandRelease();
    CICallInfo::shareInstance().SetCallInfoByTelnum(number, outgoing);
}

void CIEngine::dismissAlert() {
    if (alertView) alertView->dismiss();
}

void CIEngine::onTelephony(const std::string& name, const CallRef& call, const fnd::Dictionary& info) {
    if (!call) return;
    auto it = info.find(dev::kCTCallStatus);
    int status = it == info.end() ? 0 : int(it->second.asInt());
    std::optional<std::string> number = call->address();
    auto& settings = CISettings::sharedSettings();

    if (status == dev::kCTCallStatusEnded) {
        outgoing_ = false;
        lastStatus_ = dev::kCTCallStatusEnded;
        CICallInfo::checkRestoreandRelease();
    } else if (status == dev::kCTCallStatusConnected) {
        if (outgoing_ && settings.shouldVibratePhoneWhenOutgoingCalling()) dev::SystemSound::play(dev::kSystemSoundID_Vibrate);
        if (lastStatus_ != dev::kCTCallStatusConnected) CICallInfo::checkRestoreandRelease();
        lastStatus_ = dev::kCTCallStatusConnected;
    }

    // Whatever path the notification takes, an ended call is forgotten: nothing about it is
    // needed again and the sets would otherwise grow with every withheld call.
    struct ForgetOnEnd {
        CIEngine* engine;
        const CallRef& call;
        bool ended;
        ~ForgetOnEnd() {
            if (ended) engine->forget(call);
        }
    } forgetOnEnd{this, call, status == dev::kCTCallStatusEnded};

    bool known = hasCalling(call);
    if (!number && !known && !hasCallingWithoutPhone(call)) {
        addCallingWithoutPhone(call);
        return;
    }
    removeCallingWithoutPhone(call);

    bool named = name == dev::kCTCallStatusChangeNotification || name == dev::kCTCallIdentificationChangeNotification;
    if (named && !known) {
        addCalling(call);
        if (status == dev::kCTCallStatusOutgoing) {
            outgoing_ = true;
            if (number && settings.shouldShowRegistrationLocation() && settings.doesAllowAcessAdressBook())
                startCallerDisplay(*number, true);
        } else if (status == dev::kCTCallStatusIncoming) {
            if (auto type = judgeIncomingNumber(number)) {
                block(call, number, *type);
            } else if (number && settings.shouldShowRegistrationLocation() && settings.doesAllowAcessAdressBook()) {
                startCallerDisplay(*number, false);
            }
        }
        return;
    }

    if (status == dev::kCTCallStatusEnded) {
        dismissAlert();
        removeCalling(call);
    } else if (status == dev::kCTCallStatusConnected && settings.shouldShowRegistrationLocation()) {
        if (alertView) setAlertContext(alertView->getUserNotification(), call);
        setCall(call, dev::kCTCallStatusConnected);
        dismissAlert();
    }
}

void CIEngine::showLocationAlertWithCall(const CallRef& call, const std::string& location, int status) {
    if (!CISettings::sharedSettings().shouldShowRegistrationLocation()) return;
    std::string version = dev::systemVersion();
    std::string title = fnd::localizedString("Velto CI Indicator");
    if (version.starts_with("4")) title = "\xEE\x94\x9B " + title;  // U+E51B
    else if (version.starts_with("5") || version.starts_with("6")) title = "👷 " + title;
    std::optional<std::string> defaultButton;
    if (status == dev::kCTCallStatusIncoming) defaultButton = fnd::localizedString("Call Answer");
    else if (status == dev::kCTCallStatusOutgoing) defaultButton = fnd::localizedString("Alert Close");
    std::string message = fnd::format("%@\n%@", {call && call->address() ? *call->address() : std::string(), location});
    auto alert = CIAlertView::create(
        title, message,
        [this](CIAlertView& a, int response) {
            const void* handle = a.getUserNotification();
            CallRef c = getAlertContextWithKey(handle);
            if (c) {
                auto& center = dev::TelephonyCenter::defaultCenter();
                int now = center.callStatus(c);
                if (now == dev::kCTCallStatusIncoming) {
                    if (response == 0) center.answer(c);
                    else if (response == 1) center.disconnect(c);
                } else if (now == dev::kCTCallStatusOutgoing) {
                    if (response == 1) center.disconnect(c);
                } else if (now == dev::kCTCallStatusEnded) {
                    if ((response == 3 || response == 71) && getStatusOfCalling(c) == dev::kCTCallStatusIncoming && c->address())
                        NoticeSchedule::scheduleMissCallNotificationWithPhone(*c->address());
                }
            }
            a.removeFromCurrentLoop();
            removeAlertContextWithKey(handle);
            if (c) removeStatusOfCalling(c);
        },
        defaultButton, fnd::localizedString("Call Hang up"), std::nullopt);
    setAlertContext(alert->getUserNotification(), call);
    setCall(call, status);
    alertView = alert;
    alert->show();
}

// ---- keep-alive --------------------------------------------------------------------------------

void CIEngine::_prepareAudio() {
    if (player_) player_->stop();
    player_.reset();
    ASCAudioSessionConfiguration::configGlobalAudioSession();
    std::string path = fnd::Bundle::main().pathForResource("mute", "wav");
    auto player = path.empty() ? nullptr : dev::AudioPlayer::create(path);
    if (!player) return;
    player->setDelegate(this);
    fnd::performOnMainThread([player] { player->prepareToPlay(); }, true);
    player->setVolume(1.0f);
    player->setNumberOfLoops(-1);
    player_ = std::move(player);
}

void CIEngine::_playAudio() {
    _prepareAudio();
    if (player_) player_->play();
}

void CIEngine::start() {
    if (canStartEngineInBg_ && !isPlayingKeepAlive()) _playAudio();
}

void CIEngine::stop() {
    if (player_) player_->stop();
}

bool CIEngine::isPlayingKeepAlive() const { return player_ && player_->isPlaying(); }

void CIEngine::audioPlayerBeginInterruption(dev::AudioPlayer&) {
    // A task with no work that the system ends when it lets it expire.
    oldTaskId = BackgroundTaskHelper::beginBackgroundTaskWithHandlerEndBgTaskWhenDone(nullptr, false);
    _playAudio();
}

void CIEngine::startEngineInBackground() {
    if (!canStartEngineInBg_) return;
    bgTaskId_ = BackgroundTaskHelper::beginBackgroundTaskWithHandlerEndBgTaskWhenDone(
        [this] {
            fnd::performOnMainThread(
                [this] {
                    blockAudioPlayInBg_ = performBlock(
                        [this] {
                            if (player_) player_->play();
                            blockAudioPlayInBg_.reset();
                            BackgroundTaskHelper::endBackgroundTask(bgTaskId_);
                        },
                        590);
                },
                false);
        },
        false);
}

void CIEngine::stopEngineInBackground() {
    BackgroundTaskHelper::endBackgroundTask(bgTaskId_);
    stop();
    cancelBlock(blockAudioPlayInBg_);
    blockAudioPlayInBg_.reset();
}
