// The account and backup clients end to end in the simulator, with its loopback services: register
// with a text-message code, back up contacts and calendars, empty the device, and restore in a
// second run on the same home, which still knows the account, its session and its records.
#include <sys/stat.h>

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
        SimRun first = runWalk(home, R"(contact "三 张" 13800000001
contact "四 李" 13800000002
contact "五 王" 13800000003
event "例会" 2014-03-10T09:00:00 2014-03-10T10:00:00 rule=FREQ=WEEKLY;BYDAY=MO
event "生日" 2014-05-10T00:00:00 2014-05-10T00:00:00 allday
grant contacts
grant calendar
tap "Get code"
expect "Code: 0"
smscode
tap "Register"
expect "Registered"
tap "Back up"
expect "通讯录备份：3\n日程备份：2\n"
)", height, kOptions, kSimWithTestScreens, true);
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
