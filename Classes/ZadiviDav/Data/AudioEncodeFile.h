#pragma once
// The vault container format of videos, video thumbnails and recordings.
//
// Layout: the 40-byte prefix (magic, version 2, byte-order flag, 16 zeros), the enciphered
// header's length H (u32 in the flag's order, big-endian as written), the enciphered
// tag-length-value header, zero fill to the end of the head area, the plain file's bytes from the
// block length B on (unchanged, in place), the enciphered head (the first B plain bytes) at
// position P, and the end mark FF FF FF FF 00 00 00 00. Only the head is ever enciphered, so a
// large video is converted where it lies in constant time.
//
// Codes: 0 done, 2 empty file, 3 cannot open, 4 copy failed, 28 no space, 31 unreadable header
// (or no start-of-scan marker), 32 any other failure, 33 a read of the file failed (nothing is
// known of it: it stays as it is).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Foundation/FileManager.h"
#include "Foundation/Value.h"

class AudioEncodeFile {
public:
    // The plain file a whole container holds, read where it lies: the head deciphered into memory,
    // the rest straight from the container. Reading it needs no room on the disk.
    class PlainReader {
    public:
        PlainReader(fnd::FileHandle file, fnd::Data head, std::uint64_t size)
            : file_(std::move(file)), head_(std::move(head)), size_(size) {}
        ~PlainReader();
        PlainReader(const PlainReader&) = delete;
        PlainReader& operator=(const PlainReader&) = delete;
        std::uint64_t size() const { return size_; }
        // Up to length bytes at offset: the count read, 0 at the end, -1 when the container
        // cannot give them.
        long read(std::uint64_t offset, void* out, std::size_t length);
        // Whether a read of the container failed (then -1 says nothing of the plain file).
        bool readFailed() const { return file_.readFailed(); }

    private:
        fnd::FileHandle file_;
        fnd::Data head_;
        std::uint64_t size_;
    };

    // What a header tells the readers; each field is present when its item was found.
    struct HeaderInfo {
        std::optional<std::uint64_t> position;        // P, where the enciphered head lies
        std::optional<std::uint64_t> enclength;       // E, its length
        std::optional<std::uint64_t> encblocklength;  // plain bytes it holds
        int count() const { return int(position.has_value()) + enclength.has_value() + encblocklength.has_value(); }
    };

    // Enciphers an existing plain file where it lies: above 1024 bytes in place with a 1024-byte
    // block, else whole. Any code but 0 leaves the plain file unchanged.
    static int convertAudioWithPath(const std::string& path, std::string_view key, std::uint32_t fileType);
    // Enciphers the plain file into a new container at target: written whole beside it, then
    // renamed into place, so target holds either what it held before or the finished container
    // (never a plain file, whatever cuts the work short). The plain file is left as it was;
    // plainPath may be target itself. Same codes as above.
    static int convertFileIntoPath(const std::string& plainPath, const std::string& target, std::string_view key,
                                   std::uint32_t fileType);
    static int convertFullFileWithPath(const std::string& path, std::string_view key, std::uint32_t fileType,
                                       std::uint64_t fileSize);
    static int convertPartFileWithPath(const std::string& path, std::string_view key, std::uint32_t fileType,
                                       std::uint32_t blocklength, std::uint64_t fileSize);
    // Writes data to the path as a container (atomically), with a 1024-byte block or the one given.
    static int convertAudioData(const fnd::Data& data, const std::string& path, std::string_view key,
                                std::uint32_t fileType);
    static int convertAudioData(const fnd::Data& data, const std::string& path, std::string_view key,
                                std::uint32_t fileType, std::uint32_t blocklength);
    // A JPEG with an APP0 or APP1 segment first: FF D8 at bytes 0-1, FF E0 or FF E1 at bytes 2-3.
    static bool isAudioSbfWithData(const fnd::Data& data);
    // Type 1 container whose head reaches past the first FF DA pair (at least 1024 bytes).
    static int convertAudioSfbData(const fnd::Data& data, const std::string& path, std::string_view key);
    static int convertAudioSfbWithPath(const std::string& path, std::string_view key);
    // The in-place worker: handle opened for update on the file at path.
    static int convertFileWithFileHandle(fnd::FileHandle& handle, const std::string& path, std::string_view key,
                                         std::uint32_t fileType, std::uint32_t blocklength);

    // The enciphered header for a plain file of size bytes whose first dataLength bytes are
    // enciphered into blockLength bytes; nothing when the key is empty.
    static std::optional<fnd::Data> getFileHeaderWithPath(const std::string& path, std::string_view key,
                                                          std::uint64_t size, std::uint32_t dataLength,
                                                          std::uint32_t blockLength, std::uint32_t fileType);
    // The first 44 + H bytes of a container: prefix, H big-endian, enciphered header.
    static std::optional<fnd::Data> getFullFileHeaderWithPath(const std::string& path, std::string_view key,
                                                              std::uint64_t size, std::uint32_t dataLength,
                                                              std::uint32_t blockLength, std::uint32_t fileType);
    static fnd::Data getEndFileData();

    // Reads and deciphers the header of an open container; nothing unless two items were found.
    static std::optional<HeaderInfo> parserFileHeaderWithFileHandle(fnd::FileHandle& handle, std::string_view key,
                                                                    std::uint8_t endianMode);
    // [tag, length] of the item at start; bytes past the header's end read as zero.
    static std::optional<std::pair<std::uint32_t, std::uint64_t>> parserTLVItemHeaderWithTLV(
        const fnd::Data& tlv, std::uint64_t start, std::uint8_t endianMode);
    // tag and value of the item at start; nothing when either is zero or the value runs past the end.
    static std::optional<std::pair<std::uint32_t, fnd::Data>> parserTLVItemWithTLV(const fnd::Data& tlv,
                                                                                   std::uint64_t start,
                                                                                   std::uint8_t endianMode);

    // The length bytes at position deciphered; nothing when the slice does not decipher.
    static std::optional<fnd::Data> convertDataWithFileHandle(fnd::FileHandle& handle, std::uint64_t position,
                                                              std::uint32_t length, std::string_view key);
    // The container at path is whole under the key: its header deciphers and points at an
    // enciphered head that deciphers with its whole pad, followed by the end mark and nothing
    // more. A file cut short, grown or garbled there, or of another key, is not.
    static bool isWholeContainer(const std::string& path, std::string_view key);
    // The plain file of the container at path when it is whole under the key; otherwise nothing,
    // with kCannotOpen when the container could not be opened for reading and kReadFailed when a
    // read of it failed (so nothing is known of it), and kFailed when it is not whole.
    static std::unique_ptr<PlainReader> openPlain(const std::string& path, std::string_view key, int* error);
    // Writes the plain file to outFile (atomically); the container is left unchanged.
    static int audioConvertorWithPath(const std::string& path, const std::string& outFile, std::string_view key,
                                      std::uint32_t fileType);
    // The plain file in memory; the code is 0, or 32 with nothing.
    static std::optional<fnd::Data> audioConvertorWithPath(const std::string& path, std::string_view key,
                                                           std::uint32_t fileType, int* error);
};
