#pragma once
// The app's local reminders. Each carries its kind under the user-info key "key".
#include <string>

class LocalNotificationSchedule {
public:
    static void scheduleNotification(bool show);
    static void presentBackupAddressBookLocalNotification(bool show);
    static void scheduleSafeboxNotification(bool show);
    static void refreshLocalnotificationAtYueJieRi(int dayOfMonth, bool shouldPush);
    static void showLocalnotificationWhenOverWarningStep(bool show, const std::string& alertBody);
    static void showLocalNotificationHaveEnoughTrafficWhenEndThisMonthWithBody(const std::string& body);
    static void presentDiskScanLocalNotification(bool show);
    static bool isHaveLocalNotificationType(const std::string& kind);
    static void cancelAllLocalNotification();
};
