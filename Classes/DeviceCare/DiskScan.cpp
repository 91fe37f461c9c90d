/*
 * Measures how much space media takes and passes the result between screens through a property
 * list file. A scan first writes a provisional record with the music estimate, then lists the
 * photo groups, sums their assets on a background queue and writes the final record from there.
 * Readers go through the final-sizes check, which turns away a record that is still provisional or
 * malformed. The running sums sit in a shared object, so the enumeration can go on adding to them
 * after the starting call has returned.
 */
#include "DeviceCare/DiskScan.h"

#include "Device/AssetsLibrary.h"
#include "Device/MediaLibrary.h"
#include "DeviceCare/DeviceCareFiles.h"

std::string DiskScan::filePath() { return devicecare::diskScanFolder() + "/DiskScan.plsit"; }

std::uint64_t DiskScan::musicEstimate() {
    // The count is widened to 64 bits before multiplying: 1,024 songs already come to 4 GiB, which
    // does not fit in 32 bits.
    return std::uint64_t(dev::MediaQuery::songsQuery().collections().size()) * kBytesPerSong;
}

void DiskScan::enumerateMedia(std::shared_ptr<Sums> sums, std::function<void(std::size_t)> afterAsset,
                              std::function<void()> done, Cancel cancel, fnd::DispatchQueueRef sumOn) {
    // The library lives until the enumeration has ended: the blocks hold it. The groups come on the
    // main run loop; their assets are summed once the last has come, there or on `sumOn`.
    auto library = std::make_shared<dev::AssetsLibrary>();
    auto groups = std::make_shared<std::vector<std::shared_ptr<dev::AssetsGroup>>>();
    library->enumerateGroupsWithTypes(
        dev::AssetsGroupAll,
        [library, groups, sums, afterAsset, done, cancel, sumOn](std::shared_ptr<dev::AssetsGroup> group) {
            // A null group marks the end of the list; until it comes, groups are only collected.
            if (group) {
                groups->push_back(std::move(group));
                return;
            }
            // Everything is captured by value, because with a queue given this runs after the
            // enclosing block has returned.
            auto sum = [groups, sums, afterAsset, done, cancel] {
                bool cancelled = false;
                for (const auto& g : *groups) {
                    g->enumerateAssetsUsingBlock([&](const std::shared_ptr<dev::Asset>& asset, std::size_t index, bool& stop) {
                        // Setting stop ends only the current group's enumeration; the outer flag
                        // carries the cancellation to the loop over the groups.
                        if ((cancelled = cancel && *cancel)) {
                            stop = true;
                            return;
                        }
                        const std::uint64_t size = asset->defaultRepresentation().size();
                        // Any type other than Photo is added to the video sum.
                        if (asset->type() == dev::AssetType::Photo) sums->photo += size;
                        else sums->video += size;
                        if (afterAsset) afterAsset(index);
                    });
                    if (cancelled) return;
                }
                // Catches a cancel set after the last asset, or when there were no assets to check
                // it between, so that a cancelled run never reports done.
                if (cancel && *cancel) return;
                if (done) done();
            };
            if (sumOn) sumOn->async(std::move(sum));
            else sum();
        },
        [library](const dev::AssetsError&) {});
}

void DiskScan::scan() {
    // Music is assigned but photo and video are added to, so each scan needs a fresh object to
    // start from zero.
    sums_->music = musicEstimate();
    // Written before the enumeration starts, so that its final write, on the main thread, comes last.
    save(sums_->music, sums_->photo, sums_->video, false);
    // Requires that a shared_ptr already owns the object; otherwise this throws. The completion
    // block below holds the pointer until the final record is written.
    auto self = shared_from_this();
    // Summing a large library's assets would hold up the main run loop: only the group list is
    // taken there.
    enumerateMedia(
        sums_, nullptr, [self] { save(self->sums_->music, self->sums_->photo, self->sums_->video, true); }, nullptr,
        fnd::DispatchQueue::global(fnd::DispatchQueue::Priority::Background));
}

std::optional<fnd::Dictionary> DiskScan::sizeInfo() {
    auto read = devicecare::readPlist(filePath());
    if (!read.value || !read.value->isDictionary()) return std::nullopt;
    return read.value->asDictionary();
}

std::optional<DiskScan::Sums> DiskScan::finalSizes() {
    auto info = sizeInfo();
    if (!info) return std::nullopt;
    const fnd::Value d(*info);
    if (!d["ScanState"].isInteger() || d["ScanState"].asInt(0) != 1) return std::nullopt;
    // A missing key is no integer and fails here too. Negative values have to be refused before
    // the casts below, which would turn -1 into an enormous size.
    for (const char* key : {"MusicSize", "PhotoSize", "VideoSize"})
        if (!d[key].isInteger() || d[key].asInt(-1) < 0) return std::nullopt;
    return Sums{std::uint64_t(d["MusicSize"].asInt(0)), std::uint64_t(d["PhotoSize"].asInt(0)),
                std::uint64_t(d["VideoSize"].asInt(0))};
}

bool DiskScan::save(std::uint64_t music, std::uint64_t photo, std::uint64_t video, bool complete) {
    fnd::Dictionary d;
    d["MusicSize"] = music;
    d["PhotoSize"] = photo;
    d["VideoSize"] = video;
    d["ScanState"] = complete ? 1 : 0;
    return devicecare::writePlist(filePath(), fnd::Value(std::move(d)));
}
