// A calendar backup payload restored into the simulated calendar store, and one event block read
// on its own.
#include "ContactsBackup/BKCalendarFormatter.h"
#include "ContactsBackup/EKEvent+Backup/EKEvent+Backup.h"
#include "Device/EventStore.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/Sandbox.h"
#include "fuzz/FuzzTarget.h"

HALVERN_FUZZ_TARGET(calendar_payload) {
    fnd::Sandbox::setRoot(fnd::Sandbox::root());  // an empty store for every input
    dev::EventStore::setAuthorizationStatus(dev::CalendarAuthorizationStatus::Authorized);
    const std::string path = fuzz::writeTemporary("calendar.bin", std::string_view(reinterpret_cast<const char*>(data), size));
    bool failed = false;
    BKCalendarFormatter& formatter = BKCalendarFormatter::sharedBKCalendarFormatter();
    const std::int32_t n = formatter.recoverAllEventsWithFile(path, &failed);
    // A failed restore answers 0 (events saved before the failure stay saved).
    if (n < 0 || (n > 0 && failed) || (!failed && formatter.eventInsert() > std::uint32_t(n))) __builtin_trap();
    dev::Event e;
    const std::uint64_t used = BackupEvent(e).deserializeBlock(std::span<const std::uint8_t>(data, size));
    if (used > size) __builtin_trap();
    fnd::DispatchQueue::drain();
    return 0;
}
