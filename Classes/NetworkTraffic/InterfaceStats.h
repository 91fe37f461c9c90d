#pragma once
// Snapshots of the phone's interface byte counters (Wi-Fi and mobile, sent and received) and the
// speed between the last two.
#include <cstdint>
#include <vector>

class InterfaceStats {
public:
    // The four counters of one reading; each wraps at 2^32.
    struct Snapshot {
        std::uint32_t wifiSent = 0, wifiReceived = 0, wwanSent = 0, wwanReceived = 0;
    };

    // Drops every snapshot and takes a first one.
    void firstSnapshot();
    // Takes a snapshot and works out the speed since the previous one.
    void snapshot();
    static Snapshot buildSnapshotDict();

    // Bytes between two readings: each counter's increment modulo 2^32, summed.
    static std::int64_t bytesBetweenSnapshot(const Snapshot& earlier, const Snapshot& later);
    std::int64_t bytesSinceFirstSnapshot() const;
    std::int64_t bytesSinceLastSnapshot() const;

    double lastSnapshotSpeed() const { return lastSnapshotSpeed_; }        // KB/s
    double lastSnapshotInterval() const { return lastSnapshotInterval_; }  // seconds since the reference date
    const std::vector<Snapshot>& snapshots() const { return snapshots_; }

    // For tests: take this reading as the next snapshot instead of the counters.
    void snapshot(const Snapshot& reading);

private:
    double lastSnapshotInterval_ = 0;
    double lastSnapshotSpeed_ = 0;
    std::vector<Snapshot> snapshots_;
};
