#include "NetworkTraffic/DataMgr.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <optional>

#include "AppShell/Configuration.h"
#include "AppShell/LocalNotificationSchedule.h"
#include "Foundation/Bundle.h"
#include "Foundation/Calendar.h"
#include "Foundation/Clock.h"
#include "Foundation/FileManager.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Sandbox.h"
#include "NetworkTraffic/DateUtil.h"
#include "NetworkTraffic/IFDataCalc.h"
#include "NetworkTraffic/IFDataMgr.h"
#include "NetworkTraffic/LegacyDayUsageReader.h"
#include "Store/ManagedObject.h"

namespace {

constexpr double kMB = 1024.0 * 1024.0;
constexpr double kWeek = 604800;

constexpr const char* kLowTrafficDateKey = "KeyDateShowWarningWithLowTraffic";
constexpr const char* kNoTrafficDateKey = "kDateShowWarningWithNoTraffic";
constexpr const char* kEnoughTrafficMonthKey = "kTipHaveEnoughTraffic";
constexpr const char* kOverWarningText = "桑心昂，本月套餐流量已超过预警流量，稍加控制，让流量不再飞！";
constexpr const char* kUsedUpText = "悲剧了，本月套餐流量没了，为了禁止一场悲惨的话费“打劫”案，禁用吧！";
constexpr const char* kEnoughTrafficText =
    "截止本月底，流量还剩余30M以上，Vanix提醒您趁这几天尽情挥霍吧，不要等浪费了才追悔莫及！";

// 00:00 of a day in the device's own zone, with the Gregorian calendar.
fnd::Date dayInSystemZone(int year, int month, int day) {
    fnd::DateComponents c;
    c.year = year, c.month = month, c.day = day;
    return fnd::Calendar(fnd::TimeZone::systemTimeZone()).dateFromComponents(c);
}

// The current month by its number alone, as the screens have always compared it.
bool isCurrentMonth(int month) { return month == DateUtil::getMonthByDate(fnd::Clock::now()); }
int today() { return DateUtil::getDayByDate(fnd::Clock::now()); }

std::int64_t bytesOfKind(const DataMgr::Row& sum, int kind) {
    return kind == 0 ? IFDataBase::wwanTraffic(sum) : IFDataBase::wifiTraffic(sum);
}

}  // namespace

// ---- month chart and history ----

int DataMgr::getDaysNumCurMonth(int month, int year) { return fnd::Calendar::daysInMonth(year, month); }

std::vector<DataMgr::PlotPoint> DataMgr::changeToPlotDataSource(int kind, int month, int year) {
    const int days = getDaysNumCurMonth(month, year);
    const std::vector<Row> sums = IFDataMgr::sharedObject().summariesForMonth(dayInSystemZone(year, month, 8));
    const bool current = isCurrentMonth(month);
    const int now = today();
    std::vector<PlotPoint> points;
    auto zero = [&](int day) { points.push_back({day, 0, day}); };
    if (sums.empty()) {
        if (current)
            for (int d = 0; d <= now; ++d) zero(d);
    } else {
        int next = 0, last = 0;
        for (const Row& sum : sums) {
            const int d = DateUtil::getDayByDate(IFDataBase::dateOf(sum));
            while (next < d) zero(next++);
            points.push_back({d, double(bytesOfKind(sum, kind)) / kMB, d});
            next = last = d + 1;
            if (d == now && current) return points;
        }
        if (current)
            for (int d = last; d <= now; ++d) zero(d);
    }
    if (!current && !points.empty())
        for (int d = points.back().x + 1; d <= days; ++d) zero(d);
    return points;
}

int DataMgr::dataExist(int month, int year, int) {
    IFDataMgr& recorder = IFDataMgr::sharedObject();
    int found = 0;
    for (int i = 0; i <= 5; ++i) {
        int m = month - i, y = year;
        if (m < 1) m += 12, y -= 1;
        if (!recorder.summariesForMonth(dayInSystemZone(y, m, 15)).empty()) found = i;
    }
    return found;
}

