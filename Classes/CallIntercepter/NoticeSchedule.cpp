#include "CallIntercepter/NoticeSchedule.h"

#include "CallIntercepter/CallIntercepterKit/Model/CIDataManager.h"
#include "CallIntercepter/CallLocation.h"
#include "Foundation/Bundle.h"
#include "Foundation/Format.h"
#include "Foundation/LocalNotification.h"
#include "Foundation/NotificationCenter.h"

namespace {
std::string typeWord(const std::string& type) {
    if (type == kCIInterceptBlackList) return "黑名单";
    if (type == kCIInterceptStranger) return "陌生人";
    if (type == kCIInterceptContact) return "联系人";
    return {};
}

std::string text(const fnd::Dictionary& row, const char* key) {
    auto it = row.find(key);
    return it != row.end() ? it->second.asString(std::string()) : std::string();
}
}  // namespace

void NoticeSchedule::scheduleNotification(const std::string& type, const fnd::Dictionary* row) {
    if (type.empty() || !row) return;
    std::string number = text(*row, "PhoneNumber");
    std::string shown = number;
    if (type == kCIInterceptContact)
        if (auto contact = CIDataManager::shareCallIntercepterData().contactOfAdressBook(number))
            shown = text(*contact, "Name");
    fnd::LocalNotification n;
    n.soundName = fnd::LocalNotification::kDefaultSoundName;
    n.timeZone = fnd::TimeZone::defaultTimeZone();
    n.alertBody = fnd::format("拦截%@来电：%@ （%@）", {typeWord(type), shown, CallLocation::searchLocation(number)});
    fnd::LocalNotificationRegistry::presentNow(std::move(n));
}

void NoticeSchedule::scheduleNotificationWithType(const std::string& type, const std::string& content) {
    if (type.empty()) return;
    fnd::LocalNotification n;
    n.userInfo = fnd::Value(fnd::Dictionary{{"key", fnd::Value(type)}});
    n.timeZone = fnd::TimeZone::defaultTimeZone();
    n.alertBody = content;
    fnd::LocalNotificationRegistry::presentNow(std::move(n));
}

void NoticeSchedule::scheduleMissCallNotificationWithPhone(const std::string& number) {
    std::string missed = fnd::localizedString("Missed Call");
    scheduleNotificationWithType(missed, fnd::format("%@：%@ %@", {missed, number, CallLocation::searchLocation(number)}));
}

void NoticeSchedule::cancelNotification(const std::string& type) {
    for (const auto& n : fnd::LocalNotificationRegistry::scheduled())
        if (n.userInfo["key"].asString(std::string()) == type) fnd::LocalNotificationRegistry::cancel(n.identifier);
}

bool NoticeSchedule::isHaveLocalNotificationType(const std::string& type) {
    for (const auto& n : fnd::LocalNotificationRegistry::scheduled())
        if (n.userInfo["key"].isString() && n.userInfo["key"].asString() == type) return true;
    return false;
}

void NoticeSchedule::cancelAllLocalNotification() { fnd::LocalNotificationRegistry::cancelAll(); }

void NoticeSchedule::notificationOfShowHistory() { fnd::NotificationCenter::defaultCenter().post("NotificationShowHistory"); }
