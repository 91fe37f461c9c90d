// The music library: the songs query holds one collection a song, and the library belongs to the
// sandbox, so a new one starts empty.
#include <gtest/gtest.h>

#include "Device/MediaLibrary.h"
#include "Foundation/Sandbox.h"

TEST(MediaLibrary, SongsQueryGroupsEverySongAndTheSandboxKeepsThem) {
    EXPECT_TRUE(dev::MediaQuery::songsQuery().collections().empty());
    dev::MediaLibrary::setSongCount(3);
    const auto songs = dev::MediaQuery::songsQuery().collections();
    ASSERT_EQ(songs.size(), 3u);
    for (const auto& song : songs) EXPECT_EQ(song.count(), 1u);
    EXPECT_EQ(songs[2].items()[0].title, "Song 3");

    fnd::Sandbox::setRoot(fnd::Sandbox::makeTemporaryRoot("halvern-music"));
    EXPECT_EQ(dev::MediaLibrary::songCount(), 0u);
}
