#pragma once
// The device's music library, simulated: the songs the phone holds, which the app sees through
// a songs query. The simulator and tests set how many songs the device has; the library belongs
// to the sandbox in use and starts empty with it.
//
//     auto songs = dev::MediaQuery::songsQuery().collections();  // one collection a song
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dev {

struct MediaItem {
    std::uint64_t persistentID = 0;
    std::string title;
};

// Items grouped under one value of the query's grouping (for songs, one song).
class MediaItemCollection {
public:
    explicit MediaItemCollection(std::vector<MediaItem> items) : items_(std::move(items)) {}
    const std::vector<MediaItem>& items() const { return items_; }
    std::size_t count() const { return items_.size(); }

private:
    std::vector<MediaItem> items_;
};

class MediaQuery {
public:
    // Every song, grouped by title.
    static MediaQuery songsQuery();
    std::vector<MediaItem> items() const;
    std::vector<MediaItemCollection> collections() const;

private:
    MediaQuery() = default;
};

class MediaLibrary {
public:
    // ---- The device's side: the simulator and tests ----
    // The device holds this many songs from now on ("Song 1", "Song 2", ...).
    static void setSongCount(std::size_t count);
    static std::size_t songCount();
};

}  // namespace dev
