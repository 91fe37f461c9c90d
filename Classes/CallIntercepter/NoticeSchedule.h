#pragma once
// The local notifications of blocked and missed calls.
#include <optional>
#include <string>

#include "Foundation/Value.h"

class NoticeSchedule {
public:
    // "拦截黑名单来电：139… （广东深圳移动）", presented at once; nothing without a type or a row.
    static void scheduleNotification(const std::string& type, const fnd::Dictionary* row);
    // A notification whose user information is {"key": type}; nothing without a type.
    static void scheduleNotificationWithType(const std::string& type, const std::string& content);
    static void scheduleMissCallNotificationWithPhone(const std::string& number);
    static void cancelNotification(const std::string& type);
    static bool isHaveLocalNotificationType(const std::string& type);
    static void cancelAllLocalNotification();
    // Posts "NotificationShowHistory".
    static void notificationOfShowHistory();
};
