#include "NetworkTraffic/IFUtil.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "AppShell/SysUtils.h"
#include "Foundation/Calendar.h"
#include "Foundation/Clock.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"

namespace {

struct BootClock {
    std::mutex mutex;
    IFUtil::BootSecondsSource source;
};

BootClock& bootClock() {
    static BootClock* clock = [] {
        auto* made = new BootClock;
        fnd::Sandbox::addResetHook([made] {
            std::lock_guard lock(made->mutex);
            made->source = nullptr;
        });
        return made;
    }();
    return *clock;
}

fnd::Calendar calendar() { return fnd::Calendar::current(); }

// The first whole second after `from`, up to `to`, at which the zone's offset is no longer the
// one at `from`; none when it is the same at `to`. Zones change their offset at most once within
// the hour or so this is asked about.
std::optional<fnd::Date> offsetChange(const fnd::TimeZone& zone, fnd::Date from, fnd::Date to) {
    double lo = std::floor(from.secondsSinceReference), hi = std::floor(to.secondsSinceReference);
    const int before = zone.secondsFromGMT(fnd::Date{lo});
    if (!(hi > lo) || zone.secondsFromGMT(fnd::Date{hi}) == before) return std::nullopt;
    while (hi - lo > 1) {
        const double mid = std::floor((lo + hi) / 2);
        (zone.secondsFromGMT(fnd::Date{mid}) == before ? lo : hi) = mid;
    }
    return fnd::Date{hi};
}

fnd::DateComponents dayOf(std::int64_t year, std::int64_t month, std::int64_t day) {
    fnd::DateComponents c;
    c.year = year;
    c.month = month;
    c.day = day;
    return c;
}

}  // namespace

IFUtil& IFUtil::sharedObject() {
    static IFUtil* shared = new IFUtil;
    return *shared;
}

fnd::Date IFUtil::date(fnd::Date d, unsigned units) const {
    fnd::Calendar cal = calendar();
    fnd::DateComponents all = cal.components(d), kept;
    if (units & kUnitYear) kept.year = all.year;
    if (units & kUnitMonth) kept.month = all.month;
    if (units & kUnitDay) kept.day = all.day;
    if (units & kUnitHour) kept.hour = all.hour;
    return cal.dateFromComponents(kept);
}

fnd::Date IFUtil::wallHourStart(const fnd::Calendar& cal, fnd::Date d) {
    // Back from the moment by the minutes and seconds its wall clock shows, rather than the hour's
    // wall time turned back into a moment, which names the first of two repeated hours.
    // Zone offsets are whole seconds, so whole seconds keep every moment of an hour on one start.
    const fnd::DateComponents c = cal.components(d);
    return fnd::Date{std::floor(d.secondsSinceReference) - double(c.minute * 60 + c.second)};
}

fnd::Date IFUtil::dateByHour(fnd::Date d) const {
    const fnd::Calendar cal = calendar();
    const fnd::Date wall = wallHourStart(cal, d);
    const auto jump = offsetChange(cal.timeZone(), wall, fnd::Date{std::floor(d.secondsSinceReference)});
    if (!jump) return wall;
    // Where the clock jumps by a whole hour at a quarter to (Chatham), the full hour before the
    // jump is the start of the hour before; where it jumps at midnight, the day before's.
    const fnd::DateComponents c = cal.components(wall);
    if ((c.minute == 0 && c.second == 0) || dateByDay(wall) != dateByDay(*jump)) return *jump;
    return wall;
}

fnd::Date IFUtil::firstMomentOfHour(fnd::Date hour) const {
    const fnd::Calendar cal = calendar();
    const fnd::DateComponents c = cal.components(hour);
    if (c.minute == 0 && c.second == 0) return hour;
    // Dated before its stretch: the stretch begins at the jump within the hour that follows. A
    // row dated at its jump has none after it.
    return offsetChange(cal.timeZone(), hour, hour.adding(3600)).value_or(hour);
}

fnd::Date IFUtil::dateByDay(fnd::Date d) const { return date(d, kUnitYear | kUnitMonth | kUnitDay); }
fnd::Date IFUtil::dateByMonth(fnd::Date d) const { return date(d, kUnitYear | kUnitMonth); }

// An hour ends at the next full wall-clock hour, or earlier where the zone's offset changes within
// it: the clock then shows another hour (02:30 becoming 03:00, 02:45 becoming 03:45) or repeats
// part of one (03:45 becoming 02:45).
fnd::Date IFUtil::dateByNextHour(fnd::Date d) const {
    const fnd::Calendar cal = calendar();
    const fnd::Date full = wallHourStart(cal, d).adding(3600);
    const auto jump = offsetChange(cal.timeZone(), fnd::Date{std::floor(d.secondsSinceReference)}, full);
    return jump && *jump < full ? *jump : full;
}

// A day's start steps to the other day's start, whatever hour each begins at: where the clock
// springs forward at midnight a day begins at 01:00 and the next one at 00:00 again, so keeping
// the wall time would put the next day's first hour into this day.
fnd::Date IFUtil::dateByDays(fnd::Date d, int days) const {
    fnd::DateComponents add;
    add.day = days;
    const fnd::Date moved = calendar().dateByAddingComponents(add, d);
    return d == dateByDay(d) ? dateByDay(moved) : moved;
}

fnd::Date IFUtil::dateByNextDay(fnd::Date d) const { return dateByDays(d, 1); }
fnd::Date IFUtil::dateByPrevDay(fnd::Date d) const { return dateByDays(d, -1); }

fnd::Date IFUtil::dateByNextMonth(fnd::Date d) const { return calendar().dateByAddingMonths(d, 1); }
fnd::Date IFUtil::dateByPrevMonth(fnd::Date d) const { return calendar().dateByAddingMonths(d, -1); }

