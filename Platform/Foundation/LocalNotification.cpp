#include "Foundation/LocalNotification.h"

#include <algorithm>
#include <mutex>

#include "Foundation/Calendar.h"
#include "Foundation/Clock.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"

namespace fnd {

namespace {
// A due task may run this much before its wall-clock moment (rounding between the run loop's time
// base and the wall clock) and still count as on time.
constexpr double kSlack = 1e-3;

struct Pending {
    LocalNotification n;
    // A notification with a time zone fires at a wall-clock time, like an alarm clock: this one, in
    // local seconds of the device's zone, whatever that zone is when it comes. Without a zone it
    // fires at the absolute moment of its fire date.
    std::optional<double> wall;
    RunLoop::TaskId task = 0;
};

struct NotificationState {
    std::mutex mu;
    std::vector<Pending> pending;
    std::vector<LocalNotification> delivered;
    LocalNotificationRegistry::Handler handler;
    std::uint64_t nextId = 1;
    std::uint64_t generation = 0;  // moves on at each reset
};

void rearmAll();

NotificationState& notificationState() {
    static NotificationState* s = [] {
        auto* st = new NotificationState;
        Sandbox::addResetHook([] { LocalNotificationRegistry::reset(); });
        // Fire dates are wall-clock moments: when the clock is set or the device changes zone,
        // what is pending is due at another point of the run loop's elapsed-time schedule.
        auto& center = NotificationCenter::defaultCenter();
        center.addObserver(SystemClockDidChangeNotification, [](const Notification&) { rearmAll(); });
        center.addObserver(SystemTimeZoneDidChangeNotification, [](const Notification&) { rearmAll(); });
        return st;
    }();
    return *s;
}

DateComponents stepOf(CalendarUnit unit) {
    DateComponents add;
    switch (unit) {
    case CalendarUnit::Minute: add.minute = 1; break;
    case CalendarUnit::Hour: add.hour = 1; break;
    case CalendarUnit::Day: add.day = 1; break;
    case CalendarUnit::Week: add.day = 7; break;
    case CalendarUnit::Month: add.month = 1; break;
    case CalendarUnit::Year: add.year = 1; break;
    case CalendarUnit::None: break;
    }
    return add;
}

Date momentOf(const Pending& p) {
    if (!p.wall) return *p.n.fireDate;
    return Date{*p.wall - TimeZone::systemTimeZone().secondsFromGMTForLocal(*p.wall)};
}

// Moves a repeating notification to its first period after now, so a date in the past fires once,
// then on rhythm. Wall-clock repeats step in local time (8:00 stays 8:00 across a daylight-saving
// change); absolute ones step in their zone's calendar.
void stepPastNow(Pending& p) {
    const DateComponents add = stepOf(p.n.repeatInterval);
    const Date now = Clock::now();
    if (p.wall) {
        const Calendar local(TimeZone::utc());
        do p.wall = local.dateByAddingComponents(add, Date{*p.wall}).secondsSinceReference;
        while (momentOf(p) <= now);
    } else {
        const Calendar cal(p.n.timeZone ? *p.n.timeZone : TimeZone::defaultTimeZone());
        do p.n.fireDate = cal.dateByAddingComponents(add, *p.n.fireDate);
        while (*p.n.fireDate <= now);
    }
}

void fire(std::uint64_t id);

// (Re)schedules the delivery on the main run loop for the notification's moment as things stand.
void arm(Pending& p) {
    if (p.task) RunLoop::main().cancel(p.task);
    p.n.fireDate = momentOf(p);
    const std::uint64_t id = p.n.identifier;
    p.task = RunLoop::main().postAfter(p.n.fireDate->since(Clock::now()), [id] { fire(id); });
}

void rearmAll() {
    NotificationState& s = notificationState();
    std::lock_guard g(s.mu);
    for (Pending& p : s.pending) arm(p);
}

void deliver(LocalNotification n) {
    LocalNotificationRegistry::Handler handler;
    {
        NotificationState& s = notificationState();
        std::lock_guard g(s.mu);
        s.delivered.push_back(n);
        handler = s.handler;
    }
    if (handler) handler(n);
}

void fire(std::uint64_t id) {
    LocalNotification n;
    {
        NotificationState& s = notificationState();
        std::lock_guard g(s.mu);
        auto it = std::find_if(s.pending.begin(), s.pending.end(), [&](const Pending& p) { return p.n.identifier == id; });
        if (it == s.pending.end()) return;
        it->task = 0;  // this task is running
        if (Clock::now().adding(kSlack) < momentOf(*it)) {  // the clock went back unannounced
            arm(*it);
            return;
        }
        n = it->n;
        n.fireDate = momentOf(*it);
        if (n.repeatInterval == CalendarUnit::None) {
            s.pending.erase(it);
        } else {
            stepPastNow(*it);
            arm(*it);
        }
    }
    deliver(std::move(n));
}
}  // namespace

std::uint64_t LocalNotificationRegistry::schedule(LocalNotification n) {
    if (!n.fireDate) return presentNow(std::move(n));
    NotificationState& s = notificationState();
    std::lock_guard g(s.mu);
    n.identifier = s.nextId++;
    Pending p{std::move(n)};
    if (p.n.timeZone) {
        const Date at = *p.n.fireDate;
        p.wall = at.secondsSinceReference + TimeZone::systemTimeZone().secondsFromGMT(at);
    }
    s.pending.push_back(std::move(p));
    arm(s.pending.back());
    return s.pending.back().n.identifier;
}

std::uint64_t LocalNotificationRegistry::presentNow(LocalNotification n) {
    std::uint64_t generation;
    {
        NotificationState& s = notificationState();
        std::lock_guard g(s.mu);
        n.identifier = s.nextId++;
        generation = s.generation;
    }
    std::uint64_t id = n.identifier;
    // One presented before a reset (another sandbox) and not yet delivered is forgotten with the rest.
    RunLoop::main().post([n = std::move(n), generation] {
        {
            NotificationState& s = notificationState();
            std::lock_guard g(s.mu);
            if (s.generation != generation) return;
        }
        deliver(n);
    });
    return id;
}

bool LocalNotificationRegistry::cancel(std::uint64_t identifier) {
    NotificationState& s = notificationState();
    std::lock_guard g(s.mu);
    auto it = std::find_if(s.pending.begin(), s.pending.end(), [&](const Pending& p) { return p.n.identifier == identifier; });
    if (it == s.pending.end()) return false;
    RunLoop::main().cancel(it->task);
    s.pending.erase(it);
    return true;
}

void LocalNotificationRegistry::cancelAll() {
    NotificationState& s = notificationState();
    std::lock_guard g(s.mu);
    for (const Pending& p : s.pending) RunLoop::main().cancel(p.task);
    s.pending.clear();
}

std::vector<LocalNotification> LocalNotificationRegistry::scheduled() {
    NotificationState& s = notificationState();
    std::lock_guard g(s.mu);
    std::vector<LocalNotification> out;
    for (const Pending& p : s.pending) out.push_back(p.n);
    return out;
}

std::vector<LocalNotification> LocalNotificationRegistry::delivered() {
    NotificationState& s = notificationState();
    std::lock_guard g(s.mu);
    return s.delivered;
}

void LocalNotificationRegistry::setDeliveryHandler(Handler handler) {
    NotificationState& s = notificationState();
    std::lock_guard g(s.mu);
    s.handler = std::move(handler);
}

void LocalNotificationRegistry::reset() {
    cancelAll();
    NotificationState& s = notificationState();
    std::lock_guard g(s.mu);
    ++s.generation;
    s.delivered.clear();
    s.handler = nullptr;
}

}  // namespace fnd
