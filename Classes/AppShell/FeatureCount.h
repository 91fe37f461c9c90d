#pragma once
// The app-wide usage statistics: 92 counters bound to event ids, kept in a 368-byte file and
// uploaded as one Base64 query to the statistics service. Callers check "KeyJoinUserExperience"
// before counting; this object does not.
#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

class FeatureCount {
public:
    static constexpr int kCounterCount = 92;
    static constexpr std::int32_t kUIVersion = 10008;
    using Counts = std::array<std::int32_t, kCounterCount>;

    static FeatureCount& sharedFetureCount();

    // Reload, add one to the counter of the id, save; the save's result. An unknown id still saves.
    // A file that is there but does not read now is left as it is: nothing is counted (false).
    bool count(std::int32_t eventId);
    // Reload, add the amount (only for the ids counted by quantity), save.
    bool count(std::int32_t eventId, std::int32_t amount);
    // The upload URL, or none when every counter is 0.
    std::optional<std::string> assembledURL();
    // False when there is nothing to upload; otherwise uploads synchronously and returns true
    // whatever the outcome. The reply "ok" clears what was uploaded.
    bool syncWithServer();

    // The counters as last loaded, in slot order.
    Counts counts();
    // Slot of an event id; -1 when the id is not in the table.
    static int slotOf(std::int32_t eventId);
    static std::int32_t eventIdOf(int slot);
    static std::string filePath();  // Library/FeatureCount/featurecount

    FeatureCount(const FeatureCount&) = delete;
    FeatureCount& operator=(const FeatureCount&) = delete;

private:
    FeatureCount();
    void _initializeCounts();
    // False when the file is there but cannot be read now: the counters keep what they held.
    bool _loadCounts();
    bool _saveCounts();
    std::optional<std::string> assembledURLLocked(Counts* uploaded);

    std::mutex mutex_;
    Counts counts_{};
    std::int32_t _uiVersion = kUIVersion;
    std::string _appVersion;
    std::string _imei;
};
