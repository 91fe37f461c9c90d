#include "Device/SystemVersion.h"

#include <cstdlib>
#include <mutex>

#include "Foundation/Sandbox.h"

namespace dev {

namespace {
struct State {
    std::mutex lock;
    std::string version = "6.1.3";
};
State& state() {
    static State* s = [] {
        auto* st = new State;
        fnd::Sandbox::addResetHook([st] {
            std::lock_guard g(st->lock);
            st->version = "6.1.3";
        });
        return st;
    }();
    return *s;
}
}  // namespace

std::string systemVersion() {
    std::lock_guard g(state().lock);
    return state().version;
}

void setSystemVersion(const std::string& version) {
    std::lock_guard g(state().lock);
    state().version = version;
}

int systemMajorVersion() {
    std::string v = systemVersion();
    return std::atoi(v.substr(0, v.find('.')).c_str());
}

}  // namespace dev
