#include "ContactsBackup/DSCalenderDataManager.h"

#include "AppShell/GZipUtils.h"
#include "ContactsBackup/BackupTempFiles.h"
#include "Foundation/Bundle.h"
#include "Foundation/FileManager.h"
#include "Foundation/Format.h"
#include "Foundation/RunLoop.h"
#include "UI/Application.h"

namespace {
// The screen stays awake while events are saved; the application is the main thread's.
void keepAwake(bool awake) {
    fnd::performOnMainThread([awake] { ui::Application::sharedApplication().setIdleTimerDisabled(awake); }, false);
}
}  // namespace

std::int32_t DSCalenderDataManager::dataItemNum() {
    return std::int32_t(BKCalendarFormatter::sharedBKCalendarFormatter().eventsCount());
}

void DSCalenderDataManager::updateCalendarEventsCount() { BKCalendarFormatter::sharedBKCalendarFormatter(); }

std::optional<fnd::Data> DSCalenderDataManager::extractData() {
    const std::string path = tempArchivePath(".cal");
    if (path.empty()) return std::nullopt;
    auto& formatter = BKCalendarFormatter::sharedBKCalendarFormatter();
    formatter.setDelegate(this);
    const fnd::Data calendars = formatter.serialize();
    // The shared formatter outlives this manager, so a delegate left set would point at a
    // destroyed object.
    formatter.setDelegate(nullptr);
    std::optional<fnd::Data> payload;
    const std::string gz = path + ".gz";
    // Stops at the first step that fails and leaves the payload empty; no events also means no
    // payload. Both files are removed below whatever the outcome.
    if (!calendars.empty() && fnd::FileManager::writeFile(path, calendars) && GZipUtils::GZipCompressFile(path, gz))
        payload = fnd::FileManager::readFile(gz);
    removeTemporary(gz);
    removeTemporary(path);
    return payload;
}

std::optional<DSDataManagerResult> DSCalenderDataManager::processData(const fnd::Data& payload) {
    // Paired with the call before the return; an early return added between them would leave the
    // screen awake.
    keepAwake(true);
    const auto archive = writeTempArchive(payload);
    const std::string events = tempArchivePath("_cloud_recovery.ics");
    // A payload that does not decompress is a failed restore, not one that found nothing new.
    bool failed = !archive || events.empty() || !GZipUtils::GZipUnCompressFile(*archive, events, kMaxUnpackedArchiveBytes);
    auto& formatter = BKCalendarFormatter::sharedBKCalendarFormatter();
    std::uint32_t inserted = 0;
    if (!failed) {
        formatter.setDelegate(this);
        // Can still set failed after a good unpack, so the code may be 2 while the description
        // reports some events added.
        formatter.recoverAllEventsWithFile(events, &failed);
        formatter.setDelegate(nullptr);
        inserted = formatter.eventInsert();
    }
    removeTemporary(archive.value_or(""));
    removeTemporary(events);
    DSDataManagerResult result;
    result.description = fnd::format(fnd::localizedString("日程：新增%d"), {inserted});
    result.code = failed ? 2 : 0;
    keepAwake(false);
    return result;
}

void DSCalenderDataManager::serialize(BKCalendarFormatter&, std::uint32_t eventIndex, std::uint32_t total) {
    if (auto* d = delegate()) d->dataManagerDidExtractedNum(*this, std::int32_t(eventIndex), std::int32_t(total));
}

void DSCalenderDataManager::endRecover(BKCalendarFormatter&, std::uint32_t eventIndex, std::uint32_t total) {
    if (auto* d = delegate()) d->dataManagerDidProcessedNum(*this, std::int32_t(eventIndex), std::int32_t(total));
}
