#include "ContactsBackup/DSContactDataManager.h"

#include "AppShell/GZipUtils.h"
#include "ContactsBackup/BackupTempFiles.h"
#include "Foundation/FileManager.h"
#include "Foundation/Format.h"
#include "Foundation/Bundle.h"
#include "Foundation/Text.h"

namespace {
constexpr std::string_view kCardHead = "BEGIN:VCARD\r\nVERSION:2.1";
}  // namespace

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
    const std::string cards = tempArchivePath("_cloud_recovery.vcf");
    std::optional<std::string> text;
    if (archive && !cards.empty() && GZipUtils::GZipUnCompressFile(*archive, cards)) text = fnd::FileManager::readText(cards);

    ABRecovery recovery;
    ABRecoveryResult restored;
    bool readable = true;
    if (text && fnd::text::isAscii(*text) && text->find(kCardHead) != std::string::npos) {
        restored = recovery.ABRecoveryFromFile(cards, this);
    } else if (auto inflated = GZipUtils::GZipUnCompressData(payload);
               inflated && fnd::text::isAscii(std::string_view(reinterpret_cast<const char*>(inflated->data()), inflated->size()))) {
        restored = recovery.ABRecoveryFromDataString(
            std::string_view(reinterpret_cast<const char*>(inflated->data()), inflated->size()), this);
    } else {
        readable = false;
    }
    removeTemporary(archive.value_or(""));
    removeTemporary(cards);

    DSDataManagerResult result;
    result.description = fnd::format(fnd::localizedString("联系人：新增%d"), {restored.added});
    // The added count is not the whole report: a payload that cannot be read, or cards that
    // could not be saved, is a failed restore.
    result.code = (!readable || restored.total < 0 || restored.failed > 0) ? 2 : 0;
    return result;
}

void DSContactDataManager::exportToPerson(VCardFormatter&, std::int32_t index, std::int32_t count) {
    if (auto* d = delegate()) d->dataManagerDidExtractedNum(*this, index + 1, count);
}

void DSContactDataManager::parse(ABRecovery&, std::int32_t index, std::int32_t total) {
    if (auto* d = delegate()) d->dataManagerDidProcessedNum(*this, index, total);
}
