#pragma once
// A snapshot of what the status bar shows: radio, battery and service indicators, plus whether
// location services are on and the screen's brightness. Used on the main thread.
#include <string>

class CommonState {
public:
    // The snapshot's readings. (The class operations below carry the plain names; a C++ class
    // cannot also give its instances getters of the same names.)
    struct Readings {
        bool btOn = false, btConnected = false, wifiOn = false, g3On = false, gprsOn = false, gpsOn = false,
             g4On = false, lteOn = false, airplaneOn = false;
        int batteryCapacity = 0, batteryState = 0;
        int brightness = 0;  // 0 to 100
        std::string serviceString, timeString;  // empty: the item is not shown
    };

    CommonState();  // takes the first snapshot
    // Takes a fresh snapshot. Battery and brightness keep their previous readings when the
    // status bar (or the system version) does not give new ones.
    void updateState();
    // Clears every reading.
    void resetState();
    const Readings& readings() const { return r_; }

    // Each takes a fresh snapshot and gives that one reading.
    static bool isBluetoothOn();
    static bool isBluetoothConnected();
    static bool isWifiOn();
    static bool is3GOn();
    static bool isGprsOn();
    static bool isGpsOn();
    static bool isAirplaneOn();
    static int batteryCapacity();
    static std::string serviceString();
    static int brightness();
    static std::string timeString();
    // Whether the service text says there is no service or no SIM.
    static bool isNoSignalStrength();

private:
    Readings r_;
};
