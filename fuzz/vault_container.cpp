// The vault's container files (videos, thumbnails, recordings), judged whole or not, read into
// memory, out to a plain file and where they lie, and the header items at every offset of the
// input.
#include <algorithm>

#include "fuzz/FuzzTarget.h"
#include "ZadiviDav/Data/AudioEncodeFile.h"
#include "ZadiviDav/Data/Data+SafeBox.h"

HALVERN_FUZZ_TARGET(vault_container) {
    constexpr std::string_view kKey = "fuzz-key";
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string path = fuzz::writeTemporary("video.mov", bytes);
    std::string out = path + ".out";
    int error = -1;
    auto plain = AudioEncodeFile::audioConvertorWithPath(path, kKey, 2, &error);
    if (plain && plain->size() > size) __builtin_trap();
    // A container judged whole always reads back.
    if (AudioEncodeFile::isWholeContainer(path, kKey) && !plain) __builtin_trap();
    // Read where it lies, a whole container gives what the reader into memory gives.
    if (auto reader = AudioEncodeFile::openPlain(path, kKey, &error)) {
        if (!plain || reader->size() != plain->size()) __builtin_trap();
        fnd::Data read(plain->size() + 7);
        std::uint64_t at = 0;
        for (std::size_t step = 1; at < read.size(); step = step * 3 + 1) {
            const long got = reader->read(at, read.data() + at, std::min<std::size_t>(step, read.size() - at));
            if (got <= 0) break;
            at += std::uint64_t(got);
        }
        if (at != plain->size() || !std::equal(plain->begin(), plain->end(), read.begin())) __builtin_trap();
    }
    AudioEncodeFile::audioConvertorWithPath(path, out, kKey, 3);
    int code = 0;
    mediaDecodeWithFormat(kKey, path, &code);
    const fnd::Data tlv(data, data + std::min<std::size_t>(size, 256));
    for (std::uint64_t at = 0; at <= tlv.size(); ++at)
        if (auto item = AudioEncodeFile::parserTLVItemWithTLV(tlv, at, std::uint8_t(at % 2)))
            if (item->second.size() + at + 12 > tlv.size()) __builtin_trap();
    return 0;
}
