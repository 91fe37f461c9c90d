// The device's contacts and calendars as the backup reads them: fields of a contact, many
// contacts at once, calendars and events (all-day, repeating, with alarms).
#include <cstdlib>

#include "Device/AddressBook.h"
#include "Device/EventStore.h"
#include "Feature.h"
#include "Foundation/Calendar.h"
#include "Foundation/ISO8601.h"
#include "Foundation/Text.h"
#include "Simulator.h"

namespace {

// The device writes its own books whatever the app was allowed.
template <class F>
bool asDevice(F f) {
    // The status is shared by all address books, not kept in one, so the current one is remembered
    // first and put back once f has run. Callers create the book inside f, so opening, changing
    // and saving all happen while the status reads Authorized.
    const auto status = dev::AddressBook::authorizationStatus();
    dev::AddressBook::setAuthorizationStatus(dev::AuthorizationStatus::Authorized);
    const bool ok = f();
    dev::AddressBook::setAuthorizationStatus(status);
    return ok;
}

// The space goes in only when both parts are there: "Ann" and "Lee" give "Ann Lee", a lone last
// name gives "Lee". contactField compares its NAME with this result exactly, so a contact made by
// manyContacts is found as "7 联系人", number first.
std::string fullName(const dev::Person& p) {
    std::string name = p.firstName;
    if (!p.lastName.empty()) name += (name.empty() ? "" : " ") + p.lastName;
    return name;
}

// An empty word counts as "other", which lets contactField pass "" when no LABEL was given. The
// match is case-sensitive: "Home" is not the home label but a custom one.
std::string labelFor(const std::string& word) {
    if (word == "home") return dev::kHomeLabel;
    if (word == "work") return dev::kWorkLabel;
    if (word == "other" || word.empty()) return dev::kOtherLabel;
    if (word == "anniversary") return dev::kPersonAnniversaryLabel;
    return word;  // a custom label
}

// Dashes are dropped before anything is checked, so "2014-03-09" and "20140309" give the same day.
// Nothing is returned for text that is not a real date.
std::optional<fnd::Date> dayIn(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c != '-') digits += c;
    // Exactly eight digits must be left; this has to come before std::stoi, which throws on text
    // that is not a number.
    if (digits.size() != 8 || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    fnd::DateComponents c;
    c.year = std::stoi(digits.substr(0, 4)), c.month = std::stoi(digits.substr(4, 2)), c.day = std::stoi(digits.substr(6, 2));
    // The month is checked first, so daysInMonth is only asked about months 1 to 12. It turns away
    // days such as 2014-02-30.
    if (c.month < 1 || c.month > 12 || c.day < 1 || c.day > fnd::Calendar::daysInMonth(c.year, c.month)) return std::nullopt;
    return fnd::Calendar::current().dateFromComponents(c);
}

// Looks the person up by full name, changes a copy and writes that back to the book. The lambda
// leaves its reason in `why` and returns false through the comma operator, so the failure is
// reported only after asDevice has restored the app's permission.
bool contactField(Simulator& sim, const std::vector<std::string>& w) {
    if (w.size() < 4 || w.size() > 5) return sim.fail("contactfield takes \"NAME\" KIND VALUE [LABEL]");
    const std::string& kind = w[2];
    const std::string& value = w[3];
    const std::string label = labelFor(w.size() == 5 ? w[4] : "");
    std::string why;
    const bool ok = asDevice([&] {
        auto book = dev::AddressBook::create();
        std::optional<dev::Person> found;
        // The loop does not stop at a match, so of several contacts with the same name the last
        // one listed gets the field.
        for (auto& p : book->allPeople())
            if (fullName(p) == w[1]) found = p;
        if (!found) return why = "no contact is named \"" + w[1] + "\" (contact \"NAME\" NUMBER adds one)", false;
        dev::Person& p = *found;
        // These kinds hold a single text, so a new value replaces the old one. The kinds handled
        // below the table (email, url, address, date) add an entry and keep those already there.
        static const std::pair<const char*, std::string dev::Person::*> kTexts[] = {
            {"note", &dev::Person::note},         {"org", &dev::Person::organization}, {"dept", &dev::Person::department},
            {"title", &dev::Person::jobTitle},    {"nickname", &dev::Person::nickname}, {"prefix", &dev::Person::prefix},
            {"suffix", &dev::Person::suffix},
        };
        bool known = false;
        for (const auto& [name, field] : kTexts)
            if (kind == name) p.*field = value, known = true;
        if (kind == "email") p.emails.addValue(value, label), known = true;
        if (kind == "url") p.urls.addValue(value, label), known = true;
        if (kind == "address") {
            // STREET;CITY;STATE;ZIP;COUNTRY, empty parts left out.
            static const char* const kKeys[] = {dev::kPersonAddressStreetKey, dev::kPersonAddressCityKey,
                                                dev::kPersonAddressStateKey, dev::kPersonAddressZIPKey,
                                                dev::kPersonAddressCountryKey};
            // Parts are matched to keys by position, and any after the fifth are ignored.
            const auto parts = fnd::text::split(value, ";");
            dev::AddressValue a;
            for (std::size_t i = 0; i < parts.size() && i < 5; ++i)
                if (!parts[i].empty()) a[kKeys[i]] = parts[i];
            p.addresses.addValue(a, label);
            known = true;
        }
        if (kind == "date") {
            auto day = dayIn(value);
            if (!day) return why = "unreadable date \"" + value + "\" (YYYY-MM-DD)", false;
            // Without a LABEL a date is an anniversary. The word count has to be tested here
            // because `label` has by now already become the "other" label.
            p.dates.addValue(*day, w.size() == 5 ? label : dev::kPersonAnniversaryLabel);
            known = true;
        }
        if (!known)
            return why = "unknown field \"" + kind + "\" (email, url, address, date, note, org, dept, title, nickname, prefix or suffix)", false;
        // `p` is a copy taken from the list, so the change reaches the book only through
        // updatePerson, and save must follow it.
        if (!book->updatePerson(p) || !book->save()) return why = "the address book did not take the field", false;
        return true;
    });
    if (!ok) return sim.fail(why);
    sim.contactsChanged();
    return true;
}

bool manyContacts(Simulator& sim, const std::vector<std::string>& w) {
    char* end = nullptr;
    // With a wrong number of words `count` is -1 and `end` stays null. Trailing text as in "12x"
    // leaves `end` on the "x", and an empty word reads as 0, so the test below refuses all of
    // these.
    const long count = w.size() == 2 ? std::strtol(w[1].c_str(), &end, 10) : -1;
    if (count < 1 || count > 100000 || !end || *end) return sim.fail("contacts takes a COUNT from 1 to 100000");
    const bool ok = asDevice([&] {
        auto book = dev::AddressBook::create();
        const std::size_t before = book->personCount();
        for (long i = 0; i < count; ++i) {
            dev::Person p;
            // Numbering carries on from the people already in the book: with 3 there, `contacts 2`
            // adds numbers 4 and 5, the first with the phone number 13900000004.
            const std::size_t n = before + std::size_t(i) + 1;
            p.lastName = "联系人";
            p.firstName = std::to_string(n);
            char number[16];
            std::snprintf(number, sizeof number, "139%08zu", n);
            p.phones.addValue(number, dev::kPersonPhoneMobileLabel);
            if (book->addPerson(p) == dev::kRecordInvalidID) return false;
        }
        // The whole batch is saved once, at the end. A refused person returns before this, so save
        // is not called for a partial batch.
        return book->save();
    });
    if (!ok) return sim.fail("the address book did not take the contacts");
    sim.contactsChanged();
    return true;
}

bool newCalendar(Simulator& sim, const std::vector<std::string>& w) {
    if (w.size() != 2 || w[1].empty()) return sim.fail("calendar takes \"TITLE\"");
    // The event store has a permission of its own, separate from the address book's that asDevice
    // handles, so it is remembered, opened and restored here in the same way.
    const auto status = dev::EventStore::authorizationStatus();
    dev::EventStore::setAuthorizationStatus(dev::CalendarAuthorizationStatus::Authorized);
    dev::Calendar c;
    c.title = w[1];
    const bool ok = dev::EventStore::create()->saveCalendar(c);
    dev::EventStore::setAuthorizationStatus(status);
    return ok ? true : sim.fail("the calendar store did not take the calendar");
}

// All words are parsed and checked before the permission is touched, so the early returns have
// nothing to restore. Options may come in any order after START and END.
bool newEvent(Simulator& sim, const std::vector<std::string>& w) {
    if (w.size() < 4) return sim.fail("event takes \"TITLE\" START END [allday] [rule=RRULE] [alarm=MIN]... [cal=\"TITLE\"]");
    const fnd::TimeZone zone = fnd::TimeZone::defaultTimeZone();
    dev::Event e;
    e.title = w[1];
    std::string calendarTitle;
    for (std::size_t i = 4; i < w.size(); ++i) {
        const std::string& word = w[i];
        if (word == "allday") {
            e.allDay = true;
        } else if (fnd::text::hasPrefix(word, "rule=")) {
            // A later rule= replaces an earlier one, whereas each alarm= adds another alarm.
            auto rule = dev::RecurrenceRule::fromRRule(word.substr(5));
            if (!rule) return sim.fail("unreadable rule \"" + word.substr(5) + "\" (an RRULE such as FREQ=WEEKLY;BYDAY=MO)");
            e.recurrenceRules = {*rule};
        } else if (fnd::text::hasPrefix(word, "alarm=")) {
            char* end = nullptr;
            const long minutes = std::strtol(word.c_str() + 6, &end, 10);
            // For a bare "alarm=" strtol stops at the end of the text just as it does after a good
            // number, so only the length gives the missing value away.
            if (!end || *end || word.size() == 6) return sim.fail("alarm= takes whole minutes before the start");
            // The offset is in seconds from the start, negative for before it: alarm=15 becomes
            // -900.
            e.alarms.push_back({std::nullopt, -60.0 * double(minutes)});
        } else if (fnd::text::hasPrefix(word, "cal=")) {
            calendarTitle = word.substr(4);
            // The script's words keep quotes that do not open the word: cal="工作".
            if (calendarTitle.size() >= 2 && calendarTitle.front() == '"' && calendarTitle.back() == '"')
                calendarTitle = calendarTitle.substr(1, calendarTitle.size() - 2);
        } else {
            return sim.fail("unknown event option \"" + word + "\" (allday, rule=, alarm=, cal=)");
        }
    }
    auto start = fnd::parseISO8601(w[2], zone), end = fnd::parseISO8601(w[3], zone);
    if (!start || !end) return sim.fail("unreadable START or END (ISO 8601, such as 2014-03-09T08:00:00)");
    // Equal times pass, so an event may have no length.
    if (*end < *start) return sim.fail("the event ends before it starts");
    if (e.allDay) {
        // Floating days: from the start's midnight to the end day's last second.
        const fnd::Calendar cal(zone);
        e.startDate = cal.startOfDay(*start);
        // 86399 is one second less than 24 hours. An event from 2014-03-09 to 2014-03-10 runs from
        // 00:00:00 on the 9th to 23:59:59 on the 10th, so END's day is included whatever time was
        // given.
        e.endDate = cal.startOfDay(*end).adding(86399);
    } else {
        e.startDate = *start, e.endDate = *end;
        // Only timed events are given a zone; an all-day event is not tied to one.
        e.timeZone = zone.name();
    }
    const auto status = dev::EventStore::authorizationStatus();
    dev::EventStore::setAuthorizationStatus(dev::CalendarAuthorizationStatus::Authorized);
    std::string why;
    auto store = dev::EventStore::create();
    if (!calendarTitle.empty()) {
        // Where calendars share a title, the last one listed is taken.
        for (const auto& c : store->calendars())
            if (c.title == calendarTitle) e.calendarIdentifier = c.calendarIdentifier;
        if (e.calendarIdentifier.empty()) why = "no calendar is titled \"" + calendarTitle + "\"";
    }
    // An empty `why` means no failure so far, so an unknown calendar title skips the add. Neither
    // path returns before the next line, which must restore the permission in both cases.
    if (why.empty() && !dev::EventStore::addDeviceEvent(e)) why = "the calendar store did not take the event";
    dev::EventStore::setAuthorizationStatus(status);
    return why.empty() ? true : sim.fail(why);
}

// Runs at boot to carry the saved device state over to the event store. Any other value, including
// none, leaves the store's status as it is.
void applyCalendarPermission(Simulator& sim) {
    const std::string p = sim.deviceState("permission.calendar");
    if (p == "granted") dev::EventStore::setAuthorizationStatus(dev::CalendarAuthorizationStatus::Authorized);
    if (p == "denied") dev::EventStore::setAuthorizationStatus(dev::CalendarAuthorizationStatus::Denied);
}

// The page's buttons fill in templates to form the same command lines a script would use, so both
// go through the handlers' checks. Handlers find the command's own name in w[0] and its arguments
// from w[1] on.
const sim::Registration kContactsCalendar{{
    .name = "contacts-calendar",
    .commands =
        {
            {"contactfield", "contactfield \"NAME\" KIND VALUE [LABEL]", contactField},
            {"contacts", "contacts COUNT", manyContacts},
            {"calendar", "calendar \"TITLE\"", newCalendar},
            {"event", "event \"TITLE\" START END [allday] [rule=RRULE] [alarm=MIN]... [cal=\"TITLE\"]", newEvent},
        },
    .pageControls = R"(<fieldset><legend>Contacts and calendar</legend>
  <div><label for="cname">Name</label> <input id="cname" value="张 三" style="width:70px">
       <label for="cnumber">Number</label> <input id="cnumber" value="13800000001" style="width:115px">
       <button data-template='contact {"cname"} {cnumber}'>Add contact</button></div>
  <div><label for="ckind">Field</label> <select id="ckind"><option>email</option><option>url</option>
       <option>address</option><option>date</option><option>note</option><option>org</option><option>dept</option>
       <option>title</option><option>nickname</option><option>prefix</option><option>suffix</option></select>
       <label for="cvalue">Value</label> <input id="cvalue" value="zhang@example.com" style="width:170px">
       <button data-template='contactfield {"cname"} {ckind} {"cvalue"}'>Add field</button></div>
  <div><label for="ccount">How many</label> <input id="ccount" value="100" style="width:50px"> <button data-template="contacts {ccount}">Add contacts</button>
       <label for="caltitle">Calendar</label> <input id="caltitle" value="工作" style="width:60px"> <button data-template='calendar {"caltitle"}'>Add calendar</button></div>
  <div><label for="etitle">Event</label> <input id="etitle" value="例会" style="width:60px">
       <label for="estart">from</label> <input id="estart" value="2014-03-10T09:00" style="width:145px">
       <label for="eend">to</label> <input id="eend" value="2014-03-10T10:00" style="width:145px">
       <button data-template='event {"etitle"} {estart} {eend}'>Add event</button>
       <button data-template='event {"etitle"} {estart} {eend} rule=FREQ=WEEKLY alarm=15'>Weekly</button></div></fieldset>)",
    .boot = applyCalendarPermission,
}};

}  // namespace
