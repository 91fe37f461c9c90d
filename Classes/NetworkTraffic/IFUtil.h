#pragma once
// The traffic engine's clock and meter: hour, day and month buckets and billing months in the
// device's calendar and time zone, the boot moment and the seconds since boot, and the byte
// counters of the network interfaces. Safe to use from several threads at once.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/Value.h"
#include "Net/InterfaceKind.h"

namespace fnd {
class Calendar;
}

class IFUtil {
public:
    // Calendar units of date(), with the phone's unit values.
    enum Unit : unsigned { kUnitYear = 4, kUnitMonth = 8, kUnitDay = 16, kUnitHour = 32 };

    static IFUtil& sharedObject();

    // The date cut to the given units; the smaller units missing are the first day, hour, minute.
    fnd::Date date(fnd::Date d, unsigned units) const;
    // The date of the hour row for the stretch of one wall-clock hour the moment lies in (a stretch
    // ends where the clock reaches a full hour or jumps): the moment its wall clock last showed
    // the full hour (the second time, in an hour the clock repeats). Where the clock jumped into
    // the hour after its start, that moment lies before the stretch; it is kept, as stores have
    // it, unless it would be another hour's start or lie in the day before, when the row is dated
    // at the jump.
    fnd::Date dateByHour(fnd::Date d) const;
    // The first moment of the stretch whose hour row is dated `hour` (dateByHour).
    fnd::Date firstMomentOfHour(fnd::Date hour) const;
    fnd::Date dateByDay(fnd::Date d) const;
    fnd::Date dateByMonth(fnd::Date d) const;
    // The end of the stretch of one wall-clock hour the moment lies in: the next full wall-clock
    // hour, or the change of offset before it (a half-hour change, or one within the hour, cuts
    // the hour short, and a repeated hour ends where the clock goes back). One calendar day or
    // month later or earlier (the wall-clock time kept, a month added to its last days clamped to
    // the shorter month's end; a day's start gives the other day's start).
    fnd::Date dateByNextHour(fnd::Date d) const;
    fnd::Date dateByNextDay(fnd::Date d) const;
    fnd::Date dateByNextMonth(fnd::Date d) const;
    fnd::Date dateByPrevDay(fnd::Date d) const;
    fnd::Date dateByPrevMonth(fnd::Date d) const;
    // 00:00 of the last day of the date's month.
    fnd::Date lastDayOfThisMonth(fnd::Date d) const;
    // The start of the billing month that holds the date: 00:00 of billing day C (1..31), or of the
    // month's last day when the month is shorter.
    fnd::Date dateOfContractDayThisMonth(unsigned contractDay, fnd::Date d) const;
    // The start of the billing month after the one starting at `start`.
    fnd::Date dateOfContractDayNextMonth(unsigned contractDay, fnd::Date start) const;

    // The boot moment in whole seconds since 1970: now less the seconds since boot; 0 when the
    // seconds since boot cannot be read.
    long bootTimet() const;
    static fnd::Date dateFromTimeval(long secondsSince1970);
    // The boot moment as a date (1970 when unknown), worked out afresh on every call so that a
    // simulated reboot or a change of the wall clock is seen at once.
    fnd::Date bootTime() const;
    // Whole seconds since boot; when unreadable, the seconds since 1970 (the boot moment is 0).
    std::int64_t secondsSinceBoot() const;

    // Where the seconds since boot come from: by default the process clock's time since boot
    // (CLOCK_BOOTTIME on the real clock, which neither follows changes of the wall clock nor stops
    // while the device sleeps). The simulator and tests install their own (null: the default
    // again; a new sandbox restores it).
    using BootSecondsSource = std::function<std::optional<double>()>;
    static void setBootSecondsSource(BootSecondsSource source);
    static std::optional<double> bootSeconds();

    // One interface's byte counters since it came up, as 32-bit values that wrap.
    struct InterfaceCounters {
        std::string name;
        net::InterfaceKind kind = net::InterfaceKind::Other;
        std::uint32_t received = 0, sent = 0;
    };
    // The Wi-Fi and mobile interfaces under <sys>/class/net (SysUtils::paths()), ordered by name;
    // an interface whose counters cannot be read is left out; none when the folder cannot be read.
    std::optional<std::vector<InterfaceCounters>> interfaceCounters() const;
    // Adds the counters of every Wi-Fi and every mobile interface to the four values (32-bit,
    // wrapping); callers start them at 0.
    void getWiFiSent(std::uint32_t* wifiSent, std::uint32_t* wifiReceived, std::uint32_t* wwanSent,
                     std::uint32_t* wwanReceived) const;
    // The same sums over readings already taken.
    static void addCounters(const std::vector<InterfaceCounters>& readings, std::uint32_t* wifiSent,
                            std::uint32_t* wifiReceived, std::uint32_t* wwanSent, std::uint32_t* wwanReceived);
    // A counter file's text: decimal digits and an optional line end; none for anything else.
    static std::optional<std::uint64_t> parseCounter(std::string_view text);

private:
    IFUtil() = default;
    // The full hour before or at `d` in the offset the calendar's clock has at `d`, whether or not
    // the clock showed it (it may have jumped into the hour since).
    static fnd::Date wallHourStart(const fnd::Calendar& cal, fnd::Date d);
    fnd::Date dateByDays(fnd::Date d, int days) const;
};
