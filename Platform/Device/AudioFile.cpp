/*
 * Writes packed linear PCM behind a fixed 68-byte CAF head laid down at creation. createWithPath
 * checks the format before it opens anything, then gives the descriptor to the object, which owns
 * it until close(). From then on writePackets places samples by packet number and raises the
 * stored data size only once they are written. The packet count moves last, so it stands for
 * packets that both the samples and the size cover.
 */
#include "Device/AudioFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>

#include "Device/CafFile.h"

namespace dev {

namespace {
// "caff", version 1, flags 0; the 'desc' chunk (12 + 32 bytes); the 'data' chunk's header and its
// edit count. The samples start right after.
constexpr std::size_t kDataSizeAt = 8 + 12 + 32 + 4;
// 56 + 8 + 4 = 68: the eight bytes of the data size start at 56 and the edit count at 64.
constexpr std::size_t kSamplesAt = kDataSizeAt + 8 + 4;

// Fills from the last byte back, taking the low byte of `v` each time: 0x0102 in four bytes gives
// 00 00 01 02. Higher bytes that do not fit are dropped.
void putBE(std::uint8_t* p, std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i, v >>= 8) p[i] = std::uint8_t(v);
}

// Writes at an explicit offset, so the head and the samples share no file position. A short write
// goes on from where it ended and an interrupted one is tried again; a write of nothing counts as
// failure, or the loop could spin for ever.
bool writeAll(int fd, const void* data, std::size_t size, off_t at) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size) {
        const ssize_t n = ::pwrite(fd, p, size, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= std::size_t(n);
        at += n;
    }
    return true;
}
}  // namespace

std::uint32_t AudioFile::cafFormatFlags(const AudioStreamBasicDescription& f) {
    // The stream says big-endian by a flag and little-endian by its absence; CAF the other way.
    std::uint32_t flags = 0;
    if (f.formatFlags & kAudioFormatFlagIsFloat) flags |= caf::kFlagIsFloat;
    // Little-endian 16-bit integers, with neither stream flag set, come out as 2; big-endian
    // floats as 1.
    if (!(f.formatFlags & kAudioFormatFlagIsBigEndian)) flags |= caf::kFlagIsLittleEndian;
    return flags;
}

OSStatus AudioFile::createWithPath(const std::string& path, std::uint32_t fileType,
                                   const AudioStreamBasicDescription& f, std::unique_ptr<AudioFile>& out) {
    if (fileType != kAudioFileCAFType) return kAudioFileUnsupportedFileTypeError;
    const bool isFloat = f.formatFlags & kAudioFormatFlagIsFloat;
    const bool sizeOk = isFloat ? (f.bitsPerChannel == 32 || f.bitsPerChannel == 64)
                                : (f.bitsPerChannel == 8 || f.bitsPerChannel == 16 || f.bitsPerChannel == 24 ||
                                   f.bitsPerChannel == 32);
    // Packed means no padding: 16-bit stereo must have 2 * (16 / 8) = 4 bytes a frame, and as many
    // a packet. A packet size above 0 follows, and writePackets divides by it.
    if (f.formatID != kAudioFormatLinearPCM || !sizeOk || !(f.sampleRate > 0) || f.channelsPerFrame == 0 ||
        f.framesPerPacket != 1 || f.bytesPerFrame != f.channelsPerFrame * (f.bitsPerChannel / 8) ||
        f.bytesPerPacket != f.bytesPerFrame)
        return kAudioFileUnsupportedDataFormatError;
    if (path.empty()) return kAudioFileUnspecifiedError;
    // Opening empties a file already there, so it comes after all the checks: a refused format
    // leaves the old file alone.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return kAudioFileUnspecifiedError;

    // Zeroed first, which also supplies the fields not set below: the file flags at 6 and the edit
    // count at 64.
    std::uint8_t head[kSamplesAt] = {};
    std::memcpy(head, "caff", 4);
    putBE(head + 4, 1, 2);
    std::memcpy(head + 8, "desc", 4);
    putBE(head + 12, 32, 8);
    // The double's bit pattern goes through putBE as an integer, so its bytes are big-endian on a
    // host of either order.
    putBE(head + 20, std::bit_cast<std::uint64_t>(f.sampleRate), 8);
    putBE(head + 28, f.formatID, 4);
    putBE(head + 32, cafFormatFlags(f), 4);
    putBE(head + 36, f.bytesPerPacket, 4);
    putBE(head + 40, f.framesPerPacket, 4);
    putBE(head + 44, f.channelsPerFrame, 4);
    putBE(head + 48, f.bitsPerChannel, 4);
    std::memcpy(head + 52, "data", 4);
    putBE(head + kDataSizeAt, 4, 8);  // the edit count alone, so far
    if (!writeAll(fd, head, sizeof head, 0)) {
        ::close(fd);
        ::unlink(path.c_str());
        return kAudioFileUnspecifiedError;
    }
    out.reset(new AudioFile(fd, f));
    return 0;
}

