#include "Device/AssetsLibrary.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <unordered_map>

#include <sys/stat.h>

#include "Device/SystemVersion.h"
#include "Device/VideoReader.h"
#include "Foundation/FileManager.h"
#include "Foundation/PhoneTexts.h"
#include "Foundation/PropertyList.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"
#include "Foundation/Value.h"

namespace fs = std::filesystem;

namespace dev {

struct Asset::Record {
    std::uint64_t id = 0;
    AssetType type = AssetType::Photo;
    double duration = std::numeric_limits<double>::quiet_NaN();
    // The library's copy is never written again once made: its size is taken once, as the copy is
    // made or the index read, not at every enumeration.
    std::uint64_t size = 0;
    std::string ext, title;
};

namespace {

constexpr const char* kIndexName = "Library.plist";
constexpr std::size_t kSniffBytes = 16;
constexpr std::uint64_t kMaxIndexBytes = 64u << 20;

struct Group {
    std::uint64_t id = 0;
    std::string name;
    AssetsGroupType type = AssetsGroupAlbum;
    std::vector<std::uint64_t> assets;
};

std::string escapeForURL(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string assetURL(const Asset::Record& r) {
    const std::string ext = escapeForURL(r.ext);
    return "assets-library://asset/asset." + ext + "?id=" + std::to_string(r.id) + "&ext=" + ext;
}

// The asset number in a library address ("...?id=N&..."); none for anything else.
std::optional<std::uint64_t> idInURL(const std::string& url) {
    const auto q = url.find("?id=");
    if (url.rfind("assets-library://", 0) != 0 || q == std::string::npos) return std::nullopt;
    std::uint64_t id = 0;
    std::size_t i = q + 4, digits = 0;
    for (; i < url.size() && std::isdigit(static_cast<unsigned char>(url[i])) && digits < 18; ++i, ++digits)
        id = id * 10 + std::uint64_t(url[i] - '0');
    if (digits == 0 || (i < url.size() && url[i] != '&')) return std::nullopt;
    return id;
}

struct Library {
    std::mutex mu;
    std::uint64_t nextId = 1;
    std::vector<Group> groups;  // the saved photos, when made, first
    // Every asset by number, and where each number's record is: a group's enumeration looks up
    // each of its members, and a tree of a hundred thousand nodes made that cost grow faster than
    // the library (a cache miss at every level).
    std::vector<Asset::Record> assets;  // by ascending number
    std::unordered_map<std::uint64_t, std::size_t> slots;
    std::map<std::uint64_t, std::shared_ptr<const Bitmap>> thumbnails;
    std::map<std::uint64_t, std::uint64_t> failFrom;
    // The index is there but could not be read (or, damaged, could not be kept aside): the library
    // shows nothing of it, adds nothing and never writes it over (an index of what little is known
    // would lose every other photo at the next load). The next launch reads it again.
    bool indexUnread = false;

    static std::string folder() { return fnd::Sandbox::root() + "/Device/Photos"; }
    static std::string fileOf(std::uint64_t id) { return folder() + "/" + std::to_string(id); }

    const Asset::Record* find(std::uint64_t id) const {
        auto it = slots.find(id);
        return it == slots.end() ? nullptr : &assets[it->second];
    }
    // Numbers are handed out in ascending order, so a new record goes at the end.
    const Asset::Record& append(Asset::Record r) {
        slots[r.id] = assets.size();
        assets.push_back(std::move(r));
        return assets.back();
    }

    Library() {
        load();
        joinLegacyMedia();
    }

    // What the index says, kept only as far as it holds together: an entry without a number, a
    // kind or its copy is dropped, and so is a group's reference to an asset that is not there.
    void load() {
        const std::string indexPath = folder() + "/" + kIndexName;
        int error = 0;
        const auto bytes = fnd::FileManager::readFile(indexPath, kMaxIndexBytes, &error);
        if (!bytes) {
            // Only no index at all is a new library; anything else in its place is not known.
            indexUnread = !fnd::FileManager::doesNotExist(indexPath);
            if (!indexUnread) dropUnindexedCopies();
            return;
        }
        const auto index = fnd::plist::parse(*bytes);
        if (!index || !index->isDictionary()) {
            setAsideAndRebuild(*bytes);
            return;
        }
        for (const fnd::Value& a : (*index)["assets"].isArray() ? (*index)["assets"].asArray() : fnd::Array{}) {
            Asset::Record r;
            const std::int64_t id = a["id"].asInt(0);
            const std::string kind = a["kind"].asString("");
            struct stat copy {};
            if (id <= 0 || (kind != "photo" && kind != "video") || slots.count(std::uint64_t(id)) ||
                ::stat(fileOf(std::uint64_t(id)).c_str(), &copy) != 0)
                continue;
            r.id = std::uint64_t(id);
            r.size = S_ISREG(copy.st_mode) ? std::uint64_t(copy.st_size) : 0;
            r.type = kind == "video" ? AssetType::Video : AssetType::Photo;
            if (a["duration"].isNumber() && std::isfinite(a["duration"].asDouble()) && a["duration"].asDouble() >= 0)
                r.duration = a["duration"].asDouble();
            r.ext = a["ext"].asString("");
            r.title = a["title"].asString("");
            nextId = std::max(nextId, append(std::move(r)).id + 1);
        }
        // The index may list them in any order; the walks read them in number order.
        std::sort(assets.begin(), assets.end(), [](const Asset::Record& a, const Asset::Record& b) { return a.id < b.id; });
        for (std::size_t i = 0; i < assets.size(); ++i) slots[assets[i].id] = i;
        nextId = std::max<std::uint64_t>(nextId, std::uint64_t(std::max<std::int64_t>(1, (*index)["nextId"].asInt(1))));
        for (const fnd::Value& g : (*index)["groups"].isArray() ? (*index)["groups"].asArray() : fnd::Array{}) {
            Group group;
            const std::int64_t id = g["id"].asInt(0);
            const std::string type = g["type"].asString("");
            if (id <= 0 || (type != "saved" && type != "album")) continue;
            group.id = std::uint64_t(id);
            group.type = type == "saved" ? AssetsGroupSavedPhotos : AssetsGroupAlbum;
            group.name = group.type == AssetsGroupSavedPhotos ? kSavedPhotosGroupName : g["name"].asString("");
            if (group.name.empty() || findGroup(group.id) || (group.type == AssetsGroupSavedPhotos && savedPhotos())) continue;
            for (const fnd::Value& a : g["assets"].isArray() ? g["assets"].asArray() : fnd::Array{})
                if (a.asInt(0) > 0 && slots.count(std::uint64_t(a.asInt(0)))) group.assets.push_back(std::uint64_t(a.asInt(0)));
            nextId = std::max(nextId, group.id + 1);
            if (group.type == AssetsGroupSavedPhotos)
                groups.insert(groups.begin(), std::move(group));
            else
                groups.push_back(std::move(group));
        }
        dropUnindexedCopies();
    }

    // A copy is made before the index names it, so one whose adding was cut short lies in the
    // folder unnamed: no group lists it and nothing would ever remove it. Only a readable index (or
    // none at all) says which copies are the library's; one that cannot be read keeps them all.
    void dropUnindexedCopies() {
        for (std::uint64_t id : copyIds())
            if (!slots.count(id)) fnd::FileManager::removeItem(fileOf(id));
    }

    // The numbers of the copies in the folder (files named by a number alone), in order.
    static std::vector<std::uint64_t> copyIds() {
        std::vector<std::uint64_t> ids;
        for (const auto& name : fnd::FileManager::contentsOfDirectory(folder())) {
            std::uint64_t id = 0;
            const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), id);
            if (ec == std::errc() && end == name.data() + name.size()) ids.push_back(id);
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // The first bytes of a file, which tell what it is; none when it cannot be read.
    static std::optional<fnd::Data> sniff(const std::string& file) {
        auto handle = fnd::FileHandle::open(file, fnd::FileHandle::Mode::Read);
        if (!handle) return std::nullopt;
        auto head = handle->read(kSniffBytes);
        handle->close();
        return head;
    }

    // An index that reads as no library (cut short, written over) says nothing of the copies, and
    // one written from nothing would make the next load drop them all as unindexed. It is kept
    // under the first free numbered name ("Library1.plist", ...) and every copy joins the saved
    // photos in number order, its kind taken from its content; the albums stay in the kept index.
    // The kept index is a copy written before the new one replaces it: a kill between the two
    // leaves the damaged index to be found again, never a folder of copies without one.
    void setAsideAndRebuild(const fnd::Data& damaged) {
        std::string aside;
        for (int n = 1; n <= 1000 && aside.empty(); ++n) {
            const std::string candidate = folder() + "/Library" + std::to_string(n) + ".plist";
            if (fnd::FileManager::doesNotExist(candidate)) aside = candidate;
        }
        if (aside.empty() || !fnd::FileManager::writeFile(aside, damaged)) {
            indexUnread = true;
            return;
        }
        std::vector<std::uint64_t> ids = copyIds();
        std::erase(ids, 0);
        if (!ids.empty()) nextId = ids.back() + 1;  // the saved photos' number is none of theirs
        Group& saved = savedPhotosForAdding();
        for (std::uint64_t id : ids) {
            Asset::Record r;
            r.id = id;
            r.size = fnd::FileManager::fileSize(fileOf(id));
            describe(fileOf(id), sniff(fileOf(id)).value_or(fnd::Data{}), r);
            saved.assets.push_back(append(std::move(r)).id);
        }
        save();
    }

    // A JPEG or PNG is a photo, what the video reader opens a video, anything else a photo that is
    // no picture; a record without an extension takes its kind's.
    static void describe(const std::string& file, const fnd::Data& head, Asset::Record& r) {
        if (isJPEG(head.data(), head.size()) || isPNG(head.data(), head.size())) {
            r.type = AssetType::Photo;
            if (r.ext.empty()) r.ext = isPNG(head.data(), head.size()) ? "PNG" : "JPG";
        } else if (auto video = VideoReader::open(file)) {
            r.type = AssetType::Video;
            const double d = video->duration();
            if (std::isfinite(d) && d >= 0) r.duration = d;
            if (r.ext.empty()) r.ext = "MOV";
        } else {
            r.type = AssetType::Photo;  // a photo that is no picture
            if (r.ext.empty()) r.ext = "JPG";
        }
    }

    bool save() {
        if (indexUnread) return false;
        fnd::Array a, g;
        for (const Asset::Record& r : assets) {
            fnd::Dictionary d{{"id", fnd::Value(r.id)},
                              {"kind", r.type == AssetType::Video ? "video" : "photo"},
                              {"ext", r.ext},
                              {"title", r.title}};
            if (std::isfinite(r.duration)) d["duration"] = r.duration;
            a.push_back(fnd::Value(std::move(d)));
        }
        for (const Group& group : groups) {
            fnd::Array members;
            for (std::uint64_t id : group.assets) members.push_back(fnd::Value(id));
            g.push_back(fnd::Value(fnd::Dictionary{{"id", fnd::Value(group.id)},
                                                   {"name", group.name},
                                                   {"type", group.type == AssetsGroupSavedPhotos ? "saved" : "album"},
                                                   {"assets", fnd::Value(std::move(members))}}));
        }
        fnd::Dictionary index{{"nextId", fnd::Value(nextId)}, {"assets", fnd::Value(std::move(a))}, {"groups", fnd::Value(std::move(g))}};
        fnd::FileManager::createDirectory(folder());  // an album made before any photo is the first thing kept
        return fnd::plist::writeXmlFile(folder() + "/" + kIndexName, fnd::Value(std::move(index)));
    }

    // The simulator once kept the saved photos as plain files in Device/Media.
    void joinLegacyMedia() {
        const std::string legacy = fnd::Sandbox::root() + "/Device/Media";
        if (!fnd::FileManager::isDirectory(legacy)) return;
        auto names = fnd::FileManager::contentsOfDirectory(legacy);
        std::sort(names.begin(), names.end());
        bool all = true;
        for (const auto& name : names) {
            std::string why;
            const std::string path = legacy + "/" + name;
            if (!fnd::FileManager::fileExists(path) || fnd::FileManager::isDirectory(path)) continue;
            if (add(path, savedPhotosForAdding(), &why)) fnd::FileManager::removeItem(path);
            else all = false;
        }
        if (all) fnd::FileManager::removeItem(legacy);
    }

    Group* findGroup(std::uint64_t id) {
        for (auto& g : groups)
            if (g.id == id) return &g;
        return nullptr;
    }
    Group* savedPhotos() {
        for (auto& g : groups)
            if (g.type == AssetsGroupSavedPhotos) return &g;
        return nullptr;
    }
    Group& savedPhotosForAdding() {
        if (Group* g = savedPhotos()) return *g;
        groups.insert(groups.begin(), Group{nextId++, kSavedPhotosGroupName, AssetsGroupSavedPhotos, {}});
        return groups.front();
    }

    // Copies the file in and records it in the group; the index is saved.
    std::optional<std::uint64_t> add(const std::string& file, Group& group, std::string* why) {
        auto fail = [why](std::string reason) -> std::optional<std::uint64_t> {
            if (why) *why = std::move(reason);
            return std::nullopt;
        };
        // Without the index the numbers in use are not known: a copy could land on a photo's own.
        if (indexUnread) return fail("the photo library's index cannot be read now");
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) return fail("no such file: " + file);
        const auto sniffed = sniff(file);
        if (!sniffed) return fail("cannot read " + file);
        const fnd::Data& head = *sniffed;
        Asset::Record r;
        r.id = nextId;
        r.title = fs::path(file).filename().string();
        const std::string ext = fs::path(file).extension().string();
        r.ext = ext.size() > 1 ? ext.substr(1) : "";
        describe(file, head, r);
        fnd::FileManager::createDirectory(folder());
        const std::string target = fileOf(r.id);
        const std::string temporary = fnd::FileManager::temporaryPathBeside(target);
        fs::copy_file(file, temporary, fs::copy_options::overwrite_existing, ec);
        if (ec || !fnd::FileManager::moveItem(temporary, target)) {
            fnd::FileManager::removeItem(temporary);
            return fail("cannot copy " + file + (ec ? ": " + ec.message() : std::string()));
        }
        r.size = fnd::FileManager::fileSize(target);
        ++nextId;
        append(r);
        group.assets.push_back(r.id);
        if (!save()) return fail("cannot write the photo library's index");
        return r.id;
    }
};

fnd::PerSandbox<Library>& libraries() {
    static auto* l = new fnd::PerSandbox<Library>;
    return *l;
}
std::shared_ptr<Library> sharedLibrary() {
    return libraries().share([] { return std::make_shared<Library>(); });
}
Library& library() { return *sharedLibrary(); }

struct Permission {
    std::mutex mu;
    AuthorizationStatus status = AuthorizationStatus::Authorized;
};
Permission& permission() {
    static auto* p = [] {
        auto* made = new Permission;
        fnd::Sandbox::addResetHook([made] {
            std::lock_guard g(made->mu);
            made->status = AuthorizationStatus::Authorized;
        });
        return made;
    }();
    return *p;
}

// The asset a group's member is under the group's filter: null when it is gone or filtered out.
// Called with the library's lock held. A group's members mostly follow the library's own order,
// so `next`, the slot after the last member's, is tried before the index: a walk then reads the
// records in a stream.
std::shared_ptr<Asset> memberAsset(const Library& l, std::uint64_t id, AssetsFilter filter, std::size_t& next) {
    const Asset::Record* r = next < l.assets.size() && l.assets[next].id == id ? &l.assets[next] : l.find(id);
    if (!r) return nullptr;
    next = std::size_t(r - l.assets.data()) + 1;
    if ((filter == AssetsFilter::AllPhotos && r->type != AssetType::Photo) || (filter == AssetsFilter::AllVideos && r->type != AssetType::Video))
        return nullptr;
    return std::make_shared<Asset>(*r);
}

std::vector<std::shared_ptr<Asset>> assetsOf(std::uint64_t groupId, AssetsFilter filter) {
    Library& l = library();
    std::lock_guard g(l.mu);
    std::vector<std::shared_ptr<Asset>> out;
    const Group* group = l.findGroup(groupId);
    if (!group) return out;
    out.reserve(group->assets.size());
    std::size_t next = 0;
    for (std::uint64_t id : group->assets)
        if (auto asset = memberAsset(l, id, filter, next)) out.push_back(std::move(asset));
    return out;
}

AssetsError deniedError() {
    return {kAssetsLibraryAccessUserDeniedError, "User denied access"};
}

}  // namespace

// ---- Asset ----

Asset::Asset(const Record& r) : id_(r.id), size_(r.size), type_(r.type), url_(assetURL(r)), title_(r.title) {
    duration_ = r.type == AssetType::Video ? (std::isfinite(r.duration) ? r.duration : 0) : std::numeric_limits<double>::quiet_NaN();
}

std::shared_ptr<const Bitmap> Asset::thumbnail() const {
    Library& l = library();
    {
        std::lock_guard g(l.mu);
        auto it = l.thumbnails.find(id_);
        if (it != l.thumbnails.end()) return it->second;
    }
    const std::string file = Library::fileOf(id_);
    std::optional<Bitmap> picture;
    if (type_ == AssetType::Video) {
        if (auto video = VideoReader::open(file)) picture = video->firstFrame(4 * kAssetThumbnailPixels);
    } else if (auto bytes = fnd::FileManager::readFile(file)) {
        picture = decodePicture(bytes->data(), bytes->size(), kAssetThumbnailPixels);
    }
    std::shared_ptr<const Bitmap> made;
    if (picture && !picture->empty()) made = std::make_shared<const Bitmap>(squareThumbnail(*picture, kAssetThumbnailPixels));
    std::lock_guard g(l.mu);
    return l.thumbnails.emplace(id_, made).first->second;
}

AssetRepresentation Asset::defaultRepresentation() const {
    AssetRepresentation r;
    r.id_ = id_;
    r.url_ = url_;
    r.size_ = size_;
    return r;
}

std::size_t AssetRepresentation::getBytes(std::uint8_t* buffer, std::uint64_t offset, std::size_t length,
                                          AssetsError* error) const {
    auto failed = [error] {
        if (error) *error = {kAssetsLibraryDataUnavailableError, "The asset's data is unavailable"};
        return std::size_t(0);
    };
    if (error) *error = {};
    if (!buffer || length == 0 || offset >= size_) return 0;
    length = std::size_t(std::min<std::uint64_t>(length, size_ - offset));
    {
        Library& l = library();
        std::lock_guard g(l.mu);
        auto it = l.failFrom.find(id_);
        if (it != l.failFrom.end() && offset + length > it->second) return failed();
    }
    const int fd = ::open(Library::fileOf(id_).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failed();
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, buffer + done, length - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += std::size_t(n);
    }
    ::close(fd);
    return done < length ? failed() : done;
}

// ---- AssetsGroup ----

AssetsGroup::AssetsGroup(std::uint64_t id, std::string name, AssetsGroupType type)
    : id_(id), name_(std::move(name)), url_("assets-library://group/?id=" + std::to_string(id)), type_(type) {}

std::vector<std::shared_ptr<Asset>> AssetsGroup::assets() const { return assetsOf(id_, filter_); }

void AssetsGroup::enumerateAssetsUsingBlock(const AssetBlock& block) const {
    if (!block) return;
    const std::shared_ptr<Library> l = sharedLibrary();  // kept even if the sandbox goes meanwhile
    std::vector<std::uint64_t> members;
    {
        std::lock_guard g(l->mu);
        const Group* group = l->findGroup(id_);
        if (!group) return;
        members = group->assets;
    }
    // Made a batch at a time under the lock and handed out without it (a block may use the
    // library). Making every asset first cost a thread that had not held as much memory before
    // (a queue's worker) a fresh allocator arena to grow, several times the walk itself.
    constexpr std::size_t kBatch = 256;
    std::vector<std::shared_ptr<Asset>> batch;
    batch.reserve(kBatch);
    std::size_t index = 0, next = 0;
    for (std::size_t at = 0; at < members.size();) {
        {
            std::lock_guard g(l->mu);
            for (; at < members.size() && batch.size() < kBatch; ++at)
                if (auto asset = memberAsset(*l, members[at], filter_, next)) batch.push_back(std::move(asset));
        }
        for (const auto& asset : batch) {
            bool stop = false;
            block(asset, index++, stop);
            if (stop) return;
        }
        batch.clear();
    }
}

int AssetsGroup::numberOfAssets() const { return int(assets().size()); }

std::shared_ptr<const Bitmap> AssetsGroup::posterImage() const {
    auto all = assets();
    return all.empty() ? nullptr : all.back()->thumbnail();
}

// ---- AssetsLibrary ----

void AssetsLibrary::enumerateGroupsWithTypes(unsigned types, GroupBlock block, FailureBlock failure) const {
    fnd::RunLoop::main().post([types, block = std::move(block), failure = std::move(failure)] {
        if (authorizationStatus() != AuthorizationStatus::Authorized) {
            if (failure) failure(deniedError());
            return;
        }
        std::vector<std::shared_ptr<AssetsGroup>> found;
        {
            Library& l = library();
            std::lock_guard g(l.mu);
            for (const Group& group : l.groups)
                if (group.type & types) {
                    // The app reads the saved photos' name as the phone shows it, in its language.
                    const bool saved = group.type == AssetsGroupSavedPhotos;
                    found.push_back(std::make_shared<AssetsGroup>(group.id, saved ? fnd::systemText(group.name) : group.name, group.type));
                }
        }
        if (!block) return;
        for (auto& group : found) block(group);
        block(nullptr);
    });
}

void AssetsLibrary::assetForURL(const std::string& url, std::function<void(std::shared_ptr<Asset>)> result,
                                FailureBlock failure) const {
    fnd::RunLoop::main().post([url, result = std::move(result), failure = std::move(failure)] {
        if (authorizationStatus() != AuthorizationStatus::Authorized) {
            if (failure) failure(deniedError());
            return;
        }
        std::shared_ptr<Asset> asset;
        if (auto id = idInURL(url)) {
            Library& l = library();
            std::lock_guard g(l.mu);
            if (const Asset::Record* r = l.find(*id)) asset = std::make_shared<Asset>(*r);
        }
        if (result) result(asset);
    });
}

AuthorizationStatus AssetsLibrary::authorizationStatus() {
    std::lock_guard g(permission().mu);
    return permission().status;
}

bool AssetsLibrary::answersAuthorizationStatus() { return systemMajorVersion() >= 6; }

void AssetsLibrary::setAuthorizationStatus(AuthorizationStatus status) {
    std::lock_guard g(permission().mu);
    permission().status = status;
}

std::optional<std::string> AssetsLibrary::addToSavedPhotos(const std::string& file, std::string* error) {
    Library& l = library();
    std::lock_guard g(l.mu);
    auto id = l.add(file, l.savedPhotosForAdding(), error);
    if (!id) return std::nullopt;
    return assetURL(*l.find(*id));
}

bool AssetsLibrary::addToAlbum(const std::string& name, const std::vector<std::string>& files, std::string* error) {
    if (name.empty()) {
        if (error) *error = "an album needs a name";
        return false;
    }
    Library& l = library();
    std::lock_guard g(l.mu);
    Group* album = nullptr;
    for (auto& group : l.groups)
        if (group.type == AssetsGroupAlbum && group.name == name) album = &group;
    if (!album) {
        l.groups.push_back(Group{l.nextId++, name, AssetsGroupAlbum, {}});
        album = &l.groups.back();
        if (files.empty() && !l.save()) {
            if (error) *error = "cannot write the photo library's index";
            return false;
        }
    }
    const std::uint64_t albumId = album->id;
    for (const auto& file : files)
        if (!l.add(file, *l.findGroup(albumId), error)) return false;
    return true;
}

void AssetsLibrary::failReadsFrom(const std::string& assetUrl, std::optional<std::uint64_t> offset) {
    auto id = idInURL(assetUrl);
    if (!id) return;
    Library& l = library();
    std::lock_guard g(l.mu);
    if (offset)
        l.failFrom[*id] = *offset;
    else
        l.failFrom.erase(*id);
}

std::optional<int> AssetsLibrary::numberOfAssetsInGroup(const std::string& name) {
    Library& l = library();
    std::lock_guard g(l.mu);
    for (const Group& group : l.groups)
        if (group.name == name) return int(group.assets.size());
    return std::nullopt;
}

std::string AssetsLibrary::folderPath() { return Library::folder(); }

}  // namespace dev
