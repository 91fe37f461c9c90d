#include <gtest/gtest.h>

#include "Foundation/Clock.h"
#include "Foundation/FileManager.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"
#include "Net/InterfaceKind.h"
#include "Net/Reachability.h"

using net::Reachability;

namespace {
// A fake /sys/class/net with the given interfaces: name, operstate, carrier.
std::string fakeInterfaces(const std::vector<std::array<const char*, 3>>& interfaces) {
    std::string root = fnd::path::join(fnd::Sandbox::tmp(), "net");
    fnd::FileManager::removeItem(root);
    for (const auto& [name, state, carrier] : interfaces) {
        std::string dir = fnd::path::join(root, name);
        fnd::FileManager::createDirectory(dir);
        fnd::FileManager::writeFile(dir + "/operstate", std::string(state) + "\n");
        fnd::FileManager::writeFile(dir + "/carrier", std::string(carrier) + "\n");
    }
    fnd::FileManager::createDirectory(root);
    return root;
}
}  // namespace

TEST(Reachability, ReadsTheInterfaces) {
    struct Case {
        std::vector<std::array<const char*, 3>> interfaces;
        Reachability::Status status;
    } cases[] = {
        {{{"lo", "unknown", "1"}}, Reachability::NotReachable},
        {{{"lo", "unknown", "1"}, {"wlan0", "up", "1"}}, Reachability::ReachableViaWiFi},
        {{{"wwan0", "up", "1"}}, Reachability::ReachableViaWWAN},
        {{{"wwan0", "up", "1"}, {"eth0", "up", "1"}}, Reachability::ReachableViaWiFi},
        {{{"eth0", "down", "0"}, {"ppp0", "unknown", "1"}}, Reachability::ReachableViaWWAN},
        {{{"eth0", "unknown", "0"}}, Reachability::NotReachable},
        {{{"docker0", "up", "1"}, {"pdp_ip0", "up", "1"}}, Reachability::ReachableViaWWAN},  // a bridge is no network
    };
    for (const auto& c : cases) {
        Reachability::setInterfacesPath(fakeInterfaces(c.interfaces));
        EXPECT_EQ(Reachability::reachabilityForInternetConnection()->currentReachabilityStatus(), c.status);
    }
    Reachability::setInterfacesPath("/nonexistent");
    EXPECT_EQ(Reachability::systemStatus(), Reachability::NotReachable);
}

TEST(Reachability, NotifiesChangesOnTheMainRunLoop) {
    Reachability::setTestStatus(Reachability::ReachableViaWiFi);
    auto r = Reachability::reachabilityForInternetConnection();
    int posts = 0;
    auto token = fnd::NotificationCenter::defaultCenter().addObserver(
        Reachability::kReachabilityChangedNotification, r.get(), [&](const fnd::Notification&) {
            EXPECT_TRUE(fnd::RunLoop::isMainThread());
            ++posts;
        });
    ASSERT_TRUE(r->startNotifier());
    Reachability::setTestStatus(Reachability::ReachableViaWiFi);  // no change
    fnd::RunLoop::main().runUntilIdle();
    EXPECT_EQ(posts, 0);
    Reachability::setTestStatus(Reachability::NotReachable);
    fnd::RunLoop::main().runUntilIdle();
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(r->currentReachabilityStatus(), Reachability::NotReachable);
    r->stopNotifier();
    Reachability::setTestStatus(Reachability::ReachableViaWWAN);
    fnd::RunLoop::main().runUntilIdle();
    EXPECT_EQ(posts, 1);
    fnd::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST(Reachability, PollNoticesInterfaceChangesAsTheClockMoves) {
    fnd::Clock::useVirtual(fnd::Date{400000000});
    Reachability::setInterfacesPath(fakeInterfaces({{"wlan0", "up", "1"}}));
    auto r = Reachability::reachabilityForInternetConnection();
    int posts = 0;
    auto token = fnd::NotificationCenter::defaultCenter().addObserver(
        Reachability::kReachabilityChangedNotification, r.get(), [&](const fnd::Notification&) { ++posts; });
    ASSERT_TRUE(r->startNotifier());
    Reachability::setInterfacesPath(fakeInterfaces({{"wlan0", "down", "0"}, {"wwan0", "up", "1"}}));
    fnd::Clock::advance(Reachability::kPollInterval / 2);
    EXPECT_EQ(posts, 0);
    fnd::Clock::advance(Reachability::kPollInterval);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(r->currentReachabilityStatus(), Reachability::ReachableViaWWAN);
    fnd::Clock::advance(Reachability::kPollInterval * 3);
    EXPECT_EQ(posts, 1);
    r->stopNotifier();
    fnd::NotificationCenter::defaultCenter().removeObserver(token);
    fnd::Clock::useReal();
}

TEST(InterfaceKind, OneTableForThePhonesNamesAndLinuxs) {
    struct Case {
        const char* name;
        net::InterfaceKind kind;
    } cases[] = {
        {"en0", net::InterfaceKind::WiFi},       {"enp3s0", net::InterfaceKind::WiFi},   {"wlan0", net::InterfaceKind::WiFi},
        {"eth0", net::InterfaceKind::WiFi},      {"pdp_ip0", net::InterfaceKind::Mobile}, {"wwan0", net::InterfaceKind::Mobile},
        {"ppp0", net::InterfaceKind::Mobile},    {"rmnet_data0", net::InterfaceKind::Mobile},
        {"lo", net::InterfaceKind::Loopback},    {"lo1", net::InterfaceKind::Other},     {"docker0", net::InterfaceKind::Other},
        {"e", net::InterfaceKind::Other},        {"", net::InterfaceKind::Other},
    };
    for (const Case& c : cases) EXPECT_EQ(net::interfaceKind(c.name), c.kind) << c.name;
}
