#include "Foundation/LocalNotification.h"

#include <algorithm>
#include <mutex>

#include "Foundation/Calendar.h"
#include "Foundation/Clock.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"

namespace fnd {

namespace {
struct Pending {
    LocalNotification n;
    RunLoop::TaskId task = 0;
};

struct State {
    std::mutex mu;
    std::vector<Pending> pending;
    std::vector<LocalNotification> delivered;
    LocalNotificationRegistry::Handler handler;
    std::uint64_t nextId = 1;
};

State& state() {
    static State* s = [] {
        auto* st = new State;
        Sandbox::addResetHook([] { LocalNotificationRegistry::reset(); });
        return st;
    }();
    return *s;
}

Date nextFire(const LocalNotification& n, Date from) {
    Calendar cal(n.timeZone ? *n.timeZone : TimeZone::defaultTimeZone());
    DateComponents add;
    switch (n.repeatInterval) {
    case CalendarUnit::Minute: add.minute = 1; break;
    case CalendarUnit::Hour: add.hour = 1; break;
    case CalendarUnit::Day: add.day = 1; break;
    case CalendarUnit::Week: add.day = 7; break;
    case CalendarUnit::Month: add.month = 1; break;
    case CalendarUnit::Year: add.year = 1; break;
    case CalendarUnit::None: break;
    }
    return cal.dateByAddingComponents(add, from);
}

void deliver(LocalNotification n) {
    LocalNotificationRegistry::Handler handler;
    {
        State& s = state();
        std::lock_guard g(s.mu);
        s.delivered.push_back(n);
        handler = s.handler;
    }
    if (handler) handler(n);
}

void arm(State& s, Pending& p);

void fire(std::uint64_t id) {
    LocalNotification n;
    {
        State& s = state();
        std::lock_guard g(s.mu);
        auto it = std::find_if(s.pending.begin(), s.pending.end(), [&](const Pending& p) { return p.n.identifier == id; });
        if (it == s.pending.end()) return;
        n = it->n;
        if (n.repeatInterval == CalendarUnit::None) {
            s.pending.erase(it);
        } else {
            // A repeat lands at the first period after now, so a date in the past fires once, then on rhythm.
            Date next = nextFire(n, *n.fireDate);
            while (next <= Clock::now()) next = nextFire(n, next);
            it->n.fireDate = next;
            arm(s, *it);
        }
    }
    deliver(std::move(n));
}

void arm(State&, Pending& p) {
    double delay = p.n.fireDate->since(Clock::now());
    std::uint64_t id = p.n.identifier;
    p.task = RunLoop::main().postAfter(delay, [id] { fire(id); });
}
}  // namespace

std::uint64_t LocalNotificationRegistry::schedule(LocalNotification n) {
    if (!n.fireDate) return presentNow(std::move(n));
    State& s = state();
    std::lock_guard g(s.mu);
    n.identifier = s.nextId++;
    s.pending.push_back(Pending{std::move(n)});
    arm(s, s.pending.back());
    return s.pending.back().n.identifier;
}

std::uint64_t LocalNotificationRegistry::presentNow(LocalNotification n) {
    {
        State& s = state();
        std::lock_guard g(s.mu);
        n.identifier = s.nextId++;
    }
    std::uint64_t id = n.identifier;
    RunLoop::main().post([n = std::move(n)] { deliver(n); });
    return id;
}

bool LocalNotificationRegistry::cancel(std::uint64_t identifier) {
    State& s = state();
    std::lock_guard g(s.mu);
    auto it = std::find_if(s.pending.begin(), s.pending.end(), [&](const Pending& p) { return p.n.identifier == identifier; });
    if (it == s.pending.end()) return false;
    RunLoop::main().cancel(it->task);
    s.pending.erase(it);
    return true;
}

void LocalNotificationRegistry::cancelAll() {
    State& s = state();
    std::lock_guard g(s.mu);
    for (const Pending& p : s.pending) RunLoop::main().cancel(p.task);
    s.pending.clear();
}

std::vector<LocalNotification> LocalNotificationRegistry::scheduled() {
    State& s = state();
    std::lock_guard g(s.mu);
    std::vector<LocalNotification> out;
    for (const Pending& p : s.pending) out.push_back(p.n);
    return out;
}

std::vector<LocalNotification> LocalNotificationRegistry::delivered() {
    State& s = state();
    std::lock_guard g(s.mu);
    return s.delivered;
}

void LocalNotificationRegistry::setDeliveryHandler(Handler handler) {
    State& s = state();
    std::lock_guard g(s.mu);
    s.handler = std::move(handler);
}

void LocalNotificationRegistry::reset() {
    cancelAll();
    State& s = state();
    std::lock_guard g(s.mu);
    s.delivered.clear();
    s.handler = nullptr;
}

}  // namespace fnd
