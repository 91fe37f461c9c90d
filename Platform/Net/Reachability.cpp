#include "Net/Reachability.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <vector>

#include "Foundation/FileManager.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"
#include "Foundation/Timer.h"
#include "Net/InterfaceKind.h"

namespace net {

namespace {
struct Shared {
    std::mutex mutex;
    std::string path = "/sys/class/net";
    std::optional<Reachability::Status> testStatus;
    std::vector<std::weak_ptr<Reachability>> watching;
};

Shared& shared() {
    static Shared* s = [] {
        auto* made = new Shared;
        fnd::Sandbox::addResetHook([made] {
            std::lock_guard lock(made->mutex);
            made->testStatus.reset();
            made->path = "/sys/class/net";
        });
        return made;
    }();
    return *s;
}

std::string firstLine(const std::string& file) {
    auto text = fnd::FileManager::readText(file, 4096).value_or("");
    return text.substr(0, text.find('\n'));
}
}  // namespace

Reachability::Status Reachability::systemStatus() {
    std::string root;
    {
        auto& s = shared();
        std::lock_guard lock(s.mutex);
        if (s.testStatus) return *s.testStatus;
        root = s.path;
    }
    bool wifi = false, wwan = false;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
        std::string name = entry.path().filename().string();
        std::string dir = entry.path().string();
        InterfaceKind kind = interfaceKind(name);
        if (kind != InterfaceKind::WiFi && kind != InterfaceKind::Mobile) continue;
        std::string state = firstLine(dir + "/operstate");
        bool up = state == "up" || (state == "unknown" && firstLine(dir + "/carrier") == "1");
        if (!up) continue;
        if (kind == InterfaceKind::Mobile) wwan = true;
        else wifi = true;
    }
    return wifi ? ReachableViaWiFi : wwan ? ReachableViaWWAN : NotReachable;
}

std::shared_ptr<Reachability> Reachability::reachabilityForInternetConnection() {
    return std::make_shared<Reachability>();
}

std::shared_ptr<Reachability> Reachability::reachabilityWithHostName(const std::string&) {
    return std::make_shared<Reachability>();
}

Reachability::Status Reachability::currentReachabilityStatus() const { return systemStatus(); }

Reachability::~Reachability() {
    if (timer_) timer_->invalidate();
}

bool Reachability::startNotifier() {
    if (timer_) return true;
    last_ = systemStatus();
    std::weak_ptr<Reachability> weak = weak_from_this();
    timer_ = fnd::Timer::timer(kPollInterval, true, [weak](fnd::Timer&) {
        if (auto self = weak.lock()) self->check();
    });
    fnd::RunLoop::main().addTimer(timer_);
    auto& s = shared();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.watching, [](const auto& w) { return w.expired(); });
    s.watching.push_back(weak);
    return true;
}

void Reachability::stopNotifier() {
    if (timer_) timer_->invalidate();
    timer_.reset();
    auto& s = shared();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.watching, [this](const auto& w) { return w.expired() || w.lock().get() == this; });
}

void Reachability::check() {
    if (!timer_) return;
    Status now = systemStatus();
    if (now == last_) return;
    last_ = now;
    fnd::NotificationCenter::defaultCenter().post(kReachabilityChangedNotification, this);
}

void Reachability::setInterfacesPath(const std::string& path) {
    auto& s = shared();
    std::lock_guard lock(s.mutex);
    s.path = path;
}

void Reachability::setTestStatus(std::optional<Status> status) {
    std::vector<std::weak_ptr<Reachability>> watching;
    {
        auto& s = shared();
        std::lock_guard lock(s.mutex);
        s.testStatus = status;
        watching = s.watching;
    }
    fnd::RunLoop::main().post([watching] {
        for (const auto& w : watching) {
            if (auto r = w.lock()) r->check();
        }
    });
}

}  // namespace net
