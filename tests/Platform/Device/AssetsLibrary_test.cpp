// The photo library: groups in order with their filters, counts and posters; what an asset is by
// its content; reading an asset's bytes (and failing to); the state under the sandbox, the copies
// named by number, the simulator's earlier media folder, and an index that does not hold together.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>

#include "Device/AssetsLibrary.h"
#include "Foundation/FileManager.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"
#include "support/Fixtures.h"
#include "support/KillAt.h"

namespace fs = std::filesystem;

namespace {

struct Enumerated {
    std::vector<std::shared_ptr<dev::AssetsGroup>> groups;
    bool ended = false;
    std::optional<int> error;
};

Enumerated enumerate(unsigned types = dev::AssetsGroupAll) {
    Enumerated e;
    dev::AssetsLibrary().enumerateGroupsWithTypes(
        types,
        [&e](std::shared_ptr<dev::AssetsGroup> g) {
            if (g)
                e.groups.push_back(std::move(g));
            else
                e.ended = true;
        },
        [&e](const dev::AssetsError& error) { e.error = error.code; });
    EXPECT_FALSE(e.ended || e.error) << "answers come on the main run loop, not at once";
    fnd::RunLoop::main().runUntilIdle();
    return e;
}

std::string photo() { return fixturePath("vault/jfif-small.jpg"); }
std::string png() { return fixturePath("ui/quadrants_8x8.png"); }
std::string video() { return fixturePath("media/clip-2s.mp4"); }

std::string fileWith(const std::string& name, const std::string& text) {
    const std::string path = fnd::Sandbox::tmp() + "/" + name;
    fnd::FileManager::writeFile(path, text);
    return path;
}

TEST(AssetsLibrary, SavedPhotosComeFirstThenAlbumsInTheOrderMadeEachUnderItsFilter) {
    ASSERT_TRUE(dev::AssetsLibrary::addToAlbum("A", {photo(), photo(), png()}));
    ASSERT_TRUE(dev::AssetsLibrary::addToAlbum("B", {video(), fixturePath("media/clip-1.5s.avi")}));
    ASSERT_TRUE(dev::AssetsLibrary::addToAlbum("C", {}));
    ASSERT_TRUE(dev::AssetsLibrary::addToSavedPhotos(photo()));
    ASSERT_TRUE(dev::AssetsLibrary::addToAlbum("A", {video()}));  // the album exists: added to it

    Enumerated all = enumerate();
    ASSERT_TRUE(all.ended);
    ASSERT_EQ(all.groups.size(), 4u);
    const struct {
        const char* name;
        dev::AssetsGroupType type;
        int assets, photos, videos;
    } expected[] = {
        {"Saved Photos", dev::AssetsGroupSavedPhotos, 1, 1, 0},
        {"A", dev::AssetsGroupAlbum, 4, 3, 1},
        {"B", dev::AssetsGroupAlbum, 2, 0, 2},
        {"C", dev::AssetsGroupAlbum, 0, 0, 0},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].name);
        auto& g = *all.groups[i];
        EXPECT_EQ(g.name(), expected[i].name);
        EXPECT_EQ(g.type(), expected[i].type);
        EXPECT_EQ(g.numberOfAssets(), expected[i].assets);
        g.setAssetsFilter(dev::AssetsFilter::AllPhotos);
        EXPECT_EQ(g.numberOfAssets(), expected[i].photos);
        g.setAssetsFilter(dev::AssetsFilter::AllVideos);
        EXPECT_EQ(g.numberOfAssets(), expected[i].videos);
        EXPECT_EQ(g.posterImage() != nullptr, expected[i].videos > 0);
    }
    Enumerated albums = enumerate(dev::AssetsGroupAlbum);
    ASSERT_EQ(albums.groups.size(), 3u);
    EXPECT_EQ(albums.groups[0]->name(), "A");
}

