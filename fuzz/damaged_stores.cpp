// The SQLite stores of the traffic monitor, the vault and call interception, opened damaged: the
// first byte picks the store, the rest is a list of edits (support/StoreEdits.h) of a sound store
// that the module's own writer made. Each store is opened as a launch opens it, read the way its
// screens read it and written once more.
#include <cmath>

#include "AppShell/SysUtils.h"
#include "CallIntercepter/CallIntercepterKit/Model/CIDataManager.h"
#include "Foundation/Clock.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "NetworkTraffic/IFDataCalc.h"
#include "NetworkTraffic/IFDataSettings.h"
#include "NetworkTraffic/IFDataStorage.h"
#include "NetworkTraffic/IFUtil.h"
#include "Store/ManagedObject.h"
#include "ZadiviDav/Data/SafeBoxCipher.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Data/String+SafeBox.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/support/StoreEdits.h"

namespace {

// Every process-wide object lets go of the files it held, as at a new launch.
void relaunch() { fnd::Sandbox::setRoot(fnd::Sandbox::root()); }

// ---- traffic ----

const fnd::Date kStart = fnd::Date::fromUnix(1685577600);  // 2023-06-01 00:00 UTC

// Writes the interface's running byte totals, not increments, under whatever sys folder
// SysUtils::paths() names at the moment. A TrafficDevice must therefore be alive, since it is what
// points that folder into the sandbox.
void setCounters(std::uint64_t received, std::uint64_t sent) {
    const std::string dir = SysUtils::paths().sys + "/class/net/ww0/statistics";
    fnd::FileManager::createDirectory(dir);
    fnd::FileManager::writeFile(dir + "/rx_bytes", std::to_string(received) + "\n", false);
    fnd::FileManager::writeFile(dir + "/tx_bytes", std::to_string(sent) + "\n", false);
}

// A device of the target's own while it lives: a mobile interface, a boot a day before the start,
// a virtual clock.
struct TrafficDevice {
    TrafficDevice() {
        SysUtils::Paths p;
        p.sys = fnd::path::join(fnd::Sandbox::root(), "sys");
        SysUtils::setPaths(p);
        // The clock is read at each call, so the time since boot moves with the virtual clock:
        // 86400 seconds at kStart, 259200 two days later.
        IFUtil::setBootSecondsSource([] { return std::optional<double>(fnd::Clock::now().unixTime() - kStart.unixTime() + 86400); });
        fnd::Clock::useVirtual(kStart);
    }
    // Puts back the defaults, not the settings found on entry, so two of these must not overlap:
    // the end of the inner one would undo the outer one's setup.
    ~TrafficDevice() {
        SysUtils::setPaths(SysUtils::Paths{});
        IFUtil::setBootSecondsSource(nullptr);
        fnd::Clock::useReal();
    }
};

std::string trafficStore() {
    TrafficDevice device;
    relaunch();
    {
        // The calculator keeps a pointer to the settings, so they are declared first and outlive
        // it. Both are gone before the relaunch below.
        IFDataSettings settings;
        IFDataCalc w;
        w.setSettings(&settings);
        for (int i = 0; i < 6; ++i) {
            // Six samples seven hours apart, from 0 to 35 hours after the start; the last two (28
            // and 35) fall on the second day in UTC, so the store holds more than one day.
            fnd::Clock::useVirtual(fnd::Date{kStart.secondsSinceReference + i * 7 * 3600.0});
            // Totals grow from zero to 15000000 received and 1000000 sent, as a device's counters
            // do between boots.
            setCounters(std::uint64_t(i) * 3000000, std::uint64_t(i) * 200000);
            w.recordTrafficAtCurrentLocation(nullptr, false);
        }
        w.adjustIFData(0, 0, 5 << 20, 2);
        w.setWWANUsage(1 << 20, 2 << 20, fnd::Clock::now());
    }
    // The file is read only after its holders have let go of it.
    relaunch();
    return fuzz::storeFileBytes(IFDataStorage::storePath());
}

void traffic(fuzz::Input& in) {
    // Built once, on the first input that comes here, and copied from then on. It must stay above
    // the device: trafficStore() has a TrafficDevice of its own, whose destructor would reset the
    // paths and clock set up by this one.
    static const std::string sound = trafficStore();
    TrafficDevice device;
    relaunch();
    fuzz::writeDamagedStore(IFDataStorage::storePath(), sound, in);
    // Two days in, past the last sample at 35 hours but still in the same month, so the month
    // queries have earlier days to add up.
    fnd::Clock::useVirtual(fnd::Date{kStart.secondsSinceReference + 2 * 86400.0});
    IFDataSettings settings;
    IFDataCalc w;
    w.setSettings(&settings);
    const fnd::Date now = fnd::Clock::now();
    for (int type : {0, 1}) {
        w.trafficUsageThisMonth(type);
        w.trafficUsageToday(type);
        w.locationSummariesForDay(now, type);
    }
    w.trafficUsageOfWifiSinceBoot();
    for (const auto& rows : {w.summariesForMonthByContractDay(now), w.summariesForMonth(now), w.summariesForDay(now)})
        for (const auto& r : rows) IFDataCalc::wwanTraffic(r), IFDataCalc::wifiTraffic(r);
    // Well above the 15000000 and 1000000 that the sound store ended on, so against those this
    // sample reads as growth, not as counters that began again.
    setCounters(90000000, 7000000);
    w.recordTrafficAtCurrentLocation(nullptr, false);
    w.adjustIFData(1, 0, 1 << 20, 2);
}

// ---- vault ----

constexpr const char* kKey = "fuzz-key";

std::string vaultStorePath() { return fnd::path::join(coreDataFolderPath(), "SafeBox.sqlite"); }

std::string vaultStore() {
    relaunch();
    {
        auto& v = SafeBoxDataProvider::sharedSafeBoxDataProvider();
        // The key is set before initData, and vault() sets the same one, so the store is opened
        // with the key it was written under.
        v.setDefaultAudioName(std::string(kKey));
        v.initData();
        v.createDirectory("Notes", SafeBoxFileType::kNote);
        v.createDirectory("Album", SafeBoxFileType::kPicture);
        v.addNoteWithString("the first note", 0, "one");
        // One below the next free directory number is taken as the directory made last.
        v.addNoteWithString("a second, longer note", v.nextDirId() - 1, "two");
        v.setAutoLockTime(45);
        v.setLockKeyboardTimeWithDate(fnd::Date{400000000});
    }
    relaunch();
    return fuzz::storeFileBytes(vaultStorePath());
}

void vault(fuzz::Input& in) {
    static const std::string sound = vaultStore();
    relaunch();
    fuzz::writeDamagedStore(vaultStorePath(), sound, in);
    auto& v = SafeBoxDataProvider::sharedSafeBoxDataProvider();
    v.setDefaultAudioName(std::string(kKey));
    if (v.checkFileVersion() == 1) {
        v.startMigrationWithMigrationObserver(nullptr);
        // Work the migration has queued is run here, before initData and the reads, so it cannot
        // land in the middle of them or in a later input.
        fnd::DispatchQueue::drain();
    }
    v.initData();
    for (int type : {SafeBoxFileType::kPicture, SafeBoxFileType::kVideo, SafeBoxFileType::kAudio, SafeBoxFileType::kNote}) {
        v.getTotalDirectoriesWithFileType(type);
        // An absent answer counts as an empty list, here and for the notes, so a query that fails
        // on the damaged store just ends its loop.
        for (const auto& dir : v.getAllDirectoriesWithFileType(type, true).value_or(SafeBoxDataProvider::Objects{})) {
            // This number comes from a damaged row and may be anything; it is passed on unchecked
            // so that the note queries meet such values too.
            const std::int64_t id = dir->valueForKey("dirId").asInt();
            for (const auto& note : v.getAllNotesWithDirId(id, false).value_or(SafeBoxDataProvider::Objects{}))
                v.getNoteContentWithNoteInfos(note);
            v.getTotalSizeOfNotesWithDirId(id);
        }
    }
    v.getAutoLockTime();
    v.getWrongLoginPasswordTimes();
    v.canPerformLockKeyboardTime();
    v.nextNoteId();
    // The write comes last, so the reads above see the damage as it was made.
    v.addNoteWithString("written after", 0, "three");
}

// ---- call interception ----

CIRow listRow(const std::string& number, const char* way) {
    return std::make_shared<fnd::Dictionary>(fnd::Dictionary{
        {"PhoneNumber", fnd::Value(number)}, {"JoinWay", fnd::Value(way)}, {"JoinTime", fnd::Value(1.5e9 + 0.25)}});
}

// Fills all three lists, with the history entry carrying the same number as the blacklisted one.
std::string callStore() {
    relaunch();
    {
        auto& m = CIDataManager::shareCallIntercepterData();
        m.addContatct(listRow("13912345678", kCIJoinWayHandWork), kCIListTypeBlack);
        m.addContatct(listRow("13800000000", kCIJoinWayContact), kCIListTypeWhite);
        m.addContatct(std::make_shared<fnd::Dictionary>(fnd::Dictionary{{"PhoneNumber", fnd::Value("13912345678")},
                                                                         {"InterceptDate", fnd::Value("2013-05-01 10:00:00")},
                                                                         {"InterceptType", fnd::Value(kCIInterceptBlackList)},
                                                                         {"HasRead", fnd::Value("NO")}}),
                      kCIListTypeHistory);
    }
    relaunch();
    return fuzz::storeFileBytes(CIDataManager::shareCallIntercepterData().getDataBaseFilePath());
}

void calls(fuzz::Input& in) {
    static const std::string sound = callStore();
    relaunch();
    // The path is known without opening the store: the last launch left it closed.
    static const std::string path = [] {
        // Asking for the path goes through the shared object, so a relaunch follows before the
        // file is overwritten. Keeping the path in a static holds because relaunch() sets the same
        // root again.
        const std::string p = CIDataManager::shareCallIntercepterData().getDataBaseFilePath();
        relaunch();
        return p;
    }();
    fuzz::writeDamagedStore(path, sound, in);
    // Fetched only now, after the damaged file is in place, so nothing read before the damage can
    // answer for it.
    auto& m = CIDataManager::shareCallIntercepterData();
    for (int type : {kCIListTypeBlack, kCIListTypeWhite, kCIListTypeHistory}) {
        // The guard lasts for one list only and is released before the calls below, which go
        // through the object's own methods.
        std::lock_guard lock(m.mutex());
        if (CIList* list = m.list(type))
            for (const auto& row : *list)
                if (row) (*row)["PhoneNumber"].asString("");
    }
    m.isOnBlackList("13912345678");
    m.contactOfWhiteList("13800000000");
    m.timesOfCIAllHistoryList();
    m.numberOfTotalUnreadHistoryItems();
    m.numberOfBlackListFromHandWork();
    m.addContatct(listRow("13700000000", kCIJoinWayHandWork), kCIListTypeBlack);
    // Removes a number the sound store was given, with the same way of joining; after the damage
    // it may or may not still be there.
    m.removeContact(*listRow("13912345678", kCIJoinWayHandWork), kCIListTypeBlack);
}

}  // namespace

// Apart from crashes and hangs nothing is judged here: with arbitrary damage no particular answer
// is right, so results are dropped.
HALVERN_FUZZ_TARGET(damaged_stores) {
    fuzz::Input in(data, size);
    // A fixed 16 GiB of free space, so the outcome does not hang on the disk of the machine
    // running the test. The 64-bit constant is needed because the shift goes past 32 bits.
    setFreeSpaceProbe([]() -> std::optional<std::uint64_t> { return UINT64_C(1) << 34; });
    // Bytes 0, 3, 6 pick traffic, 1 and 4 the vault, 2 and 5 the calls. An empty input reads as 0
    // and goes to traffic. The chosen function takes its edits from the byte after this one.
    switch (in.byte() % 3) {
        case 0: traffic(in); break;
        case 1: vault(in); break;
        default: calls(in); break;
    }
    // Leaves no store open for the next input, which may pick a different one.
    relaunch();
    setFreeSpaceProbe({});
    return 0;
}
