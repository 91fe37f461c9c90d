/*
 * Tries two sources for the cards in turn: the archive on disk, unpacked to a temporary file, then
 * the payload, unpacked in memory. The first whose text passes its check sets readable and goes to
 * ABRecovery, so at most one restore runs per call. If neither passes, the outcome keeps its
 * defaults and the caller sees readable as false.
 */
#include "ContactsBackup/ContactsArchiveRestore.h"

#include "AppShell/GZipUtils.h"
#include "ContactsBackup/BackupTempFiles.h"
#include "Foundation/Charset.h"
#include "Foundation/FileManager.h"
#include "Foundation/Text.h"

namespace {
constexpr std::string_view kArchiveCardHead = "BEGIN:VCARD\r\nVERSION:2.1";

// Cards another program saved in UTF-16, which its byte-order mark names, as UTF-8; none for
// other bytes, and for UTF-16 that holds no card (a mark alone is no card text).
std::optional<std::string> utf16CardText(std::string_view bytes) {
    if (!ABRecovery::opensWithUtf16Mark(bytes)) return std::nullopt;
    std::optional<std::string> text = fnd::text::toUtf8FromLabel(bytes, "UTF-16");
    constexpr std::string_view kBegin = "BEGIN:VCARD";
    if (!text || text->size() < kBegin.size()) return std::nullopt;
    // The bound is written as a sum, so no unsigned subtraction can wrap; a text of exactly 11
    // characters gets one try, at position 0.
    for (std::size_t at = 0; at + kBegin.size() <= text->size(); ++at)
        if (fnd::text::equalsIgnoringCase(std::string_view(*text).substr(at, kBegin.size()), kBegin)) return text;
    return std::nullopt;
}
}  // namespace

ContactsArchiveRestore restoreContactsArchive(const std::string& archivePath, const fnd::Data& payload,
                                              ABRecoveryDelegate* delegate) {
    const std::string cards = tempArchivePath("_cloud_recovery.vcf");
    std::optional<std::string> text;
    if (!archivePath.empty() && !cards.empty() && GZipUtils::GZipUnCompressFile(archivePath, cards, kMaxUnpackedArchiveBytes))
        text = fnd::FileManager::readText(cards);

    ContactsArchiveRestore outcome;
    ABRecovery recovery;
    // The head must match exactly, upper case and CRLF included, so a file of version 3.0 cards or
    // with bare line feeds falls through to the payload.
    if (text && fnd::text::isAscii(*text) && text->find(kArchiveCardHead) != std::string::npos) {
        outcome.readable = true;
        outcome.result = recovery.ABRecoveryFromFile(cards, delegate);
    } else if (auto inflated = GZipUtils::GZipUnCompressData(payload, kMaxUnpackedArchiveBytes)) {
        const std::string_view inflatedText(reinterpret_cast<const char*>(inflated->data()), inflated->size());
        if (fnd::text::isAscii(inflatedText)) {
            outcome.readable = true;
            outcome.result = recovery.ABRecoveryFromDataString(inflatedText, delegate);
        } else if (const std::optional<std::string> utf8 = utf16CardText(inflatedText)) {
            outcome.readable = true;
            outcome.result = recovery.ABRecoveryFromDataString(*utf8, delegate);
        }
    }
    // Has to wait until here, because ABRecoveryFromFile is given the path and not the text.
    removeTemporary(cards);
    return outcome;
}
