/*
 * Collects readings of the interface byte counters and derives byte counts and a speed from pairs
 * of them. Each reading is appended, compared with the one before it, then stamped with the time
 * for the next comparison. Restarting empties the list, so the totals count from the new first
 * reading.
 */
#include "NetworkTraffic/InterfaceStats.h"

#include "Foundation/Clock.h"
#include "NetworkTraffic/IFUtil.h"

InterfaceStats::Snapshot InterfaceStats::buildSnapshotDict() {
    Snapshot s;
    IFUtil::sharedObject().getWiFiSent(&s.wifiSent, &s.wifiReceived, &s.wwanSent, &s.wwanReceived);
    return s;
}

void InterfaceStats::firstSnapshot() {
    snapshots_.clear();
    snapshot();
}

void InterfaceStats::snapshot() { snapshot(buildSnapshotDict()); }

void InterfaceStats::snapshot(const Snapshot& reading) {
    // Appended first, because bytesSinceLastSnapshot() compares the last two entries.
    snapshots_.push_back(reading);
    const double now = fnd::Clock::now().secondsSinceReference;
    const std::int64_t b = bytesSinceLastSnapshot();
    // No time passed (two readings in the same instant) gives no speed rather than a division by 0.
    const double elapsed = now - lastSnapshotInterval_;
    // 4096 bytes in 2 seconds give 2 KB/s; a lone first reading gives 0.
    lastSnapshotSpeed_ = b > 0 && elapsed > 0 ? double(b) / elapsed / 1024 : 0;
    lastSnapshotInterval_ = now;
}

std::int64_t InterfaceStats::bytesBetweenSnapshot(const Snapshot& a, const Snapshot& b) {
    // Unsigned subtraction survives a wrap: from 4294967290 to 10 is 16.
    auto inc = [](std::uint32_t from, std::uint32_t to) { return std::int64_t(std::uint32_t(to - from)); };
    return inc(a.wifiSent, b.wifiSent) + inc(a.wifiReceived, b.wifiReceived) + inc(a.wwanSent, b.wwanSent) +
           inc(a.wwanReceived, b.wwanReceived);
}

std::int64_t InterfaceStats::bytesSinceFirstSnapshot() const {
    return snapshots_.size() < 2 ? 0 : bytesBetweenSnapshot(snapshots_.front(), snapshots_.back());
}

std::int64_t InterfaceStats::bytesSinceLastSnapshot() const {
    return snapshots_.size() < 2 ? 0 : bytesBetweenSnapshot(snapshots_[snapshots_.size() - 2], snapshots_.back());
}