// A walk hands out what assets() holds, in its order and under each filter, across the batches it
// is made in; its block may use the library (no lock is held), and `stop` ends it there.
TEST(AssetsLibrary, AWalkOverAGroupGivesItsAssetsInOrderAndStopsWhenAsked) {
    std::vector<std::string> files(270, photo());  // more than one batch
    for (std::size_t i = 0; i < files.size(); i += 50) files[i] = video();
    ASSERT_TRUE(dev::AssetsLibrary::addToAlbum("A", files));
    Enumerated all = enumerate(dev::AssetsGroupAlbum);
    ASSERT_EQ(all.groups.size(), 1u);
    dev::AssetsGroup& g = *all.groups[0];
    for (auto filter : {dev::AssetsFilter::AllAssets, dev::AssetsFilter::AllPhotos, dev::AssetsFilter::AllVideos}) {
        g.setAssetsFilter(filter);
        std::vector<std::uint64_t> listed, walked;
        for (const auto& a : g.assets()) listed.push_back(a->identifier());
        std::size_t expectedIndex = 0;
        g.enumerateAssetsUsingBlock([&](const std::shared_ptr<dev::Asset>& a, std::size_t index, bool&) {
            EXPECT_EQ(index, expectedIndex++);
            if (index == 0) { EXPECT_EQ(g.numberOfAssets(), int(listed.size())); }  // the library answers inside the block
            walked.push_back(a->identifier());
        });
        EXPECT_EQ(walked, listed);
    }
    g.setAssetsFilter(dev::AssetsFilter::AllAssets);
    std::size_t seen = 0;
    g.enumerateAssetsUsingBlock([&](const std::shared_ptr<dev::Asset>&, std::size_t index, bool& stop) {
        ++seen;
        stop = index == 260;
    });
    EXPECT_EQ(seen, 261u);
}

TEST(AssetsLibrary, DeniedPhotosFailTheEnumerationWithTheDeniedCode) {
    dev::AssetsLibrary::addToSavedPhotos(photo());
    dev::AssetsLibrary::setAuthorizationStatus(dev::AuthorizationStatus::Denied);
    Enumerated e = enumerate();
    EXPECT_EQ(e.error, dev::kAssetsLibraryAccessUserDeniedError);
    EXPECT_TRUE(e.groups.empty());
    EXPECT_FALSE(e.ended);
    dev::AssetsLibrary::setAuthorizationStatus(dev::AuthorizationStatus::Authorized);
    EXPECT_EQ(enumerate().groups.size(), 1u);
}

