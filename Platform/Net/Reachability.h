#pragma once
// Network reachability: none, Wi-Fi or mobile data, read from Linux's network interfaces, with a
// change notification. Interfaces are told apart by the shared table of Net/InterfaceKind.h
// (wired ones count as Wi-Fi; bridges and tunnels not at all). Tests set the status outright.
#include <memory>
#include <optional>
#include <string>

namespace fnd {
class Timer;
}

namespace net {

class Reachability : public std::enable_shared_from_this<Reachability> {
public:
    enum Status { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };
    // Posted through the default notification centre, with the monitor as object, on the main run loop.
    static constexpr const char* kReachabilityChangedNotification = "kNetworkReachabilityChangedNotification";
    static constexpr double kPollInterval = 2.0;  // seconds on the process clock

    static std::shared_ptr<Reachability> reachabilityForInternetConnection();
    // The host is not resolved: a host is taken as reachable whenever the device has a network.
    static std::shared_ptr<Reachability> reachabilityWithHostName(const std::string& host);

    Status currentReachabilityStatus() const;
    // Starts watching (from the main thread): changes are noticed on the poll and at once when the
    // test status changes.
    bool startNotifier();
    void stopNotifier();
    ~Reachability();

    // Where interfaces are read from (default "/sys/class/net").
    static void setInterfacesPath(const std::string& path);
    // A status that replaces the system's reading; none goes back to the system.
    static void setTestStatus(std::optional<Status> status);
    static Status systemStatus();

    Reachability() = default;

private:
    void check();
    std::shared_ptr<fnd::Timer> timer_;
    Status last_ = NotReachable;
};

}  // namespace net
