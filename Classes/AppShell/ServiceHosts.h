#pragma once
// Base addresses of the maker's services. Each has a production and a test address in the bundle
// settings file; the settings-store flag "KeyUseTestServer" picks the test one. The simulator and
// tests point a service elsewhere (a loopback stand-in) with setBaseURL.
#include <string>

class ServiceHosts {
public:
    // The app feed and the microblog service have one address each (no test address).
    enum class Service { Update, Statistics, PushTokenRegistry, CarrierQuery, UrlSafety, PrizeDraw, AppFeed, Microblog };

    // "scheme://host[:port]" without a trailing "/".
    static std::string baseURL(Service service);
    // Overrides both addresses of the service until cleared (empty) or the sandbox is reset.
    static void setBaseURL(Service service, const std::string& url);
    static bool useTestServer();
};
