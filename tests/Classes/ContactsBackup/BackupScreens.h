#pragma once
// The backup screens headless against the loopback account and backup services (the account
// screens' fixture): a device with contacts and events, the calendar count run to its end, and
// what the screens leave on screen (the newest alert, the screen on top).
#include <string>

#include "Classes/AccountCentre/AccountScreens.h"
#include "ContactsBackup/BKCalendarFormatter.h"
#include "ContactsBackup/GlobalDictionary.h"
#include "Device/AddressBook.h"
#include "Device/EventStore.h"
#include "Foundation/Format.h"
#include "support/Popups.h"
#include "support/Texts.h"

namespace backupscreens {

class BackupScreens : public accounttest::AccountScreens {
protected:
    void SetUp() override {
        AccountScreens::SetUp();
        dev::AddressBook::setAuthorizationStatus(dev::AuthorizationStatus::Authorized);
        dev::EventStore::setAuthorizationStatus(dev::CalendarAuthorizationStatus::Authorized);
    }
    void TearDown() override {
        GlobalDictionary::removeObjectForKey("KeyFetchSchedulesStatus");
        AccountScreens::TearDown();
    }

    static void addPeople(int n, int first = 1) {
        auto book = dev::AddressBook::create();
        for (int i = first; i < first + n; ++i) {
            dev::Person p;
            p.firstName = "P" + std::to_string(i);
            p.phones.addValue("1390000" + std::to_string(1000 + i), dev::kPersonPhoneMobileLabel);
            book->addPerson(p);
        }
        ASSERT_TRUE(book->save());
    }
    static void addEvent(const std::string& title, double unixStart = 1394413200) {
        dev::Event e;
        e.title = title;
        e.startDate = fnd::Date::fromUnix(unixStart);
        e.endDate = e.startDate.adding(3600);
        ASSERT_TRUE(dev::EventStore::addDeviceEvent(e));
    }
    // The calendar backup counts the device's events again, to its end.
    void countEvents() {
        BKCalendarFormatter::sharedBKCalendarFormatter().updateEventsCount();
        driver.wait(1);
    }
    // The backup service's last request, as the service read its parameters.
    svc::BackupService::Request lastBackupRequest() const {
        auto r = backup->lastRequest();
        auto q = r ? svc::BackupService::decode(r->path, r->queryValue("parae")) : std::nullopt;
        return q ? *q : svc::BackupService::Request{};
    }
    // The newest alert's title and message, "<none>" without one.
    static std::string alertText() {
        auto a = popups::alert();
        return a ? a->title() + "|" + a->message() : "<none>";
    }
};

}  // namespace backupscreens
