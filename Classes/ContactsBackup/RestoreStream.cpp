/*
 * Reads a restore stream front to back through a cursor, then deciphers the items. The state is
 * set ahead of each stage to what a failure there would mean, so an early return already carries
 * the right answer.
 */
#include "ContactsBackup/RestoreStream.h"

#include <optional>

#include "AppShell/BackupPayload.h"
#include "ContactsBackup/Data+Extra.h"
#include "Crypto/Digest.h"

namespace {

// Reads forward over the bytes; every read checks that its bytes are there.
class Cursor {
public:
    explicit Cursor(std::span<const std::uint8_t> b) : b_(b) {}
    std::optional<std::uint16_t> u16() {
        // A failed read leaves the position unchanged.
        auto v = backup::getUint16WithStart(b_, at_, false);
        if (v) at_ += 2;
        return v;
    }
    std::optional<std::uint32_t> u32() {
        auto v = backup::getUint32WithStart(b_, at_, false);
        if (v) at_ += 4;
        return v;
    }
    std::optional<std::span<const std::uint8_t>> bytes(std::size_t n) {
        // Compares with the bytes left, since at_ + n could wrap. At position 6 of 10, a request
        // for 5 exceeds the 4 left and is refused.
        if (n > b_.size() - at_) return std::nullopt;
        auto s = b_.subspan(at_, n);
        at_ += n;
        return s;
    }
    std::size_t at() const { return at_; }
    std::span<const std::uint8_t> rest() const { return b_.subspan(at_); }

private:
    std::span<const std::uint8_t> b_;
    std::size_t at_ = 0;
};

std::string text(std::span<const std::uint8_t> s) { return std::string(s.begin(), s.end()); }

}  // namespace

RestoreStream readRestoreStream(std::span<const std::uint8_t> bytes) {
    RestoreStream out;
    Cursor c(bytes);
    auto code = c.u16();
    // Each read depends on the one before, so testing the last result covers the whole chain.
    auto descLength = code ? c.u16() : std::nullopt;
    auto desc = descLength ? c.bytes(*descLength) : std::nullopt;
    if (!desc) return out;  // Unreadable
    out.code = *code;
    out.desc = text(*desc);
    if (out.code != 0) {
        out.state = RestoreStream::State::Refused;
        return out;
    }
    out.state = RestoreStream::State::Damaged;
    auto md5Length = c.u16();
    auto md5 = md5Length ? c.bytes(*md5Length) : std::nullopt;
    // The cursor now stands at the count field, so the digest covers everything from there to the
    // end.
    if (!md5 || text(*md5) != crypto::md5Hex(c.rest().data(), c.rest().size(), false)) return out;
    auto count = c.u16();
    if (!count) return out;
    // Framing first: every length within the stream and nothing left over.
    struct Frame {
        // A type of 0xFFFF on the wire becomes -1 here.
        std::int16_t type;
        // A view into the caller's bytes; nothing is copied until all frames are accepted.
        std::span<const std::uint8_t> data;
    };
    std::vector<Frame> frames;
    frames.reserve(*count);
    for (std::uint16_t i = 0; i < *count; ++i) {
        auto type = c.u16();
        auto length = type ? c.u32() : std::nullopt;
        auto data = length ? c.bytes(*length) : std::nullopt;
        if (!data) return out;
        frames.push_back({std::int16_t(*type), *data});
    }
    if (frames.empty()) {
        out.state = RestoreStream::State::Empty;
        return out;
    }
    // A failed item does not change the state, so callers must check each item's data.
    for (const Frame& f : frames) out.items.push_back({f.type, decryptBackupPayload(fnd::Data(f.data.begin(), f.data.end()))});
    out.state = RestoreStream::State::Items;
    return out;
}
