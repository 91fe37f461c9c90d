#pragma once
// Videos as the device reads them, over FFmpeg's demuxers and decoders: whether bytes are a video
// this device plays, how long it runs, its picture size and its first frame (the thumbnail the
// photo library shows for it).
//
// Only the bytes given are read: the container formats a phone's library holds are allowed
// (QuickTime/MP4, AVI, Matroska, MPEG program and transport streams, FLV, ASF), and a file that
// names another file or address (a playlist, a reference movie) opens nothing besides. Pictures
// larger than the device's picture limit are refused before they are decoded.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Device/Picture.h"

namespace dev {

class VideoReader {
public:
    // Reads up to `length` bytes at `offset` into `out`: the count read, 0 at the end, -1 on a
    // read error.
    using ReadFunction = std::function<long(std::uint64_t offset, void* out, std::size_t length)>;

    // Null when the bytes are no video: no container format above, no video stream, or one whose
    // picture no decoder here reads or is too large.
    static std::unique_ptr<VideoReader> open(const std::string& path);
    static std::unique_ptr<VideoReader> open(ReadFunction read, std::uint64_t size);
    ~VideoReader();
    VideoReader(const VideoReader&) = delete;
    VideoReader& operator=(const VideoReader&) = delete;

    // Seconds the container says the video runs (its longest stream); NaN when it says nothing.
    double duration() const;
    // The picture as shown, a turn of 90 or 270 degrees the file asks for applied.
    int width() const;
    int height() const;
    // The first frame the video stream decodes to, turned as shown and shrunk to fit a square of
    // `maxSide` pixels (0: full size); none when no frame decodes.
    std::optional<Bitmap> firstFrame(int maxSide = 0);
    // The frame on show `seconds` into the video (a player's picture), turned and shrunk the same
    // way; a time past the end gives the last frame. Each call decodes from the key frame before
    // the time.
    std::optional<Bitmap> frameAt(double seconds, int maxSide = 0);

    struct Impl;

private:
    explicit VideoReader(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d_;
};

}  // namespace dev
