// The account and backup clients end to end in the simulator, with its loopback services: register
// with a text-message code, back up contacts and calendars, empty the device, and restore in a
// second run on the same home, which still knows the account, its session and its records.
#include <sys/stat.h>

#include <functional>

#include "ContactsBackup/VCardFormatter.h"
#include "Device/AddressBook.h"
#include "Device/EventStore.h"
#include "Foundation/Calendar.h"
#include "Foundation/TimeZone.h"
#include "Net/HTTPCookieStorage.h"
#include "SimWalk.h"

namespace {

const char* const kOptions = "--start 2014-03-09T08:00:00 --tz Asia/Shanghai --test-screen backup-client";

std::vector<std::string> peopleIn(const std::string& home) {
    fnd::Sandbox::setRoot(home);
    std::vector<std::string> names;
    for (const auto& p : dev::AddressBook::create()->allPeople())
        names.push_back(p.lastName + p.firstName + " " + p.phones.valueAtIndex(0));
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> eventsIn(const std::string& home) {
    fnd::Sandbox::setRoot(home);
    dev::EventStore::setAuthorizationStatus(dev::CalendarAuthorizationStatus::Authorized);
    std::set<std::string> titles;
    auto store = dev::EventStore::create();
    for (const auto& e : store->events(fnd::Date::fromUnix(1388534400), fnd::Date::fromUnix(1420070400)))
        titles.insert(e.title + (e.allDay ? " allday" : "") + (e.recurrenceRules.empty() ? "" : " weekly"));
    return {titles.begin(), titles.end()};
}

}  // namespace

TEST(AccountBackupWalk, RegisterBackUpEmptyTheDeviceAndRestoreInALaterRun) {
    for (int height : kScreenHeights) {
        SCOPED_TRACE(height);
        const std::string home = fnd::Sandbox::tmp() + "/phone" + std::to_string(height);
        SimRun first = runWalk(home, kRegisterAndBackUpWalk, height, kOptions, kSimWithTestScreens, true);
        ASSERT_EQ(first.status, 0) << first.err;
        EXPECT_NE(first.out.find("halvern-sim: text message to 13800000000: 【Halvern】您的验证码是"), std::string::npos);
        const auto people = peopleIn(home);
        const auto events = eventsIn(home);
        ASSERT_EQ(people.size(), 3u);
        ASSERT_EQ(events, (std::vector<std::string>{"例会 weekly", "生日 allday"}));

        // The device loses its contacts and events.
        fnd::Sandbox::setRoot(home);
        ASSERT_TRUE(VCardFormatter::purgeAddressBook());
        dev::EventStore::setAuthorizationStatus(dev::CalendarAuthorizationStatus::Authorized);
        auto store = dev::EventStore::create();
        for (const auto& e : store->events(fnd::Date::fromUnix(1388534400), fnd::Date::fromUnix(1420070400)))
            store->removeEvent(e.eventIdentifier);
        ASSERT_TRUE(peopleIn(home).empty());
        ASSERT_TRUE(eventsIn(home).empty());

        // A new run: new services on the same file, the app with its kept session cookie.
        SimRun second = runWalk(home, R"(tap "Restore"
expect "联系人：新增3\n日程：新增2\n"
)", height, kOptions, kSimWithTestScreens, true);
        ASSERT_EQ(second.status, 0) << second.err;
        EXPECT_EQ(peopleIn(home), people);
        EXPECT_EQ(eventsIn(home), events);

        const std::string cloud = home + "/Services/Cloud.sqlite";
        EXPECT_EQ(sqlite(cloud, "SELECT legacy, phone, substr(username, 1, 6) FROM users"), "0|13800000000|VeltoU\n");
        EXPECT_EQ(sqlite(cloud, "SELECT type, comment FROM records ORDER BY type"), "1|3\n8|0\n");
        EXPECT_EQ(sqlite(cloud, "SELECT count(*) FROM sessions"), "1\n");
        EXPECT_NE(slurpFile(home + "/Library/Cookies/Cookies.txt").find("hvsid"), std::string::npos);
        // The session cookie, and the settings where the login digest is kept, are the owner's alone.
        for (const char* file : {"/Library/Cookies/Cookies.txt", "/Library/Configuration/Config.plist"}) {
            struct stat st {};
            ASSERT_EQ(::stat((home + file).c_str(), &st), 0) << file;
            EXPECT_EQ(st.st_mode & 07777, 0600u) << file;
        }
    }
    fnd::TimeZone::resetToMachineZone();
}

// A damaged store file the services cannot open is set aside under a numbered name, as the app
// does with its own, and the services start on a new one; the user is told on standard error. When
// even the new one cannot be made, or the store cannot be read now (every read of it failing on the
// test simulator's disk), the service says why it is not running and the store stays as it is.
TEST(AccountBackupWalk, AnUnusableCloudStoreIsSetAsideOrTheServiceSaysWhyItIsNotRunning) {
    struct Case {
        const char* name;
        std::function<void(const std::string& services)> damage;
        bool setAside;
        std::string sim = kSim;
    } cases[] = {
        {"random bytes", [](const std::string& s) { std::ofstream(s + "/Cloud.sqlite") << std::string(4096, '\x5a'); }, true},
        {"a folder in its place", [](const std::string& s) { fs::create_directories(s + "/Cloud.sqlite/inside"); }, true},
        {"a file in place of its folder", [](const std::string& s) { std::ofstream(s) << "not a folder"; }, false},
        {"every read of it failing",
         [](const std::string& s) {
             ASSERT_EQ(runScript(fs::path(s).parent_path().string(), "account legacy 13800000001 secret0\n", "", kSim, true).status, 0);
         },
         false, "HALVERN_TEST_FAILED_READS=Cloud.sqlite:every " + kSimWithTestScreens},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string home = fnd::Sandbox::tmp() + "/phone", services = home + "/Services";
        fs::remove_all(home);
        fs::create_directories(home);
        if (c.setAside) fs::create_directories(services);
        c.damage(services);
        const std::string before = c.sim == kSim ? std::string() : slurpFile(services + "/Cloud.sqlite");
        SimRun run = runScript(home, "account legacy 13800000009 secret1\n", "", c.sim, true);
        if (c.setAside) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_NE(run.err.find("halvern-sim: the store " + services + "/Cloud.sqlite could not be opened ("), std::string::npos)
                << run.err;
            EXPECT_NE(run.err.find("it was set aside as " + services + "/Cloud1.sqlite and a new one started"), std::string::npos)
                << run.err;
            EXPECT_TRUE(fs::exists(services + "/Cloud1.sqlite"));
            EXPECT_TRUE(fs::is_regular_file(services + "/Cloud.sqlite"));
        } else {
            EXPECT_EQ(run.status, 1);
            const std::string why = "the account service could not start: its store " + services + "/Cloud.sqlite cannot be opened (";
            EXPECT_NE(run.err.find("halvern-sim: " + why), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(":1: account legacy 13800000009 secret1: " + why), std::string::npos) << run.err;
            if (c.sim == kSim) {
                EXPECT_EQ(slurpFile(services), "not a folder");
                continue;
            }
            EXPECT_FALSE(fs::exists(services + "/Cloud1.sqlite")) << "the store was set aside";
            EXPECT_TRUE(slurpFile(services + "/Cloud.sqlite") == before) << "the store was changed";
            // Its reads whole again, the services start on it, holding the account made before.
            run = runScript(home, "account legacy 13800000002 secret2\n", "", kSim, true);
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(sqlite(services + "/Cloud.sqlite", "SELECT phone FROM users ORDER BY id;"), "13800000001\n13800000002\n");
        }
    }
}
