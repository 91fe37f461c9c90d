/*
 * Walks the reply with a moving offset, testing each length against the bytes left before copying.
 * A reply too broken to give a code and description leaves the result empty; later damage still
 * gives one.
 */
#include "ContactsBackup/AddressStreamParser.h"

#include "AppShell/BackupPayload.h"
#include "ContactsBackup/BackupTempFiles.h"
#include "ContactsBackup/Data+Extra.h"

void AddressStreamParser::parse(const fnd::Data& bytes) {
    result_.reset();
    const std::span<const std::uint8_t> b(bytes);
    auto code = backup::getUint16WithStart(b, 0, false);
    if (!code || *code > 9999) return;
    auto descLength = backup::getUint16WithStart(b, 2, false);
    // The read at 2 needs four bytes, so the subtraction cannot wrap. With descLength 5 the next
    // field starts at 9.
    if (!descLength || *descLength > b.size() - 4) return;
    AddressBookResponse r;
    r.retcode = *code;
    r.desc.assign(b.begin() + 4, b.begin() + 4 + *descLength);
    std::size_t at = 4 + *descLength;
    if (r.retcode == 0) {
        bool damaged = true;
        auto md5Length = backup::getUint16WithStart(b, at, false);
        if (md5Length && *md5Length <= b.size() - at - 2) {
            r.md5.assign(b.begin() + at + 2, b.begin() + at + 2 + *md5Length);
            at += 2 + *md5Length;
            auto length = backup::getUint32WithStart(b, at, false);
            if (length && *length <= b.size() - at - 4) {
                auto plain = decryptBackupPayload(fnd::Data(b.begin() + at + 4, b.begin() + at + 4 + *length));
                auto path = plain ? writeTempArchive(*plain) : std::nullopt;
                if (path) {
                    r.tmpPath = *path;
                    r.decrypted = std::move(*plain);
                    damaged = false;
                }
            }
        }
        // Starts out true, so a failure at any step above, the temporary file included, ends here
        // and replaces code 0 and its description.
        if (damaged) {
            r.retcode = backupcode::kDamagedStream;
            r.desc = backupcode::description(r.retcode);
        }
    }
    result_ = std::move(r);
}
