#include "UI/Device.h"

#include <cstdlib>
#include <mutex>

#include "Device/SystemVersion.h"
#include "Foundation/BackgroundTaskRegistry.h"
#include "Foundation/Sandbox.h"

namespace ui {
namespace {
std::mutex lock;
std::string modelName = "iPhone";
std::string deviceName = "Halvern Phone";
}  // namespace

Device& Device::currentDevice() {
    static Device* d = [] {
        fnd::Sandbox::addResetHook([] {
            std::lock_guard<std::mutex> g(lock);
            modelName = "iPhone";
            deviceName = "Halvern Phone";
        });
        return new Device;
    }();
    return *d;
}

std::string Device::systemName() const { return "iPhone OS"; }
// The system version and multitasking live with the simulated device and the background-task
// registry, which the app's other layers read; this only forwards to them.
std::string Device::systemVersion() const { return dev::systemVersion(); }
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
bool Device::isMultitaskingSupported() const { return fnd::BackgroundTaskRegistry::isMultitaskingSupported(); }
int Device::majorVersion() const { return std::atoi(systemVersion().c_str()); }

void Device::setSystemVersion(const std::string& v) { dev::setSystemVersion(v); }
void Device::setModel(const std::string& m) {
    std::lock_guard<std::mutex> g(lock);
    modelName = m;
}
void Device::setName(const std::string& n) {
    std::lock_guard<std::mutex> g(lock);
    deviceName = n;
}
void Device::setMultitaskingSupported(bool s) { fnd::BackgroundTaskRegistry::setMultitaskingSupported(s); }

}  // namespace ui
