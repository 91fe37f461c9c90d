#pragma once
// The media size scan: music estimated from the song count (4 MiB a song), photos and videos
// summed over every asset of every group of the photo library, kept in Library/DiskScan/
// DiskScan.plsit ("MusicSize", "PhotoSize", "VideoSize" as 64-bit integers, "ScanState" 1 once
// the three sums are final). The home panel runs a scan each time its view loads, so the disk
// scan screen can draw its proportion bar from the file.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Foundation/DispatchQueue.h"
#include "Foundation/Value.h"

class DiskScan : public std::enable_shared_from_this<DiskScan> {
public:
    static constexpr std::uint64_t kBytesPerSong = 4194304;

    struct Sums {
        std::uint64_t music = 0, photo = 0, video = 0;
    };
    using Cancel = std::shared_ptr<std::atomic<bool>>;

    // Songs x 4 MiB.
    static std::uint64_t musicEstimate();
    // Enumerates every asset of every group of the photo library, adding each photo's and video's
    // size to `sums`; after each asset (of any kind) `afterAsset` with its index in its group, and at
    // the end `done`. A library the app may not read calls neither, and so does a set `cancel`
    // (checked between assets). The groups are listed on the main run loop; the assets are summed
    // there too, or, with `sumOn`, on that queue (then `sums` is the summing job's alone until `done`).
    static void enumerateMedia(std::shared_ptr<Sums> sums, std::function<void(std::size_t index)> afterAsset,
                               std::function<void()> done, Cancel cancel = nullptr, fnd::DispatchQueueRef sumOn = nullptr);

    // Measures on the caller's thread and returns while the photo library is enumerated (its group
    // list on the main run loop, its assets on a background queue); the file says at once that a
    // measurement is under way and gets the final sums at its end. Keep the
    // object (as shared) until then: it keeps itself alive meanwhile.
    void scan();
    std::uint64_t musicSize() const { return sums_->music; }
    std::uint64_t photoSize() const { return sums_->photo; }
    std::uint64_t videoSize() const { return sums_->video; }

    // The file's dictionary; none when it is missing or does not read.
    static std::optional<fnd::Dictionary> sizeInfo();
    // The final sums of the file: only when its "ScanState" is 1 and the three sizes are whole
    // numbers of bytes.
    static std::optional<Sums> finalSizes();
    // Writes the file whole; `complete` sets "ScanState" 1 (the sums are final), else 0.
    static bool save(std::uint64_t music, std::uint64_t photo, std::uint64_t video, bool complete = true);
    static std::string filePath();

private:
    std::shared_ptr<Sums> sums_ = std::make_shared<Sums>();
};
