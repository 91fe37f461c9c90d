#pragma once
// The phone's status bar, simulated: the items it shows (service text, data network, battery,
// time, Bluetooth, airplane mode), which the app reads to judge the radio and battery state. The
// simulator and tests set them. Each item that is absent is not shown.
//
// One reading that is not a status-bar item lives here too until the device has a home for it:
// the main screen's brightness. (Location services are dev::LocationManager's.)
#include <optional>
#include <string>

namespace dev {

class StatusBar {
public:
    struct Battery {
        int capacity = 100;  // percent
        int state = 0;       // the battery item's state code: 0 unplugged, 1 charging, 2 full
    };
    struct Items {
        // The carrier name, or the system's own text: "No Service", "No SIM", "无服务", "无 SIM 卡", ...
        std::optional<std::string> service = std::string("Carrier");
        // The data-network item's type code, in the coding of the running system version: before
        // version 5, 0 GPRS, 1 EDGE, 2 3G, 3 Wi-Fi; from version 5, 3 4G, 4 LTE, 5 Wi-Fi.
        std::optional<int> dataNetworkType;
        std::optional<Battery> battery = Battery{};
        std::optional<std::string> time = std::string("12:00");
        // Present while Bluetooth is on; the value says whether a device is connected.
        std::optional<bool> bluetoothConnected;
        bool airplaneMode = false;
    };

    static StatusBar& shared();

    Items items() const;
    void setItems(const Items& items);

    // 0 to 1.
    double brightness() const;
    void setBrightness(double brightness);  // clamped to 0..1

    // Back to the defaults above and brightness 0.5 (also at every new sandbox).
    void resetSimulation();

private:
    StatusBar() = default;
    struct State;
    State& state() const;
};

}  // namespace dev
