// The boot record a launch compares the device's boot time with comes from the store file, which
// may hold any value: the comparison is sound for every one.
#include <gtest/gtest.h>

#include <limits>

#include "NetworkTraffic/IFDataStorage.h"
#include "TrafficFixture.h"

namespace {
class BootRecord : public TrafficTest {};
}  // namespace

TEST_F(BootRecord, AStoredBootTimeOfAnyValueIsComparedWithoutOverflow) {
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min(), kMax = std::numeric_limits<std::int64_t>::max();
    struct Case {
        std::int64_t stored;
        bool sameBoot;
    } cases[] = {{kMin, false}, {kMax, false}, {kMin + 1, false}, {59, true}, {60, false}};
    setNow(at(2023, 6, 1, 12));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        {
            store::Context context(IFDataStorage::persistentStoreCoordinator());
            for (const auto& row : saved(ifdata::kBoot)) context.deleteObject(context.existingObjectWithID(row->objectID()));
            auto boot = context.insertNewObject(ifdata::kBoot);
            boot->setValue(std::int64_t(1), "sequence");
            boot->setValue(c.stored, "tv_sec");
            ASSERT_TRUE(context.save());
        }
        bootAt.reset();  // the device's boot time cannot be read: it is taken as 0
        worker();
        EXPECT_EQ(saved(ifdata::kBoot).size(), c.sameBoot ? 1u : 2u);
    }
}