std::vector<DataMgr::DayRow> DataMgr::addZeroToDaysHaveNoData(const std::vector<Row>& sums, fnd::Date date, int dataType) {
    const int month = DateUtil::getMonthByDate(date), year = DateUtil::getYearByDate(date);
    const int days = getDaysNumCurMonth(month, year);
    const bool current = isCurrentMonth(month);
    const int now = today();
    std::vector<DayRow> rows;
    auto filler = [&](int day) {
        DayRow r;
        r.day = day, r.month = month;
        r.date = dayInSystemZone(year, month, day);
        rows.push_back(r);
    };
    int next = 1;
    if (dataType == 0 || dataType == 1) {
        for (const Row& sum : sums) {
            const int d = DateUtil::getDayByDate(IFDataBase::dateOf(sum));
            while (next < d) filler(next++);
            DayRow r;
            r.day = d, r.month = month;
            r.usage = bytesOfKind(sum, dataType);
            r.date = IFDataBase::dateOf(sum);
            r.hasLocation = sum->valueForKey(dataType == 0 ? "has_wwan_location" : "has_wifi_location").truth();
            const Row wifi = sum->relatedObject("justify_wifi"), wwan = sum->relatedObject("justify_wwan");
            if (wifi) r.justifyWIFI = IFDataBase::intOf(wifi, "delta_value"), r.justifyFromValueWIFI = IFDataBase::intOf(wifi, "from_value");
            if (wwan) r.justifyWWAN = IFDataBase::intOf(wwan, "delta_value"), r.justifyFromValueWWAN = IFDataBase::intOf(wwan, "from_value");
            if (const Row& mine = dataType == 0 ? wwan : wifi) r.justifyDate = IFDataBase::dateOf(mine);
            rows.push_back(r);
            next = d + 1;
            if (d == now && current) return rows;
        }
    }
    if (int(rows.size()) < days && !current && !rows.empty())
        while (next <= days) filler(next++);
    return rows;
}

// ---- numbers ----

namespace {
std::string fixed(double value, int decimals) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", decimals < 0 ? 0 : decimals, value);
    return buf;
}

std::string withDecimals(double value, int decimals) {
    if (decimals != 2) value = std::strtod(fixed(value, 2).c_str(), nullptr);
    return fixed(value, decimals);
}
}  // namespace

std::string DataMgr::getIntegerPart(double value, int decimals) {
    const std::string text = withDecimals(value, decimals);
    return text.substr(0, text.find('.'));
}

std::string DataMgr::getDecimalPart(double value, int decimals) {
    const std::string text = withDecimals(value, decimals);
    const auto point = text.find('.');
    return point == std::string::npos ? ".0" : text.substr(point);
}

bool DataMgr::isIntegerWithfloatValue(float value) { return value - std::trunc(value) == 0; }

// ---- quota reminders ----

void DataMgr::cancelOverYuJingzhiAndBaoYueliuliangRepeatNotification() {
    LocalNotificationSchedule::showLocalnotificationWhenOverWarningStep(false, "");
    Configuration::removeObjectForKey(kLowTrafficDateKey);
    Configuration::removeObjectForKey(kNoTrafficDateKey);
}

bool DataMgr::checkPushLocalNotification() {
    IFDataMgr& recorder = IFDataMgr::sharedObject();
    if (recorder.contractBytes() <= 0) {
        cancelOverYuJingzhiAndBaoYueliuliangRepeatNotification();
        return false;
    }
    bool posted = false;
    const int level = recorder.trafficUsageWarning();
    if (level == 0) {
        cancelOverYuJingzhiAndBaoYueliuliangRepeatNotification();
    } else {
        const char* key = level == 1 ? kLowTrafficDateKey : kNoTrafficDateKey;
        const char* text = level == 1 ? kOverWarningText : kUsedUpText;
        const fnd::Date now = DateUtil::getDateForCurrentTimeZone();
        const fnd::Value last = Configuration::objectForKey(key);
        const double since = last.isDate() ? now.since(last.asDate()) : kWeek;
        if (since >= kWeek) {
            LocalNotificationSchedule::showLocalnotificationWhenOverWarningStep(true, fnd::localizedString(text));
            Configuration::setObject(now, key);
            posted = true;
        } else if (since < 0) {
            Configuration::setObject(now, key);  // a date after now restarts its period
        }
    }
    const fnd::Date now = fnd::Clock::now();
    const int month = DateUtil::getMonthByDate(now);
    if (today() == fnd::Calendar::current().daysInMonth(now) - 2 &&
        recorder.stat().wwanLeftThisMonth / 1024 >= 30720 && Configuration::intForKey(kEnoughTrafficMonthKey) != month) {
        LocalNotificationSchedule::showLocalNotificationHaveEnoughTrafficWhenEndThisMonthWithBody(
            fnd::localizedString(kEnoughTrafficText));
        Configuration::setInt(month, kEnoughTrafficMonthKey);
    }
    return posted;
}

// ---- the earlier monitor's data ----

bool DataMgr::checkVersionNumIsTheSameWithKey(const std::string& key) {
    const fnd::Value stored = Configuration::objectForKey(key);
    return stored.isString() && stored.asString() == fnd::Bundle::main().bundleVersion();
}

std::optional<std::string> DataMgr::_usageDetaliPath() {
    const std::string folder = fnd::path::join(fnd::Sandbox::library(), "NetworkTraffic");
    if (!fnd::FileManager::isDirectory(folder) && !fnd::FileManager::createDirectory(folder)) return std::nullopt;
    return fnd::path::join(folder, "DataUsageDetail.plist");
}

