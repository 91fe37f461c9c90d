#include "CallIntercepter/CommonState.h"

#include "Device/LocationManager.h"
#include "Device/StatusBar.h"
#include "Device/SystemVersion.h"

CommonState::CommonState() { updateState(); }

void CommonState::updateState() {
    const int version = dev::systemMajorVersion();
    const dev::StatusBar& bar = dev::StatusBar::shared();
    const dev::StatusBar::Items items = bar.items();

    const int capacity = r_.batteryCapacity, state = r_.batteryState, brightness = r_.brightness;
    r_ = Readings{};
    r_.batteryCapacity = capacity;
    r_.batteryState = state;
    r_.brightness = brightness;

    if (items.service) r_.serviceString = *items.service;
    if (items.dataNetworkType) {
        // The codes changed meaning with version 5, when 4G and LTE got codes of their own.
        switch (*items.dataNetworkType) {
        case 0:
        case 1: r_.gprsOn = true; break;
        case 2: r_.g3On = r_.gprsOn = true; break;
        case 3: (version < 5 ? r_.wifiOn : r_.g4On) = true; break;
        case 4: r_.lteOn = version >= 5; break;
        case 5: r_.wifiOn = version >= 5; break;
        default: break;
        }
    }
    // The percentage item some versions show beside the battery repeats the battery's capacity.
    if (items.battery) {
        r_.batteryCapacity = items.battery->capacity;
        r_.batteryState = items.battery->state;
    }
    if (items.time) r_.timeString = *items.time;
    if (items.bluetoothConnected) {
        r_.btOn = true;
        r_.btConnected = *items.bluetoothConnected;
    }
    r_.airplaneOn = items.airplaneMode;
    r_.gpsOn = dev::LocationManager::locationServicesEnabled();
    if (version >= 5) r_.brightness = int(bar.brightness() * 100);
}

void CommonState::resetState() { r_ = Readings{}; }

bool CommonState::isBluetoothOn() { return CommonState().r_.btOn; }
bool CommonState::isBluetoothConnected() { return CommonState().r_.btConnected; }
bool CommonState::isWifiOn() { return CommonState().r_.wifiOn; }
bool CommonState::is3GOn() { return CommonState().r_.g3On; }
bool CommonState::isGprsOn() { return CommonState().r_.gprsOn; }
bool CommonState::isGpsOn() { return CommonState().r_.gpsOn; }
bool CommonState::isAirplaneOn() { return CommonState().r_.airplaneOn; }
int CommonState::batteryCapacity() { return CommonState().r_.batteryCapacity; }
std::string CommonState::serviceString() { return CommonState().r_.serviceString; }
int CommonState::brightness() { return CommonState().r_.brightness; }
std::string CommonState::timeString() { return CommonState().r_.timeString; }

bool CommonState::isNoSignalStrength() {
    const std::string s = serviceString();
    return s == "无服务" || s == "No SIM" || s == "No Service" || s == "无 SIM 卡";
}
