// The device loses its contacts or its calendar events, as after a reset or a lost phone: what a
// restore from the backup service brings back.
#include <set>

#include "Device/AddressBook.h"
#include "Device/EventStore.h"
#include "Feature.h"
#include "Foundation/Value.h"
#include "Simulator.h"

namespace {

// Empties the contacts or the calendar through the same device stores the app's side uses, lifting
// the permission for the length of the work and then putting the earlier status back. Failures are
// gathered rather than ending the loop, and the command reports them at the end. Contacts need a
// save after the removals; events are removed series by series.
bool wipeContacts() {
    const auto status = dev::AddressBook::authorizationStatus();
    dev::AddressBook::setAuthorizationStatus(dev::AuthorizationStatus::Authorized);
    bool ok = false;
    if (auto book = dev::AddressBook::create()) {
        ok = true;
        // The removal stands before the && so that it still runs after an earlier one has failed.
        for (const dev::Person& p : book->allPeople()) ok = book->removePerson(p.recordId) && ok;
        ok = book->save() && ok;
    }
    dev::AddressBook::setAuthorizationStatus(status);
    return ok;
}

bool wipeCalendar() {
    const auto status = dev::EventStore::authorizationStatus();
    dev::EventStore::setAuthorizationStatus(dev::CalendarAuthorizationStatus::Authorized);
    auto store = dev::EventStore::create();
    // Every series once, however many of its occurrences the span holds: 1901 to 2100.
    std::set<std::string> series;
    for (const dev::Event& e : store->events(fnd::Date{-3155673600.0}, fnd::Date{3155760000.0})) series.insert(e.eventIdentifier);
    bool ok = true;
    // Identifiers were collected first, so the store is not changed while its events are being
    // walked, and a repeating event is removed once.
    for (const std::string& id : series) ok = store->removeEvent(id) && ok;
    dev::EventStore::setAuthorizationStatus(status);
    return ok;
}

bool wipe(Simulator& sim, const std::vector<std::string>& w) {
    if (w.size() != 2 || (w[1] != "contacts" && w[1] != "calendar")) return sim.fail("wipe takes contacts or calendar");
    if (w[1] == "contacts") {
        if (!wipeContacts()) return sim.fail("the address book did not let its contacts go");
        // Announced only after a full success; the calendar has no such call.
        sim.contactsChanged();
        return true;
    }
    return wipeCalendar() ? true : sim.fail("the calendar store did not let its events go");
}

const sim::Registration kDeviceWipe{{
    .name = "device-wipe",
    .commands = {{"wipe", "wipe contacts|calendar", wipe}},
    .pageControls = R"(<fieldset><legend>Device data</legend>
  <button data-line="wipe contacts">Wipe contacts</button> <button data-line="wipe calendar">Wipe calendar</button></fieldset>)",
}};

}  // namespace
