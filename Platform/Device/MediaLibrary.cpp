/*
 * Keeps one song count per sandbox and makes the songs up from it on demand, so a query stores
 * nothing and its results follow the count at the moment of the call.
 */
#include "Device/MediaLibrary.h"

#include <atomic>

#include "Foundation/Sandbox.h"

namespace dev {
namespace {

struct Songs {
    std::atomic<std::size_t> count{0};
};

fnd::PerSandbox<Songs>& songs() {
    static fnd::PerSandbox<Songs> s;
    return s;
}

Songs& current() {
    return songs().get([] { return std::make_shared<Songs>(); });
}

}  // namespace

void MediaLibrary::setSongCount(std::size_t count) { current().count = count; }
std::size_t MediaLibrary::songCount() { return current().count; }

MediaQuery MediaQuery::songsQuery() { return MediaQuery(); }

std::vector<MediaItem> MediaQuery::items() const {
    // Read once, so that the reserve and the loop agree even when another thread changes the count
    // meanwhile.
    const std::size_t n = MediaLibrary::songCount();
    std::vector<MediaItem> out;
    out.reserve(n);
    // Ids start at 1, matching the number in the title; a count of 0 gives an empty list.
    for (std::size_t i = 1; i <= n; ++i) out.push_back({std::uint64_t(i), "Song " + std::to_string(i)});
    return out;
}

std::vector<MediaItemCollection> MediaQuery::collections() const {
    std::vector<MediaItemCollection> out;
    std::vector<MediaItem> all = items();
    out.reserve(all.size());
    for (MediaItem& item : all) out.emplace_back(std::vector<MediaItem>{std::move(item)});
    return out;
}

}  // namespace dev
