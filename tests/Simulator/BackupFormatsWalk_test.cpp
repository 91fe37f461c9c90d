// A script fills the simulated device's contacts and calendars; the backup formats read them.
#include "ContactsBackup/BKCalendarFormatter.h"
#include "ContactsBackup/VCardFormatter.h"
#include "Device/AddressBook.h"
#include "Device/EventStore.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/FileManager.h"
#include "Foundation/TimeZone.h"
#include "SimWalk.h"

// Runs one script at each screen height, each on its own home folder, then opens the 480 one from
// the test's own process. The vCard export, the calendar payload and the event store are checked
// there against what the script added.
TEST(HalvernSim, ContactsAndEventsAddedByScriptAreWhatTheBackupReads) {
    const std::string home = fnd::Sandbox::tmp() + "/phone";
    // The agreement screen a new phone opens on stays shown while the script fills the device.
    for (int height : kScreenHeights) {
        SCOPED_TRACE(height);
        SimRun r = runWalk(home + std::to_string(height), R"(contact "三 张" 13800000000
contactfield "三 张" email zhang@example.com work
contactfield "三 张" address "1 Road;北京;;100000;中国" home
contactfield "三 张" date 2013-05-10
contactfield "三 张" note "100% sure; yes"
contactfield "三 张" org 研发公司
contacts 3
calendar "工作"
event "例会" 2014-03-10T09:00:00 2014-03-10T10:00:00 rule=FREQ=WEEKLY;BYDAY=MO alarm=15 cal="工作"
event "生日" 2014-05-10T00:00:00 2014-05-10T00:00:00 allday
grant calendar
)", height, "--tz Asia/Shanghai --start 2014-03-09T08:00:00");
        ASSERT_EQ(r.status, 0) << r.err;
    }
    const std::string phone = home + "480";
    // A field for an unknown contact and an event for an unknown calendar both fail; the counts
    // below show that neither added anything.
    EXPECT_EQ(runScript(phone, "contactfield \"无名\" note x\n").status, 1);
    EXPECT_EQ(runScript(phone, "event \"x\" 2014-03-10T09:00:00 2014-03-10T10:00:00 cal=\"没有\"\n").status, 1);

    fnd::Sandbox::setRoot(phone);
    fnd::TimeZone::setDefaultTimeZone(*fnd::TimeZone::named("Asia/Shanghai"));
    dev::EventStore::setAuthorizationStatus(dev::CalendarAuthorizationStatus::Authorized);
    const std::string vcf = fnd::Sandbox::tmp() + "/export.vcf";
    // Four cards: the named contact and the three from "contacts 3".
    EXPECT_EQ(VCardFormatter::serializeAddressBook(vcf, nullptr), 4);
    const std::string cards = fnd::FileManager::readText(vcf).value_or("");
    // In the quoted-printable note a space becomes =20 and the semicolon gets a backslash, while
    // the percent sign stays.
    for (const char* line : {"EMAIL;INTERNET;WORK:zhang@example.com\r\n", "DATE;ANNIVERSARY:20130510\r\n",
                             "TEL;CELL:13900000004\r\n", "NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:=\r\n100%=20sure\\;=20yes\r\n"})
        EXPECT_NE(cards.find(line), std::string::npos) << line << "\n" << cards;

    auto store = dev::EventStore::create();
    ASSERT_EQ(store->calendars().size(), 2u);
    const fnd::Data payload = BKCalendarFormatter::sharedBKCalendarFormatter().serialize();
    fnd::DispatchQueue::drain();
    // Stops the test here on a short payload, before bytes 11 and 15 are read.
    ASSERT_GE(payload.size(), 16u);
    EXPECT_EQ(payload[11], 2);  // two events, the weekly one once
    EXPECT_EQ(payload[15], 2);  // in two calendars
    // From Monday 10 March 2014, midnight in Shanghai, for 21 days: the 10th, 17th and 24th fall
    // inside, the 31st at 09:00 and the birthday in May do not.
    const auto week = store->events(fnd::Date::fromUnix(1394380800), fnd::Date::fromUnix(1394380800 + 21 * 86400));
    EXPECT_EQ(week.size(), 3u);  // three Mondays
    // The default zone is shared by the whole process, so it is put back for later tests.
    fnd::TimeZone::resetToMachineZone();
}
