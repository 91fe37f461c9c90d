#pragma once
// gzip on files and in memory, over zlib.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GZipUtils {
public:
    using Bytes = std::vector<std::uint8_t>;  // the same type as fnd::Data

    // Writes the source file gzip-compressed (zlib's default level) to the target. True only when
    // every byte of the source went into a complete gzip file; false when the source cannot be
    // read or the target cannot be written. The target is replaced whole or not at all.
    static bool GZipCompressFile(const std::string& sourcePath, const std::string& targetPath);

    // What unpacking gives at most unless the caller names its own cap.
    static constexpr std::size_t kDefaultMaxUnpackedBytes = std::size_t(256) << 20;

    // Writes the decompressed content of a gzip file to the target (a file that is not gzip at all
    // is copied as it is, as zlib reads such files). False when the file cannot be opened, its
    // stream is damaged or cut short, it would decompress to more than maxBytes, or the target
    // cannot be written; the target is then left as it was.
    static bool GZipUnCompressFile(const std::string& gzipPath, const std::string& targetPath,
                                   std::size_t maxBytes = kDefaultMaxUnpackedBytes);

    // The decompressed bytes of a gzip or zlib stream (the header tells which); empty input comes
    // back as it is. No result when the stream is damaged or incomplete, or would decompress to
    // more than maxBytes.
    static std::optional<Bytes> GZipUnCompressData(const Bytes& data, std::size_t maxBytes = kDefaultMaxUnpackedBytes);

    // The bytes as one gzip member at zlib's default level.
    static Bytes GZipCompressData(const Bytes& data);
};
