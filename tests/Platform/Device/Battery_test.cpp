// The battery as the app sees it: readings from Linux's power-supply class, levels in 0.05 steps,
// the status bar's item, and change notifications on the main run loop.
#include <gtest/gtest.h>

#include <vector>

#include "Device/Battery.h"
#include "Device/StatusBar.h"
#include "Foundation/FileManager.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"

namespace {

using dev::Battery;
using dev::BatteryReading;
using dev::BatteryState;

// Collects the names of both battery notifications, in the order they arrive, for as long as it
// lives. The observers capture this, so a Heard must stay where it was made, and its destructor
// takes both tokens back from the shared center before names goes away.
struct Heard {
    std::vector<std::string> names;
    fnd::NotificationCenter::Token level, state;
    Heard() {
        auto& c = fnd::NotificationCenter::defaultCenter();
        level = c.addObserver(dev::BatteryLevelDidChangeNotification, [this](const fnd::Notification& n) { names.push_back(n.name); });
        state = c.addObserver(dev::BatteryStateDidChangeNotification, [this](const fnd::Notification& n) { names.push_back(n.name); });
    }
    ~Heard() {
        fnd::NotificationCenter::defaultCenter().removeObserver(level);
        fnd::NotificationCenter::defaultCenter().removeObserver(state);
    }
    // What the main run loop delivered since the last look.
    std::vector<std::string> take() {
        // Notifications wait for the main run loop, so it has to run before names is read. The
        // exchange leaves names empty, so the next call returns only what came after this one.
        fnd::RunLoop::main().runUntilIdle();
        return std::exchange(names, {});
    }
};

// Lays out one supply as a folder of small files. An empty status or capacity leaves that file out
// instead of writing an empty one. The assertions end only this helper, not the calling test. A
// second call for the same supply overwrites its files, which needs createDirectory to succeed on
// a folder that is already there.
void writeSupply(const std::string& folder, const std::string& name, const std::string& type, const std::string& status,
                 const std::string& capacity) {
    const std::string dir = folder + "/" + name;
    ASSERT_TRUE(fnd::FileManager::createDirectory(dir));
    ASSERT_TRUE(fnd::FileManager::writeFile(dir + "/type", type + "\n"));
    if (!status.empty()) {
        ASSERT_TRUE(fnd::FileManager::writeFile(dir + "/status", status + "\n"));
    }
    if (!capacity.empty()) {
        ASSERT_TRUE(fnd::FileManager::writeFile(dir + "/capacity", capacity + "\n"));
    }
}

}  // namespace

TEST(Battery, PowerSupplyFilesMapToStateAndPercent) {
    struct Case {
        const char *type, *status, *capacity;
        // No value means the supply is not a battery at all. A BatteryReading without a percent is
        // a battery whose level cannot be told.
        std::optional<BatteryReading> read;
    } cases[] = {
        {"Battery\n", "Charging\n", "57\n", BatteryReading{57, BatteryState::Charging}},
        {"Battery", "Full", "100", BatteryReading{100, BatteryState::Full}},
        {"Battery", "Discharging", "30", BatteryReading{30, BatteryState::Unplugged}},
        {"Battery", "Not charging", "80", BatteryReading{80, BatteryState::Unplugged}},
        {"Battery", "Unknown", "0", BatteryReading{0, BatteryState::Unknown}},
        {"Battery", "", "", BatteryReading{std::nullopt, BatteryState::Unknown}},
        // A capacity that is not a whole percent is no reading of the level.
        {"Battery", "Charging", "101", BatteryReading{std::nullopt, BatteryState::Charging}},
        {"Battery", "Charging", "-1", BatteryReading{std::nullopt, BatteryState::Charging}},
        {"Battery", "Charging", "5x", BatteryReading{std::nullopt, BatteryState::Charging}},
        {"Battery", "charging", "50", BatteryReading{50, BatteryState::Unknown}},
        {"Mains", "", "", std::nullopt},
        {"USB", "Charging", "50", std::nullopt},
    };
    // Status is matched with its case, so "charging" gives Unknown while the 50 beside it still
    // counts. Text with and without the closing newline has to parse alike.
    for (const Case& c : cases) EXPECT_EQ(Battery::parsePowerSupply(c.type, c.status, c.capacity), c.read) << c.type << "/" << c.status << "/" << c.capacity;
}

TEST(Battery, TheFirstBatteryOfTheFolderIsRead) {
    const std::string folder = fnd::Sandbox::tmp() + "/power_supply";
    EXPECT_EQ(Battery::readPowerSupplies(folder), BatteryReading{});  // no folder: no battery
    writeSupply(folder, "AC", "Mains", "", "");
    // A folder holding only a mains supply reads the same as no folder.
    EXPECT_EQ(Battery::readPowerSupplies(folder), BatteryReading{});
    // BAT1 is written before BAT0, yet BAT0's 64 is expected below: the choice goes by name and
    // not by the order of creation.
    writeSupply(folder, "BAT1", "Battery", "Discharging", "20");
    writeSupply(folder, "BAT0", "Battery", "Charging", "64");
    EXPECT_EQ(Battery::readPowerSupplies(folder), (BatteryReading{64, BatteryState::Charging}));
}

