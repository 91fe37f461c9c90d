#pragma once
// What the device care tools ask of modules they do not depend on, filled once at start-up by the
// application (tests fill it with fakes). An empty entry stands for a module this build lacks: its
// health-score item scores nothing, and there is nothing to share a score or a prize with.
#include <functional>
#include <memory>
#include <string>

namespace ui {
class Image;
class ViewController;
}  // namespace ui

struct DeviceCareShare {
    std::string message;                // the editable message
    std::shared_ptr<const ui::Image> image;
    std::string hidden;                 // appended to the post when it is sent
    int shareType = 1;
};

struct DeviceCareHost {
    static DeviceCareHost& shared();
    // Every entry empty again.
    static void reset();

    // Health-score facts of other modules.
    std::function<bool()> trafficPlanSet;        // the traffic monitor has a monthly plan
    std::function<bool()> realtimeMonitoring;    // and monitors in real time
    std::function<bool()> vaultPasswordSet;      // the vault's password is set
    std::function<bool()> vaultWrongLimitSet;    // the vault's wrong-password limit is set
    std::function<bool()> keeperPasswordSet;     // the password keeper has a master password
    std::function<bool()> keeperWrongLimitSet;   // and its wrong-password limit is set

    // The brand-logo window over the status bar.
    std::function<void()> createLogoWindow;
    std::function<void(bool hidden)> changeLogoWindowLevelWithHidden;

    // The share screen for a post, to be pushed by the caller.
    std::function<std::shared_ptr<ui::ViewController>(const DeviceCareShare&)> shareScreen;
};