TEST(AssetsLibrary, WhatAnAssetIsComesFromItsContent) {
    const struct {
        std::string file;
        dev::AssetType type;
        bool thumbnail;
        const char* urlEnd;
    } cases[] = {
        {photo(), dev::AssetType::Photo, true, "asset.jpg?id=2&ext=jpg"},
        {png(), dev::AssetType::Photo, true, "asset.png?id=3&ext=png"},
        {video(), dev::AssetType::Video, true, "asset.mp4?id=4&ext=mp4"},
        {fileWith("notes.jpg", "not a picture at all"), dev::AssetType::Photo, false, "asset.jpg?id=5&ext=jpg"},
        // No extension: one by the content.
        {fileWith("movie", *fnd::FileManager::readText(video())), dev::AssetType::Video, true, "asset.MOV?id=6&ext=MOV"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(dev::AssetsLibrary::addToSavedPhotos(c.file));
    }
    auto group = enumerate().groups.at(0);  // number 1
    auto assets = group->assets();
    ASSERT_EQ(assets.size(), 5u);
    for (std::size_t i = 0; i < assets.size(); ++i) {
        SCOPED_TRACE(cases[i].file);
        EXPECT_EQ(assets[i]->type(), cases[i].type);
        auto thumb = assets[i]->thumbnail();
        EXPECT_EQ(thumb != nullptr, cases[i].thumbnail);
        if (thumb) {
            EXPECT_LE(thumb->width, dev::kAssetThumbnailPixels);
            EXPECT_EQ(thumb->width, thumb->height);
        }
        EXPECT_EQ(assets[i]->url(), std::string("assets-library://asset/") + cases[i].urlEnd);
        EXPECT_EQ(assets[i]->defaultRepresentation().size(), fnd::FileManager::fileSize(cases[i].file));
    }
    EXPECT_TRUE(std::isnan(assets[0]->duration()));
    EXPECT_NEAR(assets[2]->duration(), 2.0, 0.001);
    EXPECT_EQ(assets[0]->title(), "jfif-small.jpg");

    // An odd extension is escaped for the address, never cut or trusted.
    ASSERT_TRUE(dev::AssetsLibrary::addToSavedPhotos(fileWith("clip.m%v ;x", "y")));
    EXPECT_EQ(enumerate().groups.at(0)->assets().back()->url(), "assets-library://asset/asset.m%25v%20%3Bx?id=7&ext=m%25v%20%3Bx");
}

TEST(AssetsLibrary, BytesAreReadAtAnOffsetAndReadsFailWhereATestSaysSo) {
    auto url = dev::AssetsLibrary::addToSavedPhotos(video());
    ASSERT_TRUE(url);
    const fnd::Data whole = *fnd::FileManager::readFile(video());
    auto rep = enumerate().groups.at(0)->assets().at(0)->defaultRepresentation();
    std::vector<std::uint8_t> buffer(4096);
    dev::AssetsError error;
    EXPECT_EQ(rep.getBytes(buffer.data(), 100, 50, &error), 50u);
    EXPECT_EQ(error.code, 0);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 50, whole.begin() + 100));
    EXPECT_EQ(rep.getBytes(buffer.data(), whole.size() - 10, 4096, &error), 10u);
    EXPECT_EQ(rep.getBytes(buffer.data(), whole.size(), 4096, &error), 0u);
    EXPECT_EQ(error.code, 0);  // the end, not a failure

    dev::AssetsLibrary::failReadsFrom(*url, 1000);
    EXPECT_EQ(rep.getBytes(buffer.data(), 0, 1000, &error), 1000u);
    EXPECT_EQ(rep.getBytes(buffer.data(), 900, 200, &error), 0u);
    EXPECT_EQ(error.code, dev::kAssetsLibraryDataUnavailableError);
    dev::AssetsLibrary::failReadsFrom(*url, std::nullopt);
    EXPECT_EQ(rep.getBytes(buffer.data(), 900, 200, &error), 200u);

    std::shared_ptr<dev::Asset> found;
    bool answered = false;
    dev::AssetsLibrary().assetForURL(*url, [&](std::shared_ptr<dev::Asset> a) { found = a, answered = true; }, nullptr);
    fnd::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(answered && found);
    EXPECT_EQ(found->url(), *url);
    dev::AssetsLibrary().assetForURL("assets-library://asset/asset.JPG?id=99&ext=JPG", [&](std::shared_ptr<dev::Asset> a) { found = a; }, nullptr);
    fnd::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(found);
}

TEST(AssetsLibrary, TheLibraryStaysUnderTheSandboxInCopiesNamedByNumber) {
    const std::string root = fnd::Sandbox::root();
    ASSERT_TRUE(dev::AssetsLibrary::addToAlbum("Trip", {png()}));
    // What an earlier simulator left: plain files in Device/Media.
    fnd::FileManager::createDirectory(root + "/Device/Media");
    fs::copy_file(video(), root + "/Device/Media/b-clip.mp4");
    fs::copy_file(photo(), root + "/Device/Media/a-photo.jpg");
    fnd::Sandbox::setRoot(root);  // the next launch reads what is on the disk

    auto groups = enumerate().groups;
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[1]->name(), "Trip");
    auto saved = groups[0]->assets();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0]->title(), "a-photo.jpg");
    EXPECT_EQ(saved[1]->type(), dev::AssetType::Video);
    EXPECT_FALSE(fs::exists(root + "/Device/Media"));
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dev::AssetsLibrary::folderPath())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"2", "4", "5", "Library.plist"}));
}

