// The video reader: durations as mediainfo reads the same files, first frames (turned as the file
// asks), and bytes that are no video.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Device/Picture.h"
#include "Device/VideoReader.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "support/Fixtures.h"
#include "support/Shell.h"

namespace {

std::uint32_t luma(const dev::Bitmap& b, int x, int y) {
    const std::uint32_t p = b.pixels[std::size_t(y) * std::size_t(b.width) + std::size_t(x)];
    return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
}

// The fixtures come from tools/media/make_video_fixtures.cpp.
TEST(VideoReader, DurationsAreMediainfosAndFramesHaveThePictureSize) {
    const struct {
        const char* file;
        int width, height;
    } cases[] = {
        {"clip-2s.mp4", 64, 48},
        {"clip-3s-turned.mov", 48, 64},  // shown turned a quarter
        {"clip-1.5s.avi", 48, 32},
        {"clip-2.5s.mkv", 48, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = fixturePath(std::string("media/") + c.file);
        auto video = dev::VideoReader::open(path);
        ASSERT_TRUE(video);
        const std::string peer = shell::output("mediainfo --Inform='General;%Duration%' '" + path + "'");
        ASSERT_FALSE(peer.empty()) << "mediainfo is a test dependency";
        EXPECT_EQ(std::lround(video->duration() * 1000), std::stol(peer));
        EXPECT_EQ(video->width(), c.width);
        EXPECT_EQ(video->height(), c.height);
        auto frame = video->firstFrame();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->width, c.width);
        EXPECT_EQ(frame->height, c.height);
        EXPECT_EQ(frame->pixels[0] >> 24, 0xFFu);  // opaque
        auto small = video->firstFrame(16);
        ASSERT_TRUE(small);
        EXPECT_EQ(std::max(small->width, small->height), 16);
    }
}

// The gradient brightens to the right in the stored picture; shown turned clockwise, it brightens
// downwards and the stored top-left corner is at the top right.
TEST(VideoReader, TheFirstFrameIsTurnedAsTheFileAsks) {
    auto plain = dev::VideoReader::open(fixturePath("media/clip-2s.mp4"))->firstFrame();
    auto turned = dev::VideoReader::open(fixturePath("media/clip-3s-turned.mov"))->firstFrame();
    ASSERT_TRUE(plain && turned);
    EXPECT_LT(luma(*plain, 2, 24), luma(*plain, 61, 24));
    EXPECT_LT(luma(*turned, 24, 2), luma(*turned, 24, 61));
    EXPECT_LT(luma(*turned, 45, 2), luma(*turned, 2, 61));
}

// Each fixture frame is brighter than the one before: the frame on show brightens with the time,
// 0 is the first frame and a time past the end the last.
TEST(VideoReader, TheFrameOnShowFollowsTheTime) {
    for (const char* file : {"clip-2s.mp4", "clip-2.5s.mkv"}) {
        SCOPED_TRACE(file);
        auto video = dev::VideoReader::open(fixturePath(std::string("media/") + file));
        ASSERT_TRUE(video);
        std::vector<std::uint32_t> brightness;
        for (double t : {0.0, 0.5, 1.0, video->duration() - 0.1}) {
            auto frame = video->frameAt(t);
            ASSERT_TRUE(frame) << t;
            brightness.push_back(luma(*frame, 1, 1));
        }
        EXPECT_TRUE(std::is_sorted(brightness.begin(), brightness.end(), std::less_equal<>())) << ::testing::PrintToString(brightness);
        EXPECT_LT(brightness.front(), brightness.back());
        EXPECT_EQ(video->frameAt(0)->pixels, video->firstFrame()->pixels);
        EXPECT_EQ(video->frameAt(100)->pixels, video->frameAt(video->duration() - 0.01)->pixels);
    }
}

// Pictures whose rows the scaler pads (the fuzz seeds of odd sizes, from the fixture generator):
// every row comes out whole and in its place, the gradient brightening to the right in each.
TEST(VideoReader, PicturesOfOddSizesComeOutRowByRow) {
    const struct {
        const char* file;
        int maxSide, width, height;
    } cases[] = {{"narrow-31x32.avi", 0, 31, 32}, {"tall-48x742.mkv", 32, 2, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto video = dev::VideoReader::open(fixturePath(std::string("../../fuzz/corpus/video/") + c.file));
        ASSERT_TRUE(video);
        auto frame = video->firstFrame(c.maxSide);
        ASSERT_TRUE(frame);
        ASSERT_EQ(frame->width, c.width);
        ASSERT_EQ(frame->height, c.height);
        ASSERT_EQ(frame->pixels.size(), std::size_t(c.width * c.height));
        for (std::uint32_t p : frame->pixels) ASSERT_EQ(p >> 24, 0xFFu);
        if (c.width > 8) {
            for (int y = 0; y < c.height; ++y) EXPECT_LT(luma(*frame, 0, y) + 30, luma(*frame, c.width - 1, y)) << "row " << y;
        }
    }
}

TEST(VideoReader, BytesThatAreNoVideoOpenNothing) {
    const std::string mp4 = fixturePath("media/clip-2s.mp4");
    const fnd::Data whole = *fnd::FileManager::readFile(mp4);
    const std::string folder = fnd::Sandbox::tmp();
    // A playlist naming a video on the disk: its format is not one this reader reads, and nothing
    // it names is opened.
    fnd::FileManager::writeFile(folder + "/list.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\n" + mp4 + "\n#EXT-X-ENDLIST\n");
    fnd::FileManager::writeFile(folder + "/photo.jpg", *fnd::FileManager::readFile(fixturePath("vault/jfif-small.jpg")));
    fnd::FileManager::writeFile(folder + "/empty", std::string());
    fnd::FileManager::writeFile(folder + "/text", std::string("just some words, not a movie\n"));
    for (const char* name : {"list.m3u8", "photo.jpg", "empty", "text", "missing"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(dev::VideoReader::open(folder + "/" + name));
    }
    // Cut short and garbled copies never crash: they open nothing, or open without a frame.
    for (std::size_t cut : {std::size_t(8), std::size_t(100), whole.size() / 2}) {
        fnd::Data part(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
        auto read = [&part](std::uint64_t offset, void* out, std::size_t length) -> long {
            if (offset >= part.size()) return 0;
            const std::size_t n = std::min<std::size_t>(length, part.size() - std::size_t(offset));
            std::memcpy(out, part.data() + offset, n);
            return long(n);
        };
        if (auto video = dev::VideoReader::open(read, part.size())) (void)video->firstFrame();
    }
    // A source that fails its reads is no video either.
    EXPECT_FALSE(dev::VideoReader::open([](std::uint64_t, void*, std::size_t) -> long { return -1; }, whole.size()));
}

TEST(Pictures, ThumbnailsAreTheMiddleSquareAndJPEGsDecodeAtAReducedScale) {
    // A 64 x 32 picture: left half black, right half white, as JPEG.
    std::vector<std::uint8_t> rgb(64 * 32 * 3);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            for (int c = 0; c < 3; ++c) rgb[std::size_t((y * 64 + x) * 3 + c)] = x < 32 ? 0 : 255;
    auto jpeg = dev::encodeJPEG(rgb.data(), 64, 32, 0.9);
    ASSERT_FALSE(jpeg.empty());
    auto full = dev::decodePicture(jpeg.data(), jpeg.size());
    ASSERT_TRUE(full);
    EXPECT_EQ(full->width, 64);
    auto reduced = dev::decodePicture(jpeg.data(), jpeg.size(), 8);
    ASSERT_TRUE(reduced);
    EXPECT_EQ(reduced->width, 16);  // 1/2 would be larger than needed; 1/4 keeps 8 rows
    EXPECT_EQ(reduced->height, 8);
    dev::Bitmap thumb = dev::squareThumbnail(*full, 16);
    ASSERT_EQ(thumb.width, 16);
    ASSERT_EQ(thumb.height, 16);
    // The middle 32 x 32 square: half black, half white.
    EXPECT_LT(thumb.pixels[4] & 0xFF, 40u);
    EXPECT_GT(thumb.pixels[12] & 0xFF, 215u);
    EXPECT_TRUE(dev::squareThumbnail(dev::Bitmap{}, 16).empty());
    const std::uint8_t notAPicture[] = {'G', 'I', 'F', '8', '9', 'a'};
    EXPECT_FALSE(dev::decodePicture(notAPicture, sizeof notAPicture));
}

// The generator makes the folder it is told to write into, however deep, and what it writes is
// what the fixtures are.
TEST(VideoReader, TheFixtureGeneratorMakesItsFolder) {
    const std::string folder = fnd::Sandbox::tmp() + "/made/by/the/tool";
    ASSERT_EQ(std::system((std::string(HALVERN_BINARY_DIR) + "/tools/video-fixturegen '" + folder + "'").c_str()), 0);
    for (const char* file : {"clip-2s.mp4", "clip-3s-turned.mov", "clip-1.5s.avi", "clip-2.5s.mkv"}) {
        SCOPED_TRACE(file);
        auto made = dev::VideoReader::open(folder + "/" + file);
        auto fixture = dev::VideoReader::open(fixturePath(std::string("media/") + file));
        ASSERT_TRUE(made && fixture);
        EXPECT_EQ(made->duration(), fixture->duration());
        EXPECT_EQ(made->width(), fixture->width());
    }
}

}  // namespace