AudioFile::AudioFile(int fd, AudioStreamBasicDescription format) : fd_(fd), format_(format) {
    // The head lies inside the file from the start, so the mapping never reaches past its end.
    void* head = ::mmap(nullptr, kSamplesAt, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (head != MAP_FAILED) head_ = static_cast<std::uint8_t*>(head);
}

AudioFile::~AudioFile() { close(); }

bool AudioFile::writeDataSize(std::uint64_t size) {
    if (!head_) {
        std::uint8_t bytes[8];
        putBE(bytes, size, 8);
        return writeAll(fd_, bytes, 8, off_t(kDataSizeAt));
    }
    // A store into the shared page is in the file's cache at once, as a write would be.
    putBE(head_ + kDataSizeAt, size, 8);
    return true;
}

OSStatus AudioFile::writePackets(std::uint32_t bytes, std::int64_t startPacket, std::uint32_t& ioPackets,
                                 const void* data) {
    if (fd_ < 0) return kAudioFileNotOpenError;
    const std::uint32_t per = format_.bytesPerPacket;
    const std::uint32_t asked = ioPackets;
    ioPackets = 0;
    // Starting at packets_ appends and starting lower overwrites; anything further would leave a
    // gap of samples nobody wrote.
    if (startPacket < 0 || startPacket > packets_) return kAudioFileInvalidPacketOffsetError;
    // A trailing part of a packet is left out: 1002 bytes at 4 a packet hold 250, even when 300
    // were asked for.
    const std::uint32_t packets = std::min(asked, bytes / per);
    if (packets == 0) return 0;
    const auto at = off_t(kSamplesAt + std::uint64_t(startPacket) * per);
    if (!writeAll(fd_, data, std::size_t(packets) * per, at)) return kAudioFileUnspecifiedError;
    const std::int64_t end = startPacket + packets;
    // Overwriting inside the file leaves the size alone. Growing to 250 packets of 4 bytes stores
    // 4 + 1000 = 1004, the edit count included. Samples go first, so the size does not cover bytes
    // still to be written.
    if (end > packets_) {
        if (!writeDataSize(4 + std::uint64_t(end) * per)) return kAudioFileUnspecifiedError;
        packets_ = end;
    }
    ioPackets = packets;
    return 0;
}

OSStatus AudioFile::magicCookieInfo(std::uint32_t& size, bool& writable) const {
    size = 0;
    writable = false;
    return fd_ < 0 ? kAudioFileNotOpenError : kAudioFilePropertyNotAvailable;
}

OSStatus AudioFile::setMagicCookie(const void*, std::uint32_t) {
    return fd_ < 0 ? kAudioFileNotOpenError : kAudioFilePropertyNotAvailable;
}

OSStatus AudioFile::close() {
    if (fd_ < 0) return kAudioFileNotOpenError;
    if (head_) ::munmap(head_, kSamplesAt);
    head_ = nullptr;
    const int rc = ::close(fd_);
    // Cleared even when closing failed, so the destructor cannot close a descriptor number that
    // may by then belong to another file.
    fd_ = -1;
    return rc == 0 ? 0 : kAudioFileUnspecifiedError;
}

}  // namespace dev