namespace {
// A usage file larger than this is no list of days the earlier monitor wrote.
constexpr std::size_t kMaxUsageFileBytes = 64u << 20;

bool isBinaryPropertyList(const std::uint8_t* bytes, std::size_t size) { return size >= 6 && std::memcmp(bytes, "bplist", 6) == 0; }

// Objects of a binary property list that libplist cannot read as what they are become empty data,
// no number and no date, so that only the day holding one is left out: the bytes so changed, none
// when there is no such object.
// - An integer beyond 64 signed bits (up to 2^64 - 1 from writers that count unsigned) is a
//   16-byte object, which libplist cuts to its low 64 bits: 2^64 - 1 would be read as -1, a
//   negative day.
// - A date is a double, which may hold NaN, an infinity or a time no calendar date names; the
//   property-list reader refuses the whole list for one, as Python's plistlib does.
std::optional<fnd::Data> withoutUnreadableObjects(const fnd::Data& bytes) {
    constexpr std::uint8_t kInteger16 = 0x14, kDate = 0x33, kEmptyData = 0x40;
    const std::size_t end = bytes.size() - std::min<std::size_t>(bytes.size(), 32);  // the trailer's start
    std::optional<fnd::Data> out;
    auto unreadable = [&](std::size_t at) {
        if (!out) out = bytes;
        (*out)[at] = kEmptyData;
    };
    fnd::plist::forEachBinaryObject(bytes, [&](std::size_t at) {
        if (bytes[at] == kInteger16 && end - at >= 17) {
            // Big-endian two's complement: it fits when the high half is the sign of the low half.
            const std::uint8_t sign = bytes[at + 9] & 0x80 ? 0xFF : 0x00;
            bool fits = true;
            for (std::size_t i = 1; i <= 8; ++i) fits = fits && bytes[at + i] == sign;
            if (!fits) unreadable(at);
        } else if (bytes[at] == kDate && end - at >= 9) {
            std::uint64_t bits = 0;
            for (std::size_t i = 1; i <= 8; ++i) bits = bits << 8 | bytes[at + i];
            double seconds = 0;
            std::memcpy(&seconds, &bits, sizeof seconds);
            if (!fnd::plist::isPropertyListDate(seconds)) unreadable(at);
        }
        return true;
    });
    return out;
}

// The days of a property list already read whole (the binary form).
std::vector<DataMgr::LegacyDay> daysOf(const fnd::Data& bytes) {
    std::vector<DataMgr::LegacyDay> days;
    const std::optional<fnd::Data> narrowed = withoutUnreadableObjects(bytes);
    const auto file = fnd::plist::parse(narrowed ? *narrowed : bytes);
    if (!file || !file->isArray()) return days;
    for (const fnd::Value& element : file->asArray()) {
        if (!element.isDictionary()) continue;
        const fnd::Value* date = element.find("date");
        if (!date || !date->isDate()) continue;
        double sum = 0;
        bool readable = true;
        if (const fnd::Value* log = element.find("daylog"); log && log->isArray()) {
            for (const fnd::Value& record : log->asArray()) {
                const fnd::Value* usage = record.isDictionary() ? record.find("usage") : nullptr;
                // A count of bytes is never negative: such a usage leaves its day out.
                if (!usage || !usage->isNumber() || usage->asDouble() < 0) {
                    readable = false;
                    break;
                }
                sum += usage->asDouble();
            }
        }
        // Beyond 64 bits a day's total means nothing and cannot be converted: the day is left out.
        if (!readable || !std::isfinite(sum) || !(std::fabs(sum) < 9223372036854775808.0)) continue;
        days.push_back({date->asDate(), std::int64_t(sum)});
    }
    return days;
}
}  // namespace

std::vector<DataMgr::LegacyDay> DataMgr::legacyDayUsage(const fnd::Data& bytes) {
    if (bytes.size() > kMaxUsageFileBytes) return {};
    if (isBinaryPropertyList(bytes.data(), bytes.size())) return daysOf(bytes);
    return LegacyDayUsageReader::read(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::vector<DataMgr::LegacyDay> DataMgr::legacyDayUsageOfFile(const std::string& path, int* error) {
    const auto bytes = fnd::FileManager::readFile(path, kMaxUsageFileBytes, error);
    return bytes ? legacyDayUsage(*bytes) : std::vector<LegacyDay>{};
}

bool DataMgr::migrateToIFData() {
    IFDataMgr& recorder = IFDataMgr::sharedObject();
    if (const auto path = _usageDetaliPath()) {
        int error = 0;
        std::vector<IFDataMgr::DayTotals> days;
        for (const LegacyDay& day : legacyDayUsageOfFile(*path, &error)) days.push_back({day.date, day.bytes, 0});
        // Days that are there but cannot be read now are not taken over as none: the takeover
        // waits for a start that reads them.
        if (fnd::FileManager::cannotReadNow(error)) return false;
        recorder.setWWANUsage(days);
    }
    return recorder.save();
}
