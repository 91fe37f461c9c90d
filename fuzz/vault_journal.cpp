// The vault's intent records of in-place conversions, acted on at the next start or access: a
// record the app wrote for a file of any length, tail and head, the file left at any point of the
// conversion, the record possibly damaged since. A finished file starts with the head, a file put
// back has its original length, and the record goes in both cases.
#include <algorithm>

#include "Foundation/FileManager.h"
#include "ZadiviDav/Data/InPlaceJournal.h"
#include "fuzz/FuzzTarget.h"

HALVERN_FUZZ_TARGET(vault_journal) {
    fuzz::Input in(data, size);
    const std::uint8_t flags = in.byte();
    const std::uint8_t damageAt = in.byte();
    const std::string path = fuzz::writeTemporary("converted", in.bytes(in.u16()));
    const std::uint64_t original = std::uint64_t(in.u16()) << 16 | in.u16();
    const std::string_view tailText = in.bytes(in.u16());
    const fnd::Data tail(tailText.begin(), tailText.end());
    const std::string_view headText = in.rest();
    const fnd::Data head(headText.begin(), headText.end());

    fnd::FileManager::removeItem(InPlaceJournal::folder());
    if (InPlaceJournal::begin(path, original, tail, head)) {
        InPlaceJournal::end(path, true);  // as if the process died before it finished
        if (flags & 1) {                  // the tail was appended before it died
            auto file = fnd::FileHandle::open(path, fnd::FileHandle::Mode::Update);
            if (file && file->seek(file->length())) file->write(tail);
        }
        if (flags & 2) {  // the record was damaged since
            for (const auto& name : fnd::FileManager::contentsOfDirectory(InPlaceJournal::folder())) {
                const std::string record = fnd::path::join(InPlaceJournal::folder(), name);
                if (auto bytes = fnd::FileManager::readFile(record); bytes && !bytes->empty()) {
                    (*bytes)[damageAt % bytes->size()] ^= 0x5A;
                    fnd::FileManager::writeFile(record, *bytes, false);
                }
            }
        }
    }
    const auto before = fnd::FileManager::readFile(path);
    const InPlaceJournal::Outcome outcome =
        (flags & 4) ? (InPlaceJournal::recoverAll(), InPlaceJournal::recover(path)) : InPlaceJournal::recover(path);
    const auto after = fnd::FileManager::readFile(path);
    if (!before || !after) __builtin_trap();
    switch (outcome) {
        case InPlaceJournal::Outcome::Finished:
            if (after->size() != before->size() || !std::equal(head.begin(), head.end(), after->begin())) __builtin_trap();
            break;
        case InPlaceJournal::Outcome::RolledBack:
            if (after->size() != original) __builtin_trap();
            break;
        case InPlaceJournal::Outcome::Busy: __builtin_trap();  // no conversion is running
        default:
            if (!(flags & 4) && *after != *before) __builtin_trap();  // left alone means untouched
            break;
    }
    fnd::FileManager::removeItem(InPlaceJournal::folder());
    fnd::FileManager::removeItem(path);
    return 0;
}
