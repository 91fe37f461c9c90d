// The backup formats beside their peers, on the same data:
// - 10,000 contacts written as vCards and read back, beside python3-vobject reading and writing
//   the same cards (one run of the script, timed inside it);
// - a restore of 1,000, 3,000 and 10,000 cards into an empty address book and of 3,000 and
//   10,000 onto the book that holds the same contacts, each beside reading the same cards into
//   persons (the counters "x_read" and "x_read_cpu" are the restore's time over the reading's,
//   paired in each iteration);
// - 5,000 events written as a calendar payload and restored into an empty store, beside libical
//   writing and parsing the same events as iCalendar; and the payload restored onto the device it
//   came from, where every event is found already.
#include <benchmark/benchmark.h>
#include <libical/ical.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "ContactsBackup/ABRecovery.h"
#include "ContactsBackup/BKCalendarFormatter.h"
#include "ContactsBackup/VCardFormatter.h"
#include "Device/AddressBook.h"
#include "Device/EventStore.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "bench/TempFolder.h"

namespace {
void freshSandbox() {
    static const std::string bundle = HALVERN_RESOURCES_DIR;
    fnd::Sandbox::setBundle(bundle);
    fnd::Sandbox::setRoot(bench::freshFolder());
}

std::vector<dev::Person> people(int n) {
    std::vector<dev::Person> out;
    for (int i = 0; i < n; ++i) {
        dev::Person p;
        p.lastName = i % 3 ? "Smith" : "张";
        p.firstName = (i % 3 ? "John" : "三") + std::to_string(i);
        p.organization = "Acme; Co";
        p.note = "note " + std::to_string(i) + " 100% sure";
        p.phones.addValue("138 " + std::to_string(10000000 + i), dev::kPersonPhoneMobileLabel);
        p.phones.addValue("010-" + std::to_string(60000000 + i), dev::kWorkLabel);
        p.emails.addValue("user" + std::to_string(i) + "@example.com", dev::kHomeLabel);
        p.addresses.addValue({{dev::kPersonAddressStreetKey, std::to_string(i) + " Road"}, {dev::kPersonAddressCityKey, "北京"}},
                             dev::kHomeLabel);
        out.push_back(std::move(p));
    }
    return out;
}

const std::string& cards(int n) {
    static std::map<int, std::string> made;
    auto& text = made[n];
    if (text.empty())
        for (const auto& p : people(n)) text += VCardFormatter::formateVcardFromABRecordRef(p);
    return text;
}

// Every card of the text read into a person, as the restore reads it; the number of phones read.
std::size_t readCards(const std::string& text) {
    const VCardFormatter formatter;
    std::size_t phones = 0;
    for (std::size_t at = 0, end; (end = text.find("END:VCARD", at)) != std::string::npos; at = end + 9)
        phones += formatter.formateABRecordFromVcardString(std::string_view(text).substr(at, end - at)).phones.count();
    return phones;
}

void BM_VCardWriteAndRead10000(benchmark::State& state) {
    const std::vector<dev::Person> book = people(10000);
    for (auto _ : state) {
        std::string text;
        for (const auto& p : book) text += VCardFormatter::formateVcardFromABRecordRef(p);
        benchmark::DoNotOptimize(readCards(text));
    }
}
BENCHMARK(BM_VCardWriteAndRead10000)->Unit(benchmark::kMillisecond);

// python3-vobject reading the 10,000 cards and writing them again; the script times itself.
void BM_VobjectWriteAndRead10000(benchmark::State& state) {
    const std::string dir = bench::freshFolder();
    std::ofstream(dir + "/book.vcf", std::ios::binary) << cards(10000);
    std::ofstream(dir + "/peer.py") << "import sys, time, vobject\n"
                                       "text = open(sys.argv[1], encoding='ascii').read()\n"
                                       "t = time.perf_counter()\n"
                                       "out = ''.join(c.serialize() for c in vobject.readComponents(text, allowQP=True))\n"
                                       "print(time.perf_counter() - t)\n";
    for (auto _ : state) {
        FILE* p = ::popen(("/usr/bin/python3 " + dir + "/peer.py " + dir + "/book.vcf").c_str(), "r");
        double seconds = 0;
        if (!p || std::fscanf(p, "%lf", &seconds) != 1) state.SkipWithError("python3-vobject did not run");
        if (p) ::pclose(p);
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_VobjectWriteAndRead10000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ContactsRead(benchmark::State& state) {
    const std::string& text = cards(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(readCards(text));
}
BENCHMARK(BM_ContactsRead)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The wall time and this thread's processor time of some work, in seconds.
struct Spent {
    double wall = 0, cpu = 0;
    Spent& operator+=(const Spent& o) {
        wall += o.wall, cpu += o.cpu;
        return *this;
    }
};

double threadSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

Spent spentOn(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = threadSeconds();
    work();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), threadSeconds() - cpuStart};
}

// A restore timed beside a reading of the same cards in the same iteration; `expected` checks
// the result, `prepare` (untimed) sets up the book before each restore. The counters are the
// restore's time over the reading's: "x_read" in wall time, "x_read_cpu" in this thread's
// processor time (steadier on a busy machine; the restore saves on this thread).
void restoreBesideRead(benchmark::State& state, const std::function<void()>& prepare,
                       const std::function<bool(const ABRecoveryResult&)>& expected) {
    const std::string& text = cards(int(state.range(0)));
    Spent restoring, reading;
    for (auto _ : state) {
        prepare();
        ABRecoveryResult r;
        const Spent restore = spentOn([&] { r = ABRecovery().ABRecoveryFromDataString(text, nullptr); });
        if (!expected(r)) state.SkipWithError("the restore did not give the expected counts");
        state.SetIterationTime(restore.wall);
        restoring += restore;
        reading += spentOn([&] { benchmark::DoNotOptimize(readCards(text)); });
    }
    state.counters["x_read"] = reading.wall > 0 ? restoring.wall / reading.wall : 0;
    state.counters["x_read_cpu"] = reading.cpu > 0 ? restoring.cpu / reading.cpu : 0;
}

void BM_ContactsRestore(benchmark::State& state) {
    const int n = int(state.range(0));
    restoreBesideRead(
        state,
        [] {
            freshSandbox();
            dev::AddressBook::create()->personCount();  // the device's empty book, as a phone has one
        },
        [n](const ABRecoveryResult& r) { return r.added == n; });
}
BENCHMARK(BM_ContactsRestore)->Arg(1000)->Arg(3000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The backup restored onto the book it was made from: every card finds its contact unchanged.
void BM_ContactsRestoreOnto(benchmark::State& state) {
    const int n = int(state.range(0));
    freshSandbox();
    ABRecovery().ABRecoveryFromDataString(cards(n), nullptr);
    restoreBesideRead(state, [] {}, [n](const ABRecoveryResult& r) { return r.unchanged == n; });
}
BENCHMARK(BM_ContactsRestoreOnto)->Arg(3000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

// 5,000 events in two calendars: every tenth repeats weekly, every seventh is all-day.
std::vector<dev::Event> events() {
    std::vector<dev::Event> out;
    for (int i = 0; i < 5000; ++i) {
        dev::Event e;
        e.title = "事件 " + std::to_string(i);
        e.notes = "notes " + std::to_string(i);
        e.location = "Room " + std::to_string(i % 40);
        e.startDate = fnd::Date{4.0e8 + i * 7200.0};
        e.endDate = e.startDate.adding(3600);
        e.timeZone = "Asia/Shanghai";
        if (i % 10 == 0) e.recurrenceRules = {*dev::RecurrenceRule::fromRRule("FREQ=WEEKLY;COUNT=10")};
        if (i % 7 == 0) e.allDay = true, e.timeZone.reset();
        e.alarms = {{std::nullopt, -900}};
        out.push_back(std::move(e));
    }
    return out;
}

void fillStore(const std::vector<dev::Event>& list) {
    dev::EventStore::setAuthorizationStatus(dev::CalendarAuthorizationStatus::Authorized);
    auto store = dev::EventStore::create();
    dev::Calendar work;
    work.title = "工作";
    store->saveCalendar(work);
    for (std::size_t i = 0; i < list.size(); ++i) {
        dev::Event e = list[i];
        e.calendarIdentifier = i % 2 ? work.calendarIdentifier : store->defaultCalendarForNewEvents()->calendarIdentifier;
        dev::EventStore::addDeviceEvent(e);
    }
}

void BM_CalendarPayloadWrite5000(benchmark::State& state) {
    freshSandbox();
    fillStore(events());
    BKCalendarFormatter& f = BKCalendarFormatter::sharedBKCalendarFormatter();
    for (auto _ : state) benchmark::DoNotOptimize(f.serialize());
    fnd::DispatchQueue::drain();
}
BENCHMARK(BM_CalendarPayloadWrite5000)->Unit(benchmark::kMillisecond);

// The device's 5,000 events (as fillStore leaves them) and their payload file.
std::string devicePayload() {
    freshSandbox();
    fillStore(events());
    const std::string path = bench::freshFolder() + "/payload.bin";
    fnd::FileManager::writeFile(path, BKCalendarFormatter::sharedBKCalendarFormatter().serialize());
    fnd::DispatchQueue::drain();
    return path;
}

// One timed restore; the count it starts in the background runs untimed.
void restoreTimed(benchmark::State& state, const std::string& path) {
    bool failed = false;
    if (BKCalendarFormatter::sharedBKCalendarFormatter().recoverAllEventsWithFile(path, &failed) != 5000 || failed)
        state.SkipWithError("the restore failed");
    state.PauseTiming();
    fnd::DispatchQueue::drain();
    state.ResumeTiming();
}

void BM_CalendarPayloadRestore5000(benchmark::State& state) {
    const std::string path = devicePayload();
    for (auto _ : state) {
        state.PauseTiming();
        freshSandbox();
        dev::EventStore::setAuthorizationStatus(dev::CalendarAuthorizationStatus::Authorized);
        dev::EventStore::create()->calendars();  // the device's store with its one calendar
        fnd::DispatchQueue::drain();
        state.ResumeTiming();
        restoreTimed(state, path);
    }
}
BENCHMARK(BM_CalendarPayloadRestore5000)->Unit(benchmark::kMillisecond);

void BM_CalendarPayloadRestoreOnto5000(benchmark::State& state) {
    const std::string path = devicePayload();
    for (auto _ : state) restoreTimed(state, path);
}
BENCHMARK(BM_CalendarPayloadRestoreOnto5000)->Unit(benchmark::kMillisecond);

// libical writing the same 5,000 events as one iCalendar text and parsing it back.
void BM_LibicalWriteAndParse5000(benchmark::State& state) {
    const std::vector<dev::Event> list = events();
    for (auto _ : state) {
        icalcomponent* cal = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
        for (const auto& e : list) {
            icalcomponent* ev = icalcomponent_new(ICAL_VEVENT_COMPONENT);
            icalcomponent_add_property(ev, icalproperty_new_summary(e.title.c_str()));
            icalcomponent_add_property(ev, icalproperty_new_description(e.notes.c_str()));
            icalcomponent_add_property(ev, icalproperty_new_location(e.location.c_str()));
            icalcomponent_add_property(ev, icalproperty_new_dtstart(icaltime_from_timet_with_zone(time_t(e.startDate.unixTime()), e.allDay, nullptr)));
            icalcomponent_add_property(ev, icalproperty_new_dtend(icaltime_from_timet_with_zone(time_t(e.endDate.unixTime()), e.allDay, nullptr)));
            if (!e.recurrenceRules.empty()) {
                icalrecurrencetype r;
                e.recurrenceRules.back().fillIcal(r);
                icalcomponent_add_property(ev, icalproperty_new_rrule(r));
            }
            icalcomponent* alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
            icaltriggertype trigger = icaltriggertype_from_int(-900);
            icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
            icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
            icalcomponent_add_component(ev, alarm);
            icalcomponent_add_component(cal, ev);
        }
        char* text = icalcomponent_as_ical_string_r(cal);
        icalcomponent_free(cal);
        icalcomponent* back = icalparser_parse_string(text);
        int n = 0;
        for (icalcomponent* c = icalcomponent_get_first_component(back, ICAL_VEVENT_COMPONENT); c;
             c = icalcomponent_get_next_component(back, ICAL_VEVENT_COMPONENT))
            ++n;
        if (n != 5000) state.SkipWithError("libical lost events");
        icalcomponent_free(back);
        std::free(text);
    }
}
BENCHMARK(BM_LibicalWriteAndParse5000)->Unit(benchmark::kMillisecond);
}  // namespace
