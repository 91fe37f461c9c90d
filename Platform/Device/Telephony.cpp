#include "Device/Telephony.h"

#include <deque>
#include <map>
#include <mutex>

#include "Foundation/Sandbox.h"

namespace dev {

struct TelephonyCenter::State {
    mutable std::recursive_mutex lock;
    std::map<int, std::pair<std::string, Callback>> observers;
    int nextToken = 1;
    std::int64_t nextCallId = 1;
    std::vector<std::string> dialled;
    std::vector<std::int64_t> disconnected, answered;
    std::optional<std::string> mnc = std::string("00");
    std::optional<std::string> smsc = std::string("+8613800100500");
    bool available = true;
    struct Delivery {
        std::string name;
        std::shared_ptr<Call> call;
        fnd::Dictionary info;
    };
    std::deque<Delivery> queue;
    bool delivering = false;

    void resetSimulation() {
        dialled.clear();
        disconnected.clear();
        answered.clear();
        queue.clear();
        mnc = std::string("00");
        smsc = std::string("+8613800100500");
        available = true;
    }
};

std::optional<std::string> Call::address() const {
    std::lock_guard g(TelephonyCenter::defaultCenter().state().lock);
    return address_;
}

int Call::status() const {
    std::lock_guard g(TelephonyCenter::defaultCenter().state().lock);
    return status_;
}

TelephonyCenter& TelephonyCenter::defaultCenter() {
    static TelephonyCenter* c = [] {
        auto* center = new TelephonyCenter;
        fnd::Sandbox::addResetHook([center] {
            std::lock_guard g(center->state().lock);
            center->state().resetSimulation();
        });
        return center;
    }();
    return *c;
}

TelephonyCenter::State& TelephonyCenter::state() const {
    static State s;
    return s;
}

int TelephonyCenter::addObserver(const std::string& name, Callback callback) {
    State& s = state();
    std::lock_guard g(s.lock);
    int token = s.nextToken++;
    s.observers[token] = {name, std::move(callback)};
    return token;
}

void TelephonyCenter::removeObserver(int token) {
    State& s = state();
    std::lock_guard g(s.lock);
    s.observers.erase(token);
}

void TelephonyCenter::post(const std::string& name, const std::shared_ptr<Call>& call, int status) {
    postAll({{name, call, status}});
}

void TelephonyCenter::postAll(const std::vector<Posting>& postings) {
    State& s = state();
    std::unique_lock g(s.lock);
    for (const auto& p : postings) {
        fnd::Dictionary info;
        if (p.call) info[kCTCallStatus] = fnd::Value(p.status);
        s.queue.push_back({p.name, p.call, std::move(info)});
    }
    if (s.delivering) return;
    s.delivering = true;
    while (!s.queue.empty()) {
        auto d = std::move(s.queue.front());
        s.queue.pop_front();
        std::vector<Callback> targets;
        for (auto& [t, o] : s.observers)
            if (o.first == d.name) targets.push_back(o.second);
        g.unlock();
        for (auto& cb : targets) cb(d.name, d.call, d.info);
        g.lock();
    }
    s.delivering = false;
}

bool TelephonyCenter::disconnect(const std::shared_ptr<Call>& call) {
    if (!call) return false;
    {
        std::lock_guard g(state().lock);
        if (call->status_ == kCTCallStatusEnded) return false;
        state().disconnected.push_back(call->id_);
    }
    setStatus(call, kCTCallStatusEnded);
    return true;
}

bool TelephonyCenter::answer(const std::shared_ptr<Call>& call) {
    if (!call) return false;
    {
        std::lock_guard g(state().lock);
        if (call->status_ != kCTCallStatusIncoming) return false;
        state().answered.push_back(call->id_);
    }
    setStatus(call, kCTCallStatusConnected);
    return true;
}

int TelephonyCenter::callStatus(const std::shared_ptr<Call>& call) const {
    return call ? call->status() : 0;
}

bool TelephonyCenter::dial(const std::string& code, int) {
    State& s = state();
    std::lock_guard g(s.lock);
    if (!s.available) return false;
    s.dialled.push_back(code);
    return true;
}

std::optional<std::string> TelephonyCenter::mobileNetworkCode() const {
    std::lock_guard g(state().lock);
    return state().mnc;
}

std::optional<std::string> TelephonyCenter::smsServiceCenterNumber() const {
    std::lock_guard g(state().lock);
    if (!state().available) return std::nullopt;
    return state().smsc;
}

std::shared_ptr<Call> TelephonyCenter::ringIncoming(std::optional<std::string> number) {
    auto call = std::make_shared<Call>();
    {
        std::lock_guard g(state().lock);
        call->id_ = state().nextCallId++;
        call->address_ = std::move(number);
        call->status_ = kCTCallStatusIncoming;
    }
    postAll({{kCTCallStatusChangeNotification, call, kCTCallStatusIncoming},
             {kCTCallIdentificationChangeNotification, call, kCTCallStatusIncoming}});
    return call;
}

std::shared_ptr<Call> TelephonyCenter::dialOutgoing(const std::string& number) {
    auto call = std::make_shared<Call>();
    {
        std::lock_guard g(state().lock);
        call->id_ = state().nextCallId++;
        call->address_ = number;
        call->status_ = kCTCallStatusOutgoing;
    }
    postAll({{kCTCallStatusChangeNotification, call, kCTCallStatusOutgoing},
             {kCTCallIdentificationChangeNotification, call, kCTCallStatusOutgoing}});
    return call;
}

void TelephonyCenter::setStatus(const std::shared_ptr<Call>& call, int status) {
    if (!call) return;
    {
        std::lock_guard g(state().lock);
        call->status_ = status;
    }
    post(kCTCallStatusChangeNotification, call, status);
}

void TelephonyCenter::identify(const std::shared_ptr<Call>& call, std::optional<std::string> number) {
    if (!call) return;
    int status;
    {
        std::lock_guard g(state().lock);
        call->address_ = std::move(number);
        status = call->status_;
    }
    post(kCTCallIdentificationChangeNotification, call, status);
}

void TelephonyCenter::confirmSetting(bool saved) {
    post(saved ? kCTSettingSaveSuccessNotification : kCTSettingSaveErrorNotification, nullptr, 0);
}

void TelephonyCenter::setMobileNetworkCode(std::optional<std::string> code) {
    std::lock_guard g(state().lock);
    state().mnc = std::move(code);
}

void TelephonyCenter::setSmsServiceCenterNumber(std::optional<std::string> number) {
    std::lock_guard g(state().lock);
    state().smsc = std::move(number);
}

void TelephonyCenter::setAvailable(bool available) {
    std::lock_guard g(state().lock);
    state().available = available;
}

std::vector<std::string> TelephonyCenter::dialledCodes() const {
    std::lock_guard g(state().lock);
    return state().dialled;
}

std::vector<std::int64_t> TelephonyCenter::disconnectedCalls() const {
    std::lock_guard g(state().lock);
    return state().disconnected;
}

std::vector<std::int64_t> TelephonyCenter::answeredCalls() const {
    std::lock_guard g(state().lock);
    return state().answered;
}

void TelephonyCenter::resetSimulation() {
    std::lock_guard g(state().lock);
    state().resetSimulation();
}

}  // namespace dev