fnd::Date IFUtil::lastDayOfThisMonth(fnd::Date d) const { return dateByPrevDay(dateByNextMonth(dateByMonth(d))); }

fnd::Date IFUtil::dateOfContractDayThisMonth(unsigned contractDay, fnd::Date d) const {
    const std::int64_t c = std::clamp<std::int64_t>(contractDay, 1, 31);
    fnd::Calendar cal = calendar();
    fnd::DateComponents now = cal.components(d);
    if (now.day >= c) return cal.dateFromComponents(dayOf(now.year, now.month, c));
    fnd::Date today = dateByDay(d);
    if (today == lastDayOfThisMonth(d)) return today;  // the month is shorter than the billing day
    fnd::Date lastOfPrevious = dateByPrevDay(dateByMonth(d));
    fnd::DateComponents prev = cal.components(lastOfPrevious);
    if (prev.day < c) return lastOfPrevious;
    return cal.dateFromComponents(dayOf(prev.year, prev.month, c));
}

fnd::Date IFUtil::dateOfContractDayNextMonth(unsigned contractDay, fnd::Date start) const {
    const std::int64_t c = std::clamp<std::int64_t>(contractDay, 1, 31);
    fnd::Calendar cal = calendar();
    fnd::Date lastOfNext = lastDayOfThisMonth(dateByNextMonth(dateByMonth(start)));
    fnd::Date next = dateByNextMonth(start);
    if (next > lastOfNext) return lastOfNext;
    fnd::DateComponents n = cal.components(next);
    fnd::Date billing = cal.dateFromComponents(dayOf(n.year, n.month, c));  // a day past the end runs on
    return billing > lastOfNext ? lastOfNext : billing;
}

void IFUtil::setBootSecondsSource(BootSecondsSource source) {
    BootClock& c = bootClock();
    std::lock_guard lock(c.mutex);
    c.source = std::move(source);
}

std::optional<double> IFUtil::bootSeconds() {
    BootSecondsSource source;
    {
        BootClock& c = bootClock();
        std::lock_guard lock(c.mutex);
        source = c.source;
    }
    auto seconds = source ? source() : std::optional<double>(fnd::Clock::secondsSinceBoot());
    if (seconds && !(std::isfinite(*seconds) && *seconds >= 0)) return std::nullopt;
    return seconds;
}

long IFUtil::bootTimet() const {
    auto seconds = bootSeconds();
    if (!seconds) return 0;
    double boot = std::floor(fnd::Clock::now().unixTime() - *seconds);
    return boot > 0 ? long(boot) : 0;
}

// The instant itself: the boot moment no longer moves with the zone's daylight-saving offset.
fnd::Date IFUtil::dateFromTimeval(long secondsSince1970) { return fnd::Date::fromUnix(double(secondsSince1970)); }

fnd::Date IFUtil::bootTime() const { return dateFromTimeval(bootTimet()); }

std::int64_t IFUtil::secondsSinceBoot() const {
    auto seconds = bootSeconds();
    if (!seconds) return std::int64_t(std::floor(fnd::Clock::now().unixTime()));
    return std::int64_t(std::floor(*seconds));
}

std::optional<std::uint64_t> IFUtil::parseCounter(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    if (text.empty() || text.size() > 20) return std::nullopt;
    std::uint64_t v = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        std::uint64_t digit = std::uint64_t(ch - '0');
        if (v > (UINT64_MAX - digit) / 10) return std::nullopt;
        v = v * 10 + digit;
    }
    return v;
}

std::optional<std::vector<IFUtil::InterfaceCounters>> IFUtil::interfaceCounters() const {
    const std::string folder = SysUtils::paths().sys + "/class/net";
    if (!fnd::FileManager::isDirectory(folder)) return std::nullopt;
    const std::vector<std::string> names = fnd::FileManager::contentsOfDirectory(folder);  // sorted
    std::vector<InterfaceCounters> out;
    for (const std::string& name : names) {
        net::InterfaceKind kind = net::interfaceKind(name);
        if (kind != net::InterfaceKind::WiFi && kind != net::InterfaceKind::Mobile) continue;
        auto read = [&](const char* file) -> std::optional<std::uint64_t> {
            auto text = fnd::FileManager::readText(folder + "/" + name + "/statistics/" + file, 4096);
            return text ? parseCounter(*text) : std::nullopt;
        };
        auto rx = read("rx_bytes"), tx = read("tx_bytes");
        if (!rx || !tx) continue;
        // The phone's counters are 32 bits wide; Linux's 64-bit ones are taken the same way.
        out.push_back({name, kind, std::uint32_t(*rx), std::uint32_t(*tx)});
    }
    return out;
}

void IFUtil::addCounters(const std::vector<InterfaceCounters>& readings, std::uint32_t* wifiSent,
                         std::uint32_t* wifiReceived, std::uint32_t* wwanSent, std::uint32_t* wwanReceived) {
    for (const InterfaceCounters& r : readings) {
        if (r.kind == net::InterfaceKind::WiFi) {
            *wifiSent += r.sent;
            *wifiReceived += r.received;
        } else if (r.kind == net::InterfaceKind::Mobile) {
            *wwanSent += r.sent;
            *wwanReceived += r.received;
        }
    }
}

void IFUtil::getWiFiSent(std::uint32_t* wifiSent, std::uint32_t* wifiReceived, std::uint32_t* wwanSent,
                         std::uint32_t* wwanReceived) const {
    if (auto readings = interfaceCounters()) addCounters(*readings, wifiSent, wifiReceived, wwanSent, wwanReceived);
}
