#pragma once
// The application's local notifications as the system keeps them: scheduled ones fire by the wall
// clock (repeating ones by calendar unit), presented ones are delivered at once. One with a time
// zone fires at its wall-clock time in the device's zone, like an alarm clock (moving the device to
// another zone moves the moment; 8:00 stays 8:00 across a daylight-saving change); one without
// fires at the absolute moment of its fire date. Setting the clock moves both along. The simulator
// shows the lists; the application shell receives deliveries through the handler.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/TimeZone.h"
#include "Foundation/Value.h"

namespace fnd {

enum class CalendarUnit { None, Minute, Hour, Day, Week, Month, Year };

struct LocalNotification {
    static constexpr const char* kDefaultSoundName = "UILocalNotificationDefaultSoundName";

    std::optional<Date> fireDate;
    // Set: the fire date is a wall-clock time (read in the device's zone when scheduled). Unset:
    // an absolute moment, repeated in the default zone's calendar.
    std::optional<TimeZone> timeZone;
    std::string alertBody;
    std::string alertAction;
    std::string soundName;  // empty: silent
    std::int64_t applicationIconBadgeNumber = 0;
    CalendarUnit repeatInterval = CalendarUnit::None;
    Value userInfo;

    std::uint64_t identifier = 0;  // given by the registry
};

class LocalNotificationRegistry {
public:
    using Handler = std::function<void(const LocalNotification&)>;

    // Schedules a copy; a notification without fire date is presented at once. Returns its identifier.
    static std::uint64_t schedule(LocalNotification n);
    // Delivers a copy at once (on the next turn of the main run loop); it is never pending.
    static std::uint64_t presentNow(LocalNotification n);
    static bool cancel(std::uint64_t identifier);
    static void cancelAll();
    // Pending notifications in the order they were scheduled.
    static std::vector<LocalNotification> scheduled();
    // Every delivery so far, oldest first (a repeating notification once per firing).
    static std::vector<LocalNotification> delivered();

    // Called on the main run loop for every delivery (the application's receive callback).
    static void setDeliveryHandler(Handler handler);
    // Forgets everything (pending, presented but not yet delivered, delivered, handler).
    static void reset();
};

}  // namespace fnd
