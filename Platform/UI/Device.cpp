#include "UI/Device.h"

#include <cstdlib>
#include <mutex>

#include "Foundation/Sandbox.h"

namespace ui {
namespace {
std::mutex lock;
std::string version = "6.1";
std::string modelName = "iPhone";
std::string deviceName = "Halvern Phone";
bool multitasking = true;
}  // namespace

Device& Device::currentDevice() {
    static Device* d = [] {
        fnd::Sandbox::addResetHook([] {
            std::lock_guard<std::mutex> g(lock);
            version = "6.1";
            modelName = "iPhone";
            deviceName = "Halvern Phone";
            multitasking = true;
        });
        return new Device;
    }();
    return *d;
}

std::string Device::systemName() const { return "iPhone OS"; }
std::string Device::systemVersion() const {
    std::lock_guard<std::mutex> g(lock);
    return version;
}
std::string Device::model() const {
    std::lock_guard<std::mutex> g(lock);
    return modelName;
}
std::string Device::localizedModel() const { return model(); }
std::string Device::name() const {
    std::lock_guard<std::mutex> g(lock);
    return deviceName;
}
UserInterfaceIdiom Device::userInterfaceIdiom() const { return UserInterfaceIdiom::Phone; }
bool Device::isMultitaskingSupported() const {
    std::lock_guard<std::mutex> g(lock);
    return multitasking;
}
int Device::majorVersion() const { return std::atoi(systemVersion().c_str()); }

void Device::setSystemVersion(const std::string& v) {
    std::lock_guard<std::mutex> g(lock);
    version = v;
}
void Device::setModel(const std::string& m) {
    std::lock_guard<std::mutex> g(lock);
    modelName = m;
}
void Device::setName(const std::string& n) {
    std::lock_guard<std::mutex> g(lock);
    deviceName = n;
}
void Device::setMultitaskingSupported(bool s) {
    std::lock_guard<std::mutex> g(lock);
    multitasking = s;
}

}  // namespace ui
