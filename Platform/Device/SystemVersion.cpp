#include "Device/SystemVersion.h"

#include <cstdlib>
#include <mutex>

#include "Foundation/Sandbox.h"

namespace dev {

namespace {
struct VersionState {
    std::mutex lock;
    std::string version = "6.1.3";
};
VersionState& versionState() {
    static VersionState* s = [] {
        auto* st = new VersionState;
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
    std::lock_guard g(versionState().lock);
    return versionState().version;
}

void setSystemVersion(const std::string& version) {
    std::lock_guard g(versionState().lock);
    versionState().version = version;
}

int systemMajorVersion() {
    std::string v = systemVersion();
    return std::atoi(v.substr(0, v.find('.')).c_str());
}

}  // namespace dev
