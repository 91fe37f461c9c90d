#include "ContactsBackup/ContactsArchiveRestore.h"

#include "AppShell/GZipUtils.h"
#include "ContactsBackup/BackupTempFiles.h"
#include "Foundation/FileManager.h"
#include "Foundation/Text.h"

namespace {
constexpr std::string_view kArchiveCardHead = "BEGIN:VCARD\r\nVERSION:2.1";
}  // namespace

ContactsArchiveRestore restoreContactsArchive(const std::string& archivePath, const fnd::Data& payload,
                                              ABRecoveryDelegate* delegate) {
    const std::string cards = tempArchivePath("_cloud_recovery.vcf");
    std::optional<std::string> text;
    if (!archivePath.empty() && !cards.empty() && GZipUtils::GZipUnCompressFile(archivePath, cards, kMaxUnpackedArchiveBytes))
        text = fnd::FileManager::readText(cards);

    ContactsArchiveRestore outcome;
    ABRecovery recovery;
    if (text && fnd::text::isAscii(*text) && text->find(kArchiveCardHead) != std::string::npos) {
        outcome.readable = true;
        outcome.result = recovery.ABRecoveryFromFile(cards, delegate);
    } else if (auto inflated = GZipUtils::GZipUnCompressData(payload, kMaxUnpackedArchiveBytes)) {
        const std::string_view inflatedText(reinterpret_cast<const char*>(inflated->data()), inflated->size());
        if (fnd::text::isAscii(inflatedText)) {
            outcome.readable = true;
            outcome.result = recovery.ABRecoveryFromDataString(inflatedText, delegate);
        }
    }
    removeTemporary(cards);
    return outcome;
}
