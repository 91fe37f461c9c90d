#include "AppShell/ServiceHosts.h"

#include <map>
#include <mutex>

#include "AppShell/Configuration.h"
#include "Foundation/Bundle.h"
#include "Foundation/Sandbox.h"

namespace {
struct Overrides {
    std::mutex mutex;
    std::map<ServiceHosts::Service, std::string> urls;
};

Overrides& overrides() {
    static Overrides* o = [] {
        auto* made = new Overrides;
        fnd::Sandbox::addResetHook([made] {
            std::lock_guard lock(made->mutex);
            made->urls.clear();
        });
        return made;
    }();
    return *o;
}

const char* settingKey(ServiceHosts::Service service, bool test) {
    switch (service) {
    case ServiceHosts::Service::Update: return test ? "UpdateServiceTestHost" : "UpdateServiceHost";
    case ServiceHosts::Service::Statistics: return test ? "StatisticsServiceTestHost" : "StatisticsServiceHost";
    case ServiceHosts::Service::PushTokenRegistry:
        return test ? "PushTokenRegistryTestHost" : "PushTokenRegistryHost";
    case ServiceHosts::Service::CarrierQuery: return test ? "CarrierQueryServiceTestHost" : "CarrierQueryServiceHost";
    case ServiceHosts::Service::UrlSafety: return test ? "UrlSafetyServiceTestHost" : "UrlSafetyServiceHost";
    case ServiceHosts::Service::PrizeDraw: return test ? "PrizeDrawServiceTestHost" : "PrizeDrawServiceHost";
    case ServiceHosts::Service::AppFeed: return "AppFeedServiceHost";
    case ServiceHosts::Service::Microblog: return "MicroblogServiceHost";
    }
    return "";
}
}  // namespace

bool ServiceHosts::useTestServer() { return Configuration::objectForKey("KeyUseTestServer").truth(); }

std::string ServiceHosts::baseURL(Service service) {
    {
        auto& o = overrides();
        std::lock_guard lock(o.mutex);
        auto it = o.urls.find(service);
        if (it != o.urls.end()) return it->second;
    }
    std::string url = fnd::Bundle::main().settingString(settingKey(service, useTestServer()));
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

void ServiceHosts::setBaseURL(Service service, const std::string& url) {
    auto& o = overrides();
    std::lock_guard lock(o.mutex);
    if (url.empty()) o.urls.erase(service);
    else o.urls[service] = url;
}