TEST(AssetsLibrary, AnIndexThatDoesNotHoldTogetherKeepsWhatItCan) {
    const std::string folder = dev::AssetsLibrary::folderPath();
    fnd::FileManager::createDirectory(folder);
    fs::copy_file(photo(), folder + "/7");
    fs::copy_file(photo(), folder + "/9");  // copied, and cut off before the index named it
    fnd::FileManager::writeFile(folder + "/Library.plist", std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>assets</key><array>
 <dict><key>id</key><integer>7</integer><key>kind</key><string>photo</string><key>title</key><string>../../etc/passwd</string></dict>
 <dict><key>id</key><integer>8</integer><key>kind</key><string>photo</string></dict>
 <dict><key>id</key><string>x</string><key>kind</key><string>video</string></dict>
 <dict><key>id</key><integer>7</integer><key>kind</key><string>video</string></dict>
</array>
<key>groups</key><array>
 <dict><key>id</key><integer>2</integer><key>type</key><string>album</string><key>name</key><string>Kept</string>
   <key>assets</key><array><integer>7</integer><integer>8</integer><integer>-1</integer></array></dict>
 <dict><key>id</key><integer>3</integer><key>type</key><string>folder</string><key>name</key><string>Odd</string></dict>
 <dict><key>id</key><integer>4</integer><key>type</key><string>album</string></dict>
</array></dict></plist>)"));
    fnd::Sandbox::setRoot(fnd::Sandbox::root());
    auto groups = enumerate().groups;
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->name(), "Kept");
    auto assets = groups[0]->assets();
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(assets[0]->type(), dev::AssetType::Photo);
    EXPECT_EQ(assets[0]->defaultRepresentation().size(), fnd::FileManager::fileSize(photo()));
    EXPECT_FALSE(fs::exists(folder + "/9"));
    // A new asset takes a number after every one in use.
    auto url = dev::AssetsLibrary::addToSavedPhotos(png());
    ASSERT_TRUE(url);
    EXPECT_EQ(url->find("id=7&"), std::string::npos);
    EXPECT_EQ(fnd::FileManager::fileSize(folder + "/7"), fnd::FileManager::fileSize(photo()));

    fnd::FileManager::writeFile(folder + "/Library.plist", std::string("\x01\x02 garbage"));
    fnd::Sandbox::setRoot(fnd::Sandbox::root());
    EXPECT_EQ(dev::AssetsLibrary::numberOfAssetsInGroup(dev::kSavedPhotosGroupName), 2);
    EXPECT_TRUE(fs::exists(folder + "/7")) << "an index that cannot be read decides nothing";
}

// Copies of a photo, a picture and a video, the first in an album; the index's bytes.
std::string threeAssets() {
    EXPECT_TRUE(dev::AssetsLibrary::addToAlbum("Trip", {photo()}));
    EXPECT_TRUE(dev::AssetsLibrary::addToSavedPhotos(png()));
    EXPECT_TRUE(dev::AssetsLibrary::addToSavedPhotos(video()));
    return fnd::FileManager::readText(dev::AssetsLibrary::folderPath() + "/Library.plist").value_or("");
}

// Every copy in the folder by number, with its size.
std::map<std::string, std::uint64_t> copies() {
    std::map<std::string, std::uint64_t> out;
    for (const std::string& name : fnd::FileManager::contentsOfDirectory(dev::AssetsLibrary::folderPath()))
        if (name.find_first_not_of("0123456789") == std::string::npos)
            out[name] = fnd::FileManager::fileSize(dev::AssetsLibrary::folderPath() + "/" + name);
    return out;
}

