#pragma once
// The call-interception settings: one dictionary in memory, written through, whole and
// atomically, to Library/Configuration/CISetting.plist on every change; plus the module's derived
// settings and the dialling of the busy-forwarding codes behind the hang-up modes.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "Foundation/Value.h"

inline constexpr const char* kCIInterceptMode = "kCIInterceptMode";
inline constexpr const char* kCIHangUpMode = "kCIHangUpMode";
inline constexpr const char* kCIPushNotificationOpen = "kCIPushNotificationOpen";

class CISettings {
public:
    static CISettings& sharedSettings();

    static fnd::Value objectForKey(std::string_view key);
    static fnd::Value stringForKey(std::string_view key);
    // The value's integer when it is a number; 2147483647 when absent or not a number.
    static std::int32_t intForKey(std::string_view key);
    static bool hasKey(std::string_view key);
    static void setObject(const fnd::Value& value, std::string_view key);
    static void setInt(std::int32_t value, std::string_view key);
    static void removeObjectForKey(std::string_view key);
    static void addEntriesFromDictionary(const fnd::Dictionary& entries);

    static std::int32_t getCurrentCallIntercepterMode();
    // Writes only when the mode differs from the stored one.
    static void setCallIntercepterModeWithType(std::int32_t mode);
    static void setCallIntercepterBlackMode();
    // The SIM belongs to the CDMA carrier (mobile network code "03" or "05").
    static bool isTelecom();
    // Dials the busy-forwarding code of a hang-up mode (4, 5, 6); other modes dial nothing.
    static void activeCallTransferWithAction(std::int32_t mode);
    static void deActiveCallTransfer();
    // No signal-strength reading exists here: always 0.
    static std::int32_t getSignalStrength();

    // Dials the code for a hang-up mode (the cancel code for 0) and stores "kCIHangUpMode" only
    // when the carrier confirms it; the completion hears the carrier's answer. False when nothing
    // could be dialled (no answer follows then).
    static bool applyHangUpMode(std::int32_t mode, std::function<void(bool saved)> completion);

    bool shouldShowRegistrationLocation();
    void showRegistrationLocation(bool show);
    bool shouldShowNoneAddressbookAuthorityAlert();
    void showNoneAddressbookAuthorityAlert(bool show);
    bool shouldVibratePhoneWhenOutgoingCalling();
    void vibratePhoneWhenOutgoingCalling(bool vibrate);
    bool doesAllowAcessAdressBook();
    std::string filePathForLocalSpamList();  // Library/CallIntercepter/localspam.dat
    void replaceFileWithPredefinedSpamPhonesFile();

    static std::string filePath();  // Library/Configuration/CISetting.plist
    static constexpr std::int32_t kNoInt = 2147483647;
    // The three announcement lines a rejected caller is forwarded to (modes 4, 5, 6).
    static constexpr const char* kLineVacant = "13800138004";
    static constexpr const char* kLinePowerOff = "13800138005";
    static constexpr const char* kLineOutOfService = "13800138006";

    CISettings(const CISettings&) = delete;
    CISettings& operator=(const CISettings&) = delete;

private:
    CISettings();
    bool flag(std::string_view key, bool fallback);
    struct Impl;
    Impl* impl_;
};
