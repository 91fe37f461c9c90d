#pragma once
// The device's photo library, simulated: groups of assets (the saved photos first, then the
// user's albums in the order they were made), each asset a photo or a video with its thumbnail,
// its duration and its default representation (its bytes, read at an offset).
//
// The library lives under the sandbox's Device/Photos: an index (Library.plist) and a copy of
// every asset's file named by its number, so that no name the device was given becomes a path.
// Files an earlier simulator put in Device/Media join the saved photos the first time the library
// is read. An index that is there but cannot be read now (the disk fails the read) leaves the
// library empty for the launch: nothing is added to it and the index is never written over. One
// that reads as no index (cut short, written over) is kept as "Library1.plist" (the first free
// number) and every copy in the folder joins the saved photos, so that no photo is lost. What
// an asset is comes from its content: a JPEG or PNG is a photo, bytes the video reader opens a
// video, anything else a photo that is no picture (it has no thumbnail and its bytes decode to
// nothing).
//
// Handles (AssetsLibrary, AssetsGroup, Asset) may be used from any thread; the library object
// answers group enumerations on the main run loop, as the phone does. While the app is denied the
// photos, enumerations fail with kAssetsLibraryAccessUserDeniedError.
//
//     dev::AssetsLibrary library;
//     library.enumerateGroupsWithTypes(dev::AssetsGroupAll,
//         [](std::shared_ptr<dev::AssetsGroup> group) { if (!group) { /* the end */ } },
//         [](const dev::AssetsError& e) { /* e.code == -3311: denied */ });
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Device/AddressBook.h"
#include "Device/Picture.h"

namespace dev {

inline constexpr int kAssetsLibraryDataUnavailableError = -3310;  // an asset's bytes cannot be read
inline constexpr int kAssetsLibraryAccessUserDeniedError = -3311;

struct AssetsError {
    int code = 0;
    std::string description;  // the system's own text, shown by the app as it comes
};

// The saved photos' English name: the device side (numberOfAssetsInGroup, the index) knows them by it.
inline constexpr const char* kSavedPhotosGroupName = "Saved Photos";

// Group kinds, combined as a mask for enumerations.
enum AssetsGroupType : unsigned {
    AssetsGroupAlbum = 1u << 1,
    AssetsGroupSavedPhotos = 1u << 4,
    AssetsGroupAll = 0xFFFFFFFFu,
};

enum class AssetType { Photo, Video };
enum class AssetsFilter { AllAssets, AllPhotos, AllVideos };

// Thumbnails are squares of this many pixels (75 points on the phone's double-density screen).
inline constexpr int kAssetThumbnailPixels = 150;

class AssetRepresentation {
public:
    std::uint64_t size() const { return size_; }
    const std::string& url() const { return url_; }
    // Copies up to `length` bytes from `offset` into `buffer`: the count copied, 0 at or past the
    // end. A read that fails answers 0 with the error set (kAssetsLibraryDataUnavailableError);
    // without an error pointer the failure looks like the end.
    std::size_t getBytes(std::uint8_t* buffer, std::uint64_t offset, std::size_t length, AssetsError* error) const;

private:
    friend class Asset;
    std::uint64_t id_ = 0;
    std::uint64_t size_ = 0;
    std::string url_;
};

class Asset {
public:
    AssetType type() const { return type_; }
    // Seconds of a video; NaN for a photo (the phone answers that the property is invalid).
    double duration() const { return duration_; }
    // "assets-library://asset/asset.EXT?id=N&ext=EXT": EXT is the extension the file came with
    // (escaped for the address), or JPG, PNG or MOV by its content when it had none.
    const std::string& url() const { return url_; }
    // The file name the asset came with, for lists; never a path.
    const std::string& title() const { return title_; }
    std::uint64_t identifier() const { return id_; }
    // A square of kAssetThumbnailPixels: the middle of the picture, or of a video's first frame;
    // null for a photo that is no picture or a video whose frame does not decode. Made once.
    std::shared_ptr<const Bitmap> thumbnail() const;
    AssetRepresentation defaultRepresentation() const;

    struct Record;
    explicit Asset(const Record& record);

private:
    std::uint64_t id_ = 0;
    std::uint64_t size_ = 0;
    AssetType type_ = AssetType::Photo;
    double duration_ = 0;
    std::string url_, title_;
};

class AssetsGroup {
public:
    // The saved photos by the phone's name for them, in its language ("Saved Photos" in English);
    // an album by its own name.
    const std::string& name() const { return name_; }
    AssetsGroupType type() const { return type_; }
    const std::string& url() const { return url_; }
    void setAssetsFilter(AssetsFilter filter) { filter_ = filter; }
    AssetsFilter assetsFilter() const { return filter_; }
    // What the group holds now under its filter, oldest first.
    std::vector<std::shared_ptr<Asset>> assets() const;
    // The same assets, each handed to `block` with its index, made a few at a time: a walk over a
    // large group never holds all of its assets at once. The block may set `stop`.
    using AssetBlock = std::function<void(const std::shared_ptr<Asset>& asset, std::size_t index, bool& stop)>;
    void enumerateAssetsUsingBlock(const AssetBlock& block) const;
    int numberOfAssets() const;
    // The newest asset's thumbnail under the filter; null when the group shows none.
    std::shared_ptr<const Bitmap> posterImage() const;

    AssetsGroup(std::uint64_t id, std::string name, AssetsGroupType type);

private:
    std::uint64_t id_;
    std::string name_, url_;
    AssetsGroupType type_;
    AssetsFilter filter_ = AssetsFilter::AllAssets;
};

class AssetsLibrary {
public:
    using GroupBlock = std::function<void(std::shared_ptr<AssetsGroup> group)>;
    using FailureBlock = std::function<void(const AssetsError& error)>;

    // Each group of the types asked for, then a null group for the end, on the main run loop; or,
    // while the photos are denied, the failure with kAssetsLibraryAccessUserDeniedError.
    void enumerateGroupsWithTypes(unsigned types, GroupBlock block, FailureBlock failure) const;
    // The asset at a library address, on the main run loop: null when there is none (any more).
    void assetForURL(const std::string& url, std::function<void(std::shared_ptr<Asset>)> result,
                     FailureBlock failure) const;

    // The app's permission for the photos, as the phone's settings hold it (granted at first).
    static AuthorizationStatus authorizationStatus();
    // Whether the library answers authorizationStatus at all: from system 6 on; before it the app
    // can only learn of a refusal from a failed enumeration.
    static bool answersAuthorizationStatus();

    // ---- The device's side: the simulator and tests ----
    static void setAuthorizationStatus(AuthorizationStatus status);
    // Copies the file into the library and adds it to the saved photos (creating them); the new
    // asset's address, or none with the reason.
    static std::optional<std::string> addToSavedPhotos(const std::string& file, std::string* error = nullptr);
    // Adds the files to the user album of that name, made when there is none; an empty list makes
    // an empty album. False with the reason when the name is empty or a file cannot be copied
    // (what was added before stays).
    static bool addToAlbum(const std::string& name, const std::vector<std::string>& files, std::string* error = nullptr);
    // From now on, reading the asset's bytes fails where a read reaches `offset` or beyond; none
    // lifts it. Kept for this process and sandbox only.
    static void failReadsFrom(const std::string& assetUrl, std::optional<std::uint64_t> offset);
    // How many assets the group of that name holds ("Saved Photos" for the saved photos); none
    // when there is no such group.
    static std::optional<int> numberOfAssetsInGroup(const std::string& name);
    static std::string folderPath();  // Device/Photos under the sandbox root
};

}  // namespace dev