TEST(Battery, LevelComesInFivePercentStepsAndOnlyWhileMonitored) {
    Battery& b = Battery::currentDevice();
    b.simulate({53, BatteryState::Charging});
    // The device already holds 53 and Charging, but until monitoring is on the app gets -1 and
    // Unknown.
    EXPECT_EQ(b.batteryLevel(), -1.0f);
    EXPECT_EQ(b.batteryState(), BatteryState::Unknown);
    b.setBatteryMonitoringEnabled(true);
    // Levels round down to a step, never up: 99 holds 19 whole fives, and 19 x 0.05 is 0.95. So
    // 1.0 needs a full 100, and 4 shows as 0. A missing percent gives -1.
    struct Case {
        std::optional<int> percent;
        float level;
    } cases[] = {{53, 0.5f}, {55, 0.55f}, {99, 0.95f}, {100, 1.0f}, {4, 0.0f}, {std::nullopt, -1.0f}};
    for (const Case& c : cases) {
        b.simulate({c.percent, BatteryState::Charging});
        EXPECT_FLOAT_EQ(b.batteryLevel(), c.level) << c.percent.value_or(-1);
    }
    // The last case had no percent, yet its state still comes through: level and state are
    // reported independently.
    EXPECT_EQ(b.batteryState(), BatteryState::Charging);
}

TEST(Battery, ChangesAreToldOnTheMainRunLoopOnlyWhenTheAppSeesThem) {
    Battery& b = Battery::currentDevice();
    b.simulate({50, BatteryState::Unplugged});
    fnd::RunLoop::main().runUntilIdle();  // what earlier tests left to tell
    Heard heard;
    b.simulate({80, BatteryState::Charging});  // not monitored: nothing told
    EXPECT_TRUE(heard.take().empty());

    b.setBatteryMonitoringEnabled(true);
    // For the app the level has just gone from -1 to 0.8, but switching monitoring on does not
    // count as a change.
    EXPECT_TRUE(heard.take().empty());
    // 80 to 53 moves the visible level from 0.8 to 0.5. The state stays Charging, so only the
    // level is told.
    b.simulate({53, BatteryState::Charging});
    EXPECT_TRUE(heard.names.empty()) << "told before the run loop ran";
    EXPECT_EQ(heard.take(), std::vector<std::string>{dev::BatteryLevelDidChangeNotification});
    b.simulate({54, BatteryState::Charging});  // the same 0.5 to the app
    EXPECT_TRUE(heard.take().empty());
    // Level and state change in one reading: both are told, the level first.
    b.simulate({100, BatteryState::Full});
    EXPECT_EQ(heard.take(), (std::vector<std::string>{dev::BatteryLevelDidChangeNotification,
                                                      dev::BatteryStateDidChangeNotification}));
    b.simulate({100, BatteryState::Full});
    EXPECT_TRUE(heard.take().empty());
}

TEST(Battery, StatusBarItemShowsTheWholePercent) {
    Battery& b = Battery::currentDevice();
    b.simulate({53, BatteryState::Charging});
    auto item = dev::StatusBar::shared().items().battery;
    ASSERT_TRUE(item);
    // The bar shows the exact 53, not the app's 0.5 step, and nothing in this test has turned
    // monitoring on yet.
    EXPECT_EQ(item->capacity, 53);
    EXPECT_EQ(item->state, 1);  // the item's own code: 0 unplugged, 1 charging, 2 full
    b.simulate({std::nullopt, BatteryState::Unknown});
    EXPECT_FALSE(dev::StatusBar::shared().items().battery);

    // A new sandbox is a new device: full, unplugged, unmonitored, and the bar shows it.
    b.setBatteryMonitoringEnabled(true);
    // Setting the same root again is enough to reset the device. The reference b stays usable,
    // since the reset changes the one shared Battery in place.
    fnd::Sandbox::setRoot(fnd::Sandbox::root());
    EXPECT_FALSE(b.isBatteryMonitoringEnabled());
    EXPECT_EQ(b.reading(), (BatteryReading{100, BatteryState::Unplugged}));
    ASSERT_TRUE(dev::StatusBar::shared().items().battery);
    EXPECT_EQ(dev::StatusBar::shared().items().battery->capacity, 100);
}

TEST(Battery, SystemFilesAreReadAgainOnRefresh) {
    const std::string folder = fnd::Sandbox::tmp() + "/power_supply";
    writeSupply(folder, "BAT0", "Battery", "Discharging", "41");
    Battery& b = Battery::currentDevice();
    b.setBatteryMonitoringEnabled(true);
    Heard heard;
    b.useSystemFiles(folder);
    EXPECT_TRUE(b.usesSystemFiles());
    // 41 holds eight whole fives, so the level is 0.4. The files are read by useSystemFiles
    // itself, before any refresh.
    EXPECT_FLOAT_EQ(b.batteryLevel(), 0.4f);
    EXPECT_EQ(b.batteryState(), BatteryState::Unplugged);
    // Throws away what the switch to the files caused, so that the next take holds only what
    // refresh brings.
    heard.take();
    // Only the status differs from before. The capacity stays 41, so no level change may be told.
    writeSupply(folder, "BAT0", "Battery", "Charging", "41");
    b.refresh();
    EXPECT_EQ(heard.take(), std::vector<std::string>{dev::BatteryStateDidChangeNotification});
    EXPECT_EQ(b.batteryState(), BatteryState::Charging);
    // A simulated reading takes over from the files.
    b.simulate({90, BatteryState::Full});
    EXPECT_FALSE(b.usesSystemFiles());
    // The files still say Charging, so a refresh that read them would undo the simulated Full.
    b.refresh();
    EXPECT_EQ(b.batteryState(), BatteryState::Full);
}
