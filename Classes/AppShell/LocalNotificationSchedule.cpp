#include "AppShell/LocalNotificationSchedule.h"

#include <cstdint>

#include "AppShell/SysUtils.h"
#include "Foundation/Bundle.h"
#include "Foundation/Calendar.h"
#include "Foundation/Clock.h"
#include "Foundation/Format.h"
#include "Foundation/LocalNotification.h"

namespace {
using fnd::LocalNotification;
using fnd::LocalNotificationRegistry;

constexpr const char* kKey = "key";

LocalNotification make(const std::string& body, const char* kind, bool sound, const fnd::TimeZone& zone) {
    LocalNotification n;
    n.alertBody = body;
    n.soundName = sound ? LocalNotification::kDefaultSoundName : "";
    n.timeZone = zone;
    if (kind) n.userInfo.set(kKey, kind);
    return n;
}

// Walks a copy of the pending list and cancels every notification of the kinds.
void cancelKinds(std::initializer_list<const char*> kinds) {
    for (const LocalNotification& n : LocalNotificationRegistry::scheduled()) {
        const fnd::Value* v = n.userInfo.find(kKey);
        if (!v || !v->isString()) continue;
        for (const char* k : kinds)
            if (v->asString() == k) {
                LocalNotificationRegistry::cancel(n.identifier);
                break;
            }
    }
}

fnd::Date fromNow(double seconds) { return fnd::Clock::now().adding(seconds); }
}  // namespace

void LocalNotificationSchedule::scheduleNotification(bool show) {
    cancelKinds({"BackupAddressBook"});
    if (!show) return;
    LocalNotificationRegistry::presentNow(make(
        fnd::localizedString(
            "Address book new increase contacts, to prevent data loss, the proposal immediately back-up your address book."),
        "BackupAddressBook", true, fnd::TimeZone::defaultTimeZone()));
}

void LocalNotificationSchedule::presentBackupAddressBookLocalNotification(bool show) {
    cancelKinds({"BackupAddressBook"});
    if (!show) return;
    LocalNotification n = make(fnd::localizedString("Your addressbook are not upload, please do it as soon"),
                               "BackupAddressBook", true, fnd::TimeZone::defaultTimeZone());
    n.fireDate = fromNow(1);
    n.repeatInterval = fnd::CalendarUnit::Week;
    LocalNotificationRegistry::schedule(n);
}

void LocalNotificationSchedule::scheduleSafeboxNotification(bool show) {
    cancelKinds({"UsePhotoSafeBox1", "UsePhotoSafeBox2"});
    if (!show) return;
    const std::string text = fnd::localizedString(
        "That you have 15 days does not use a photo safe, you can use a photo safe function to protect your privacy "
        "and not to divulge");
    LocalNotification first = make(text, "UsePhotoSafeBox1", false, fnd::TimeZone::defaultTimeZone());
    first.fireDate = fromNow(1296000);
    first.repeatInterval = fnd::CalendarUnit::Month;
    LocalNotification second = make(text, "UsePhotoSafeBox2", false, fnd::TimeZone::defaultTimeZone());
    second.fireDate = fromNow(2592000);
    second.repeatInterval = fnd::CalendarUnit::Month;
    LocalNotificationRegistry::schedule(first);
    LocalNotificationRegistry::schedule(second);
}

void LocalNotificationSchedule::refreshLocalnotificationAtYueJieRi(int dayOfMonth, bool shouldPush) {
    cancelKinds({"local_at_yuejieri"});
    if (!shouldPush) return;
    fnd::DateComponents now = fnd::Calendar::current().components(fnd::Clock::now());
    fnd::DateComponents c;
    c.year = now.year;
    c.month = now.month;
    c.day = dayOfMonth;
    c.hour = 8;
    const fnd::TimeZone zone = fnd::TimeZone::systemTimeZone();
    c.timeZone = zone;
    LocalNotification n = make(fnd::localizedString("又是新的一个月了，尽情享用您的流量套餐吧"), "local_at_yuejieri", true, zone);
    n.fireDate = fnd::Calendar(zone).dateFromComponents(c);
    n.repeatInterval = fnd::CalendarUnit::Month;
    LocalNotificationRegistry::schedule(n);
}

void LocalNotificationSchedule::showLocalnotificationWhenOverWarningStep(bool show, const std::string& alertBody) {
    cancelKinds({"local_over_yujingzhi"});
    if (!show) return;
    LocalNotification n = make(alertBody, "local_over_yujingzhi", true, fnd::TimeZone::systemTimeZone());
    n.fireDate = fromNow(5);
    LocalNotificationRegistry::schedule(n);
}

void LocalNotificationSchedule::showLocalNotificationHaveEnoughTrafficWhenEndThisMonthWithBody(const std::string& body) {
    LocalNotification n = make(body, nullptr, true, fnd::TimeZone::systemTimeZone());
    n.fireDate = fromNow(2);
    LocalNotificationRegistry::schedule(n);
}

void LocalNotificationSchedule::presentDiskScanLocalNotification(bool show) {
    if (!show) {
        cancelKinds({"DiskScanRemainLess"});
        return;
    }
    std::uint64_t freeBytes = 0, total = 0;
    SysUtils::getfreeSpace(&freeBytes, &total);
    std::string text = fnd::format(fnd::localizedString("Disk capacity remains only %@%@, advise cleaning!"),
                                   {SysUtils::getSize(freeBytes), SysUtils::getUint(freeBytes)});
    LocalNotification n = make(text, "DiskScanRemainLess", true, fnd::TimeZone::defaultTimeZone());
    n.fireDate = fromNow(1);
    LocalNotificationRegistry::schedule(n);
}

bool LocalNotificationSchedule::isHaveLocalNotificationType(const std::string& kind) {
    for (const LocalNotification& n : LocalNotificationRegistry::scheduled()) {
        const fnd::Value* v = n.userInfo.find(kKey);
        if (v && v->isString() && v->asString() == kind) return true;
    }
    return false;
}

void LocalNotificationSchedule::cancelAllLocalNotification() { LocalNotificationRegistry::cancelAll(); }
