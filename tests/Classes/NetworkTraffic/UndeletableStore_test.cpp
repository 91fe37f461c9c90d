// A traffic store file that the system will not let anyone write, rename or remove (immutable, as
// only a privileged process makes it): every launch keeps what it can read of it, copies nothing
// aside and says on standard error why traffic is not recorded.
#include <gtest/gtest.h>

#include <functional>

#include "Foundation/Text.h"
#include "NetworkTraffic/IFDataStorage.h"
#include "TrafficFixture.h"
#include "support/Immutable.h"

namespace {

class UndeletableStore : public TrafficTest {
protected:
    // A launch of the traffic recorder: it takes one sample and tells what it wrote on stderr.
    std::string launchAndRecord(std::uint64_t received) {
        fnd::Sandbox::setRoot(fnd::Sandbox::root());
        testing::internal::CaptureStderr();
        {
            auto w = worker();
            setCounters("ww0", received, 0);
            w->recordTrafficAtCurrentLocation(nullptr, false);
        }
        return testing::internal::GetCapturedStderr();
    }
};

}  // namespace

TEST_F(UndeletableStore, IsKeptAsItIsAndSaysWhyNothingIsRecorded) {
    const std::string path = IFDataStorage::storePath();
    struct Case {
        const char* name;
        std::function<void()> make;
        std::size_t samples;  // what the store shows
        const char* says;
    } cases[] = {
        {"a store with one sample", [&] { launchAndRecord(1000); }, 1, "can be read but neither written nor moved aside"},
        {"damaged bytes", [&] { ASSERT_TRUE(fnd::FileManager::writeFile(path, std::string_view("no database"))); }, 0,
         "can be neither opened nor moved aside"},
    };
    bootAtDate(at(2023, 6, 1));
    setNow(at(2023, 6, 20, 12));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fnd::FileManager::removeItem(fnd::Sandbox::library());
        fnd::FileManager::createDirectory(fnd::Sandbox::library());
        c.make();
        fnd::Sandbox::setRoot(fnd::Sandbox::root());  // the store file is closed
        immutable::Guard fixed(path);
        if (!fixed.made()) GTEST_SKIP() << "making a file immutable needs a privileged process";
        for (int launch = 0; launch < 2; ++launch) {
            const std::string said = launchAndRecord(5000 + launch);
            EXPECT_NE(said.find(c.says), std::string::npos) << said;
            EXPECT_NE(said.find("traffic is not recorded"), std::string::npos) << said;
            EXPECT_EQ(saved(ifdata::kHistoryPrimary).size(), c.samples);
        }
        std::vector<std::string> stores;
        for (const auto& name : fnd::FileManager::contentsOfDirectory(fnd::Sandbox::library()))
            if (fnd::text::hasSuffix(name, ".sqlite")) stores.push_back(name);
        EXPECT_EQ(stores, std::vector<std::string>{"IFData.sqlite"});
    }
}
