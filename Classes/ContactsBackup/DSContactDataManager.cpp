/*
 * Turns the address book into the bytes of a gzip-compressed vCard file, and hands a downloaded
 * payload to the address-book restore. Both directions remove their temporary files before
 * returning, also when a step failed. Progress from the formatter and the restore goes on to this
 * manager's delegate, if one is set.
 */
#include "ContactsBackup/DSContactDataManager.h"

#include "AppShell/GZipUtils.h"
#include "ContactsBackup/BackupTempFiles.h"
#include "ContactsBackup/ContactsArchiveRestore.h"
#include "Foundation/FileManager.h"
#include "Foundation/Format.h"
#include "Foundation/Bundle.h"

std::int32_t DSContactDataManager::dataItemNum() { return VCardFormatter::count(); }

std::optional<fnd::Data> DSContactDataManager::extractData() {
    const std::string path = tempArchivePath(".vcf");
    if (path.empty()) return std::nullopt;
    std::optional<fnd::Data> payload;
    if (VCardFormatter::serializeAddressBook(path, this) >= 1) {
        const std::string gz = path + ".gz";
        if (GZipUtils::GZipCompressFile(path, gz)) payload = fnd::FileManager::readFile(gz);
        removeTemporary(gz);
    }
    removeTemporary(path);
    return payload;
}

std::optional<DSDataManagerResult> DSContactDataManager::processData(const fnd::Data& payload) {
    const auto archive = writeTempArchive(payload);
    // When the archive could not be written, the restore gets an empty path and its result decides
    // the code.
    const ContactsArchiveRestore restored = restoreContactsArchive(archive.value_or(""), payload, this);
    removeTemporary(archive.value_or(""));

    DSDataManagerResult result;
    result.description = fnd::format(fnd::localizedString("联系人：新增%d"), {restored.result.added});
    // The added count is not the whole report: a payload that cannot be read, or cards that
    // could not be saved, is a failed restore.
    result.code = restored.succeeded() ? 0 : 2;
    return result;
}

void DSContactDataManager::exportToPerson(VCardFormatter&, std::int32_t index, std::int32_t count) {
    // Turns a zero-based index into a count of contacts done: index 0 of 10 is reported as 1 of
    // 10.
    if (auto* d = delegate()) d->dataManagerDidExtractedNum(*this, index + 1, count);
}

void DSContactDataManager::parse(ABRecovery&, std::int32_t index, std::int32_t total) {
    if (auto* d = delegate()) d->dataManagerDidProcessedNum(*this, index, total);
}
