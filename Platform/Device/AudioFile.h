#pragma once
// Audio files for writing, simulated where the phone has its audio file services: a CAF writer for
// linear PCM. The file is whole after every write: its header and audio description come first,
// and the size of its data chunk is brought up to date after each write, so a recording cut short
// (the process ends, the power goes) leaves a file every reader takes as it stands. The size is
// written through a shared mapping of the file's head, so that a write costs one system call.
#include <cstdint>
#include <memory>
#include <string>

#include "Device/AudioQueue.h"

namespace dev {

constexpr std::uint32_t kAudioFileCAFType = fourCharCode("caff");
constexpr OSStatus kAudioFileUnspecifiedError = OSStatus(fourCharCode("wht?"));
constexpr OSStatus kAudioFileUnsupportedFileTypeError = OSStatus(fourCharCode("typ?"));
constexpr OSStatus kAudioFileUnsupportedDataFormatError = OSStatus(fourCharCode("fmt?"));
constexpr OSStatus kAudioFileInvalidPacketOffsetError = OSStatus(fourCharCode("pck?"));
constexpr OSStatus kAudioFileNotOpenError = -38;
constexpr OSStatus kAudioFilePropertyNotAvailable = OSStatus(fourCharCode("pty?"));

class AudioFile {
public:
    // Creates (replacing any file there) a CAF file of linear PCM integers or floats, packed, one
    // frame a packet.
    static OSStatus createWithPath(const std::string& path, std::uint32_t fileType,
                                   const AudioStreamBasicDescription& format, std::unique_ptr<AudioFile>& out);
    ~AudioFile();

    // Writes `bytes` of whole packets at packet `startPacket` (at most the packet after the last
    // one written); `ioPackets` gives the count and answers how many were written.
    OSStatus writePackets(std::uint32_t bytes, std::int64_t startPacket, std::uint32_t& ioPackets, const void* data);
    // Linear PCM keeps no magic cookie: never available, never writable.
    OSStatus magicCookieInfo(std::uint32_t& size, bool& writable) const;
    OSStatus setMagicCookie(const void* data, std::uint32_t size);
    OSStatus close();

    std::int64_t packetCount() const { return packets_; }
    // The audio description's flags as the file stores them (CAF's own: 1 float, 2 little-endian).
    static std::uint32_t cafFormatFlags(const AudioStreamBasicDescription& format);

private:
    AudioFile(int fd, AudioStreamBasicDescription format);
    bool writeDataSize(std::uint64_t size);

    int fd_ = -1;
    std::uint8_t* head_ = nullptr;  // the mapped head; null where mapping failed (the size is then written)
    AudioStreamBasicDescription format_;
    std::int64_t packets_ = 0;
};

}  // namespace dev