// An index that reads as no library says nothing of the copies: it is kept under a numbered name
// and every copy joins the saved photos, each of its kind, so that what is added next takes a
// number of its own and the next launch drops none of them as unindexed.
TEST(AssetsLibrary, ADamagedIndexIsKeptAsideAndEveryCopyJoinsTheSavedPhotos) {
    const struct {
        const char* what;
        std::function<std::string(const std::string& index)> damage;
    } rows[] = {
        {"cut short", [](const std::string& index) { return index.substr(0, index.size() / 2); }},
        {"random bytes", [](const std::string&) { return std::string("\xC3\x28\x00\xFF garbage \x01", 14); }},
        {"a list in place of the library",
         [](const std::string&) { return std::string(R"(<?xml version="1.0"?><plist version="1.0"><array/></plist>)"); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        fnd::Sandbox::setRoot(fnd::Sandbox::makeTemporaryRoot("photos"));
        const std::string folder = dev::AssetsLibrary::folderPath();
        const std::string damaged = row.damage(threeAssets());
        const auto before = copies();
        ASSERT_EQ(before.size(), 3u);
        ASSERT_TRUE(fnd::FileManager::writeFile(folder + "/Library.plist", damaged));
        fnd::Sandbox::setRoot(fnd::Sandbox::root());

        auto groups = enumerate().groups;
        EXPECT_EQ(fnd::FileManager::readText(folder + "/Library1.plist"), damaged);
        ASSERT_EQ(groups.size(), 1u);
        const auto saved = groups[0]->assets();
        ASSERT_EQ(saved.size(), 3u);
        EXPECT_EQ(saved[0]->type(), dev::AssetType::Photo);
        EXPECT_EQ(saved[1]->type(), dev::AssetType::Photo);
        EXPECT_TRUE(saved[1]->thumbnail());
        EXPECT_EQ(saved[2]->type(), dev::AssetType::Video);
        EXPECT_EQ(saved[2]->defaultRepresentation().size(), fnd::FileManager::fileSize(video()));

        ASSERT_TRUE(dev::AssetsLibrary::addToSavedPhotos(fileWith("note.txt", "four")));
        fnd::Sandbox::setRoot(fnd::Sandbox::root());
        EXPECT_EQ(dev::AssetsLibrary::numberOfAssetsInGroup(dev::kSavedPhotosGroupName), 4);
        auto after = copies();
        EXPECT_EQ(after.size(), 4u);
        for (const auto& [name, size] : before) EXPECT_EQ(after[name], size) << name;
    }
}

// The library is read (and its damaged index kept aside) killed before each of its file
// operations: whatever is left, the next launch finds every copy, and the damaged index is kept.
TEST(AssetsLibrary, AKillWhileADamagedIndexIsKeptAsideLosesNoPhoto) {
    const std::string base = fnd::Sandbox::makeTemporaryRoot("photos-base");
    fnd::Sandbox::setRoot(base);
    threeAssets();
    const auto before = copies();
    const std::string damaged = "<?xml version=\"1.0\"?><plist><dict><key>assets</key>";
    ASSERT_TRUE(fnd::FileManager::writeFile(dev::AssetsLibrary::folderPath() + "/Library.plist", damaged));
    const int operations = kill_test::killAtEveryFileOperation(
        base, [] {}, [] { dev::AssetsLibrary::numberOfAssetsInGroup(dev::kSavedPhotosGroupName); },
        [&](int) {
            fnd::Sandbox::setRoot(fnd::Sandbox::root());
            EXPECT_EQ(dev::AssetsLibrary::numberOfAssetsInGroup(dev::kSavedPhotosGroupName), 3);
            EXPECT_EQ(copies(), before);
            EXPECT_EQ(fnd::FileManager::readText(dev::AssetsLibrary::folderPath() + "/Library1.plist"), damaged);
        });
    EXPECT_GT(operations, 0);
    fs::remove_all(base);
}

// An album made in a library that holds nothing yet is its first thing kept.
TEST(AssetsLibrary, AnEmptyAlbumIsKeptInANewLibrary) {
    ASSERT_FALSE(fnd::FileManager::fileExists(dev::AssetsLibrary::folderPath()));
    std::string why;
    EXPECT_TRUE(dev::AssetsLibrary::addToAlbum("Trip", {}, &why)) << why;
    fnd::Sandbox::setRoot(fnd::Sandbox::root());
    EXPECT_EQ(dev::AssetsLibrary::numberOfAssetsInGroup("Trip"), 0);
}

}  // namespace
