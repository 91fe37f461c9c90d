// Folders and the four kinds of item: pictures (three in-place head files each), videos with their
// thumbnails and recordings (container files), and notes (enciphered text in the store).
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <optional>
#include <set>
#include <system_error>

#include "AppShell/Helper.h"
#include "Device/MediaAsset.h"
#include "Device/VideoReader.h"
#include "Foundation/Bundle.h"
#include "Foundation/Clock.h"
#include "Foundation/FileManager.h"
#include "Foundation/Format.h"
#include "UI/Image.h"
#include "ZadiviDav/Data/AudioEncodeFile.h"
#include "ZadiviDav/Data/Data+SafeBox.h"
#include "ZadiviDav/Data/Image+SafeBox.h"
#include "ZadiviDav/Data/SafeBoxCipher.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Data/String+SafeBox.h"

namespace {

using Op = store::Predicate::Operator;

constexpr std::uint32_t kThumbnailFile = 1, kVideoFile = 2, kRecordingFile = 3;

store::PredicatePtr equals(const char* key, fnd::Value v, unsigned options = store::Predicate::None) {
    return store::Predicate::comparison(key, Op::Equal, std::move(v), options);
}
store::PredicatePtr both(store::PredicatePtr a, store::PredicatePtr b) {
    return store::Predicate::andPredicate({std::move(a), std::move(b)});
}
store::PredicatePtr ofType(int fileType) { return equals("fileType", fileType); }

fnd::Value uidValue(std::optional<std::uint16_t> uid) { return uid ? fnd::Value(int(*uid)) : fnd::Value(); }
fnd::Value dirValue(std::optional<std::int64_t> dirId) { return dirId ? fnd::Value(static_cast<long long>(*dirId)) : fnd::Value(); }


// "Audio" or "Note" as the string table gives it, then the identifier.
std::string defaultTitle(const char* key, std::uint64_t fid) {
    return fnd::format("%@%@", {fnd::localizedString(key), std::to_string(fid)});
}

// The note a video or recording gets when none is given: when it was made and how long it runs.
std::string madeAndLasting(fnd::Date created, double duration) {
    return fnd::format("创建时间：%@\n时长：%d", {Helper::getStringForTime(created), int(duration)});
}

bool usableDuration(double seconds) { return std::isfinite(seconds) && seconds > 0; }

}  // namespace

std::string SafeBoxDataProvider::getThumbImageName(const std::string& path) {
    return fnd::path::deletingExtension(fnd::path::lastComponent(path));
}

void SafeBoxDataProvider::removeFile(const std::string& path) {
    if (fnd::FileManager::fileExists(path)) fnd::FileManager::removeItem(path);
}

SafeBoxDataProvider::Object SafeBoxDataProvider::newItem(store::Context& c, const char* entity, std::uint64_t fid,
                                                         std::optional<std::int64_t> dirId, const std::string& fileName,
                                                         std::uint64_t filesize, fnd::Date now) {
    Object o = c.insertNewObject(entity);
    if (!o) return nullptr;
    o->setValue(static_cast<long long>(fid), "fid");
    o->setValue(dirValue(dirId), "dirId");
    o->setValue(uidValue(numberUid()), "uid");
    o->setValue(fileName, "fileName");
    o->setValue(static_cast<long long>(filesize), "filesize");
    o->setValue(now, "createTime");
    o->setValue(now, "modifiedTime");
    return o;
}

// ---- Folders ----

std::optional<SafeBoxDataProvider::Objects> SafeBoxDataProvider::getDirInfosWithDirName(const std::string& name, int fileType,
                                                                                       bool caseInsensitive) {
    return inStore(std::optional<Objects>(), [&](store::Context& c) {
        return fetch(c, "DirectoryInfos",
                     both(equals("dirName", name, caseInsensitive ? store::Predicate::CaseInsensitive : store::Predicate::None),
                          ofType(fileType)));
    });
}

int SafeBoxDataProvider::createDirectory(const std::string& name, int fileType) {
    return inStore(SafeBoxCode::kFailed, [&](store::Context& c) {
        auto same = fetch(c, "DirectoryInfos", both(equals("dirName", name), ofType(fileType)));
        if (!same) return SafeBoxCode::kFailed;
        if (!same->empty()) return SafeBoxCode::kNameUsed;
        const fnd::Date now = fnd::Clock::now();
        Object dir = c.insertNewObject("DirectoryInfos");
        dir->setValue(static_cast<long long>(nextFid(c, "DirectoryInfos", "NextUnusedDirId")), "dirId");
        dir->setValue(uidValue(numberUid()), "uid");
        dir->setValue(name, "dirName");
        dir->setValue(fileType, "fileType");
        dir->setValue(now, "createTime");
        dir->setValue(now, "modifiedTime");
        return saveOrDiscard(c, {dir}) ? SafeBoxCode::kOk : SafeBoxCode::kFailed;
    });
}

int SafeBoxDataProvider::createDefaultDirectory(const std::string& name, int fileType) {
    return inStore(SafeBoxCode::kFailed, [&](store::Context& c) {
        auto defaults = fetch(c, "DirectoryInfos", both(equals("dirId", 0), ofType(fileType)));
        if (!defaults) return SafeBoxCode::kFailed;
        Objects inserted, changed;
        if (!defaults->empty()) {
            // The default album follows the name of this release's strings.
            const Object& dir = defaults->front();
            if (dir->valueForKey("dirName").asString("") != name) {
                dir->setValue(name, "dirName");
                changed.push_back(dir);
            }
        } else if (auto named = fetch(c, "DirectoryInfos", both(equals("dirName", name), ofType(fileType))); named && !named->empty()) {
            // An album that already bears the default name becomes the default album, pictures and all.
            for (const Object& dir : *named) {
                auto pictures = fetch(c, "PicInfos", equals("dirId", dir->valueForKey("dirId")));
                for (const Object& p : pictures.value_or(Objects{})) {
                    p->setValue(0, "dirId");
                    changed.push_back(p);
                }
                dir->setValue(0, "dirId");
                changed.push_back(dir);
            }
        } else {
            const fnd::Date now = fnd::Clock::now();
            Object dir = c.insertNewObject("DirectoryInfos");
            dir->setValue(0, "dirId");
            dir->setValue(uidValue(numberUid()), "uid");
            dir->setValue(name, "dirName");
            dir->setValue(fileType, "fileType");
            dir->setValue(now, "createTime");
            dir->setValue(now, "modifiedTime");
            inserted.push_back(dir);
        }
        return saveOrDiscard(c, inserted, changed) ? SafeBoxCode::kOk : SafeBoxCode::kFailed;
    });
}

std::optional<SafeBoxDataProvider::Objects> SafeBoxDataProvider::hasDefaulDirectoryWithFileType(int fileType) {
    return inStore(std::optional<Objects>(), [&](store::Context& c) {
        return fetch(c, "DirectoryInfos", both(equals("dirId", 0), ofType(fileType)));
    });
}

int SafeBoxDataProvider::changeDirectory(const Object& directory, const std::string& name) {
    return inStore(SafeBoxCode::kFailed, [&](store::Context& c) {
        if (!isCurrent(c, directory)) return SafeBoxCode::kFailed;
        auto same = fetch(c, "DirectoryInfos", both(equals("dirName", name), equals("fileType", directory->valueForKey("fileType"))));
        if (!same) return SafeBoxCode::kFailed;
        if (!same->empty()) return SafeBoxCode::kNameUsed;
        directory->setValue(name, "dirName");
        directory->setValue(fnd::Clock::now(), "modifiedTime");
        return saveOrDiscard(c, {}, {directory}) ? SafeBoxCode::kOk : SafeBoxCode::kFailed;
    });
}

std::optional<SafeBoxDataProvider::Objects> SafeBoxDataProvider::getAllDirectoriesWithFileType(int fileType, bool ascending) {
    return inStore(std::optional<Objects>(), [&](store::Context& c) -> std::optional<Objects> {
        auto dirs = fetch(c, "DirectoryInfos", both(store::Predicate::comparison("dirId", Op::Greater, 0), ofType(fileType)),
                          "createTime", ascending);
        if (!dirs || fileType != SafeBoxFileType::kPicture) return dirs;
        auto defaults = fetch(c, "DirectoryInfos", both(equals("dirId", 0), ofType(fileType)), nullptr, true, 1);
        if (defaults && !defaults->empty()) dirs->insert(dirs->begin(), defaults->front());
        return dirs;
    });
}

std::optional<SafeBoxDataProvider::Objects> SafeBoxDataProvider::getAllDirectoriesWithFileType(int fileType, bool ascending,
                                                                                              std::int64_t withoutDirId) {
    return inStore(std::optional<Objects>(), [&](store::Context& c) {
        return fetch(c, "DirectoryInfos",
                     both(store::Predicate::comparison("dirId", Op::NotEqual, fnd::Value(static_cast<long long>(withoutDirId))),
                          ofType(fileType)),
                     "createTime", ascending);
    });
}

std::uint32_t SafeBoxDataProvider::getTotalDirectoriesWithFileType(int fileType) { return count("DirectoryInfos", ofType(fileType)); }

void SafeBoxDataProvider::removeDirectory(const Object& directory) { removeRows({directory}); }
void SafeBoxDataProvider::removeDirectories(const Objects& directories) { removeRows(directories); }

void SafeBoxDataProvider::removeAllFilesWithDirInfos(const Object& directory) {
    inStore(0, [&](store::Context& c) {
        if (!isCurrent(c, directory)) return 0;
        auto pictures = fetch(c, "PicInfos", equals("dirId", directory->valueForKey("dirId")), "createTime", true);
        for (const Object& p : pictures.value_or(Objects{})) {
            // The vault locked part-way: what is left, the album included, stays for next time.
            if (!keyCopy()) return 0;
            // The files go before the record, the picture itself first: a delete cut short leaves
            // a record without its picture (dropped at the next login), never a whole picture
            // without its record, which the next login would take back in.
            const std::string name = p->valueForKey("fileName").asString("");
            if (!name.empty()) removePictureFiles(name);
            c.deleteObject(p);
            saveOrDiscard(c);
        }
        c.deleteObject(directory);
        saveOrDiscard(c);
        return 0;
    });
}

void SafeBoxDataProvider::removeAllFilesWithArrayDirInfos(const Objects& directories) {
    for (const Object& d : directories) removeAllFilesWithDirInfos(d);
}

// ---- Pictures ----

void SafeBoxDataProvider::removePictureFiles(const std::string& name) {
    for (const std::string& folder : {imageFolderPath(), imageFullScreenFolderPath(), imageThumbFolderPath()})
        removeFile(fnd::path::join(folder, name));
}

int SafeBoxDataProvider::storePictureFiles(const std::string& name, const std::string& key, const fnd::Data* original,
                                           const fnd::Data* fullScreen, const fnd::Data* thumbnail, std::uint64_t* total) {
    static const fnd::Data none;
    *total = 0;
    // The picture itself last: a write cut short leaves either copies without it, which the next
    // login removes, or all three, which it takes in.
    const std::pair<const fnd::Data*, std::string> files[] = {{thumbnail, imageThumbFolderPath()},
                                                              {fullScreen, imageFullScreenFolderPath()},
                                                              {original, imageFolderPath()}};
    for (const auto& [bytes, folder] : files) {
        int code = SafeBoxCode::kFailed;
        const long size = storeMediaWithFormat(bytes ? *bytes : none, key, fnd::path::join(folder, name), &code);
        if (code != SafeBoxCode::kOk) {
            removePictureFiles(name);
            return code;
        }
        *total += std::uint64_t(size);
    }
    return SafeBoxCode::kOk;
}

SafeBoxDataProvider::Object SafeBoxDataProvider::insertPicture(const std::string& name, std::optional<std::int64_t> dirId,
                                                               int source, std::uint64_t total, int* code) {
    Object row = inStore(Object(), [&](store::Context& c) {
        Object pic = newItem(c, "PicInfos", nextFid(c, "PicInfos", "NextUnusedImageFid"), dirId, name, total, fnd::Clock::now());
        if (!pic) return Object();
        pic->setValue(source, "source");
        return saveOrDiscard(c, {pic}) ? pic : Object();
    });
    // Files whose row is not stored would lie in the vault for good, seen by nothing.
    if (!row) removePictureFiles(name);
    *code = row ? SafeBoxCode::kOk : SafeBoxCode::kFailed;
    return row;
}

SafeBoxDataProvider::Object SafeBoxDataProvider::addPic(const ImagePtr& image, const ImagePtr& thumbPic,
                                                        std::optional<std::int64_t> dirId, int source, int* error) {
    int code = SafeBoxCode::kOk;
    auto report = [&](int c) {
        if (error) *error = c;
        return Object();
    };
    const auto full = image ? fullScreenImage(image) : nullptr;
    const std::optional<fnd::Data> fullData = full ? std::optional(full->jpegData(0.6)) : std::nullopt;
    if (!image && !thumbPic && !fullData) return report(SafeBoxCode::kEmpty);
    if (!dirId) return report(SafeBoxCode::kNoFolder);
    auto key = keyCopy();
    if (!key || !storeIsOpen()) return report(SafeBoxCode::kFailed);
    const std::string name = getUniqueFileName();
    const std::optional<fnd::Data> original = image ? std::optional(image->jpegData(0.7)) : std::nullopt;
    const std::optional<fnd::Data> thumb = thumbPic ? std::optional(thumbPic->jpegData(0.7)) : std::nullopt;
    std::uint64_t total = 0;
    code = storePictureFiles(name, *key, original ? &*original : nullptr, fullData ? &*fullData : nullptr,
                             thumb ? &*thumb : nullptr, &total);
    if (code != SafeBoxCode::kOk) return report(code);
    Object row = insertPicture(name, dirId, source, total, &code);
    if (error) *error = code;
    return row;
}

int SafeBoxDataProvider::addPic(const ImagePtr& image, const ImagePtr& thumbPic, std::optional<std::int64_t> dirId, int source) {
    int code = SafeBoxCode::kOk;
    addPic(image, thumbPic, dirId, source, &code);
    return code;
}

int SafeBoxDataProvider::addPicWithData(const std::optional<fnd::Data>& data, const std::optional<fnd::Data>& thumbPic,
                                        std::optional<std::int64_t> dirId, int source) {
    const auto image = data ? ui::Image::imageWithData(*data) : nullptr;
    const auto full = image ? fullScreenImage(image) : nullptr;
    const std::optional<fnd::Data> fullData = full ? std::optional(full->jpegData(0.7)) : std::nullopt;
    if (!data && !thumbPic && !fullData) return SafeBoxCode::kEmpty;
    if (!dirId) return SafeBoxCode::kNoFolder;
    auto key = keyCopy();
    if (!key || !storeIsOpen()) return SafeBoxCode::kFailed;
    const std::string name = getUniqueFileName();
    std::uint64_t total = 0;
    // The picture is kept as the library gave it; a missing derived file is "nothing to store".
    int code = storePictureFiles(name, *key, data ? &*data : nullptr, fullData ? &*fullData : nullptr,
                                 thumbPic ? &*thumbPic : nullptr, &total);
    if (code == SafeBoxCode::kOk) insertPicture(name, dirId, source, total, &code);
    return code;
}

void SafeBoxDataProvider::setDirId(const Objects& rows, std::int64_t dirId) {
    inStore(0, [&](store::Context& c) {
        Objects changed;
        for (const Object& o : rows)
            if (isCurrent(c, o)) {
                o->setValue(static_cast<long long>(dirId), "dirId");
                changed.push_back(o);
            }
        if (!changed.empty()) saveOrDiscard(c, {}, changed);
        return 0;
    });
}

void SafeBoxDataProvider::changePics(const Objects& pictures, std::int64_t dirId) { setDirId(pictures, dirId); }
void SafeBoxDataProvider::changePic(const Object& picture, std::int64_t dirId) { setDirId({picture}, dirId); }
void SafeBoxDataProvider::removePic(const Object& picture) { removeRows({picture}); }
void SafeBoxDataProvider::removePics(const Objects& pictures) { removeRows(pictures); }

std::optional<SafeBoxDataProvider::Objects> SafeBoxDataProvider::getAllPicsWithDirId(std::int64_t dirId, bool ascending) {
    return getAllFileInfosWithEntityName("PicInfos", dirId, ascending);
}

std::optional<std::string> SafeBoxDataProvider::getLastestPicNameWithDirId(std::int64_t dirId) {
    return inStore(std::optional<std::string>(), [&](store::Context& c) -> std::optional<std::string> {
        auto newest = fetch(c, "PicInfos", equals("dirId", static_cast<long long>(dirId)), "createTime", false, 1);
        if (!newest || newest->empty()) return std::nullopt;
        const fnd::Value& name = newest->front()->valueForKey("fileName");
        return name.isString() ? std::optional(name.asString()) : std::nullopt;
    });
}

std::uint32_t SafeBoxDataProvider::getTotalPics() { return getTotalFilesWithEntityName("PicInfos"); }
std::uint32_t SafeBoxDataProvider::getTotalPicsWithDirId(std::int64_t dirId) { return getTotalFilesWithEntityName("PicInfos", dirId); }
std::uint64_t SafeBoxDataProvider::getTotalSizeOfPics() { return getTotalFileSizeWithEntityName("PicInfos"); }
std::uint64_t SafeBoxDataProvider::getTotalSizeOfPicsWithDirId(std::int64_t dirId) {
    return getTotalFileSizeWithEntityName("PicInfos", dirId);
}

// ---- Videos ----

int SafeBoxDataProvider::addVideoWithFilePath(const std::optional<std::string>& path, const std::optional<fnd::Data>& thumbPic,
                                              std::optional<std::int64_t> dirId, int source, double duration,
                                              const std::optional<std::string>& notes) {
    if (!path && !thumbPic) return SafeBoxCode::kEmpty;
    if (!dirId) return SafeBoxCode::kNoFolder;
    auto key = keyCopy();
    if (!key || !usableDuration(duration) || !path || !storeIsOpen()) return SafeBoxCode::kFailed;
    // The plain video (in the vault's temporary folder, or the picker's) is enciphered into a new
    // file of the video folder; it never lies there plain, so no kill leaves it so. Its thumbnail
    // goes first and the video last: a kill leaves either a thumbnail alone, which the next login
    // removes, or both, which it takes in.
    const std::string video = fnd::path::join(videoFolderPath(), fnd::path::lastComponent(*path));
    const std::string thumbName = getThumbImageName(video);
    const std::string thumbPath = fnd::path::join(videoThumbFolderPath(), thumbName);
    int code = SafeBoxCode::kFailed;
    storeMediaWithFormat(thumbPic.value_or(fnd::Data{}), *key, thumbPath, &code, kThumbnailFile);
    if (code == SafeBoxCode::kOk) {
        fnd::FileManager::createDirectory(videoFolderPath());
        code = AudioEncodeFile::convertFileIntoPath(*path, video, *key, kVideoFile);
    }
    if (video != *path) removeFile(*path);
    if (code != SafeBoxCode::kOk) {
        removeFile(video);
        removeFile(thumbPath);
        return code;
    }
    const std::uint64_t size = fnd::FileManager::fileSize(video) + fnd::FileManager::fileSize(thumbPath);
    return inStore(SafeBoxCode::kFailed, [&](store::Context& c) {
        const fnd::Date now = fnd::Clock::now();
        const std::uint64_t fid = nextFid(c, "PicInfos", "NextUnusedImageFid");
        Object row = newItem(c, "VideoInfos", fid, dirId, thumbName + "." + fnd::path::extension(video), size, now);
        if (!row) return SafeBoxCode::kFailed;
        row->setValue(source, "source");
        row->setValue("视频" + std::to_string(fid), "title");
        row->setValue(mediaEncodeWithFormat(fnd::bytesOf(notes.value_or(madeAndLasting(now, duration))), *key), "notes");
        row->setValue(duration, "duration");
        return saveOrDiscard(c, {row}) ? SafeBoxCode::kOk : SafeBoxCode::kFailed;
    });
}

void SafeBoxDataProvider::removeVideo(const Object& video) { removeRows({video}); }
void SafeBoxDataProvider::removeVideos(const Objects& videos) { removeRows(videos); }
std::optional<SafeBoxDataProvider::Objects> SafeBoxDataProvider::getAllVideosWithDirId(std::int64_t dirId, bool ascending) {
    return getAllFileInfosWithEntityName("VideoInfos", dirId, ascending);
}
std::uint32_t SafeBoxDataProvider::getTotalVideos() { return getTotalFilesWithEntityName("VideoInfos"); }
std::uint32_t SafeBoxDataProvider::getTotalVideosWithDirId(std::int64_t dirId) { return getTotalFilesWithEntityName("VideoInfos", dirId); }
std::uint64_t SafeBoxDataProvider::getTotalSizeOfVideos() { return getTotalFileSizeWithEntityName("VideoInfos"); }
std::uint64_t SafeBoxDataProvider::getTotalSizeOfVideosWithDirId(std::int64_t dirId) {
    return getTotalFileSizeWithEntityName("VideoInfos", dirId);
}

// ---- Recordings ----

std::string SafeBoxDataProvider::getAudioFilePath() { return fnd::path::join(audioFolderPath(), getUniqueFileName() + ".caf"); }

int SafeBoxDataProvider::recordAudio(const std::string& path, std::optional<std::int64_t> dirId, double duration,
                                     const std::string& key, const std::optional<std::string>& title,
                                     const std::optional<std::string>& notes) {
    const std::uint64_t size = fnd::FileManager::fileSize(path);
    return inStore(SafeBoxCode::kFailed, [&](store::Context& c) {
        const fnd::Date now = fnd::Clock::now();
        const std::uint64_t fid = nextFid(c, "AudioInfos", "NextUnusedAudioId");
        Object audio = newItem(c, "AudioInfos", fid, dirId, fnd::path::lastComponent(path), size, now);
        if (!audio) return SafeBoxCode::kFailed;
        audio->setValue(title.value_or(defaultTitle("Audio", fid)), "title");
        audio->setValue(mediaEncodeWithFormat(fnd::bytesOf(notes.value_or(madeAndLasting(now, duration))), key), "notes");
        audio->setValue(duration, "duration");
        return saveOrDiscard(c, {audio}) ? SafeBoxCode::kOk : SafeBoxCode::kFailed;
    });
}

void SafeBoxDataProvider::addAudioWithFilePath(const std::string& path, std::optional<std::int64_t> dirId,
                                               const std::optional<std::string>& title, const std::optional<std::string>& notes,
                                               int* error) {
    int code = SafeBoxCode::kFailed;
    bool readFailed = false;
    const auto layout = dev::MediaAsset(path).pcmLayout(&readFailed);
    const double duration = layout ? layout->duration() : 0;
    auto key = keyCopy();
    if (readFailed) {
        code = SafeBoxCode::kReadFailed;
    } else if (usableDuration(duration) && key && storeIsOpen()) {
        // Enciphered into a new file renamed over the recording: a kill leaves the plain CAF whole
        // (taken in at the next login) or the finished container, never a mix.
        code = AudioEncodeFile::convertFileIntoPath(path, path, *key, kRecordingFile);
        if (code == SafeBoxCode::kOk) code = recordAudio(path, dirId, duration, *key, title, notes);
    }
    // A recording that failed a read may be whole: it stays plain, and a later login takes it in.
    if (code != SafeBoxCode::kOk && code != SafeBoxCode::kReadFailed) removeFile(path);
    if (error) *error = code;
}

int SafeBoxDataProvider::addAudioWithData(const std::optional<fnd::Data>& data, std::optional<std::int64_t> dirId,
                                          const std::optional<std::string>& title, const std::optional<std::string>& notes) {
    if (!data) return SafeBoxCode::kEmpty;
    auto key = keyCopy();
    if (!key || !storeIsOpen()) return SafeBoxCode::kFailed;
    const std::string name = getUniqueFileName();
    const std::string path = fnd::path::join(audioFolderPath(), name);
    int code = SafeBoxCode::kFailed;
    const std::uint64_t size = storeMediaWithFormat(*data, *key, path, &code, kRecordingFile);
    if (code == SafeBoxCode::kOk) {
        code = inStore(SafeBoxCode::kFailed, [&](store::Context& c) {
            const std::uint64_t fid = nextFid(c, "AudioInfos", "NextUnusedAudioId");
            Object audio = newItem(c, "AudioInfos", fid, dirId, name, size, fnd::Clock::now());
            if (!audio) return SafeBoxCode::kFailed;
            if (title) audio->setValue(*title, "title");
            if (notes) audio->setValue(mediaEncodeWithFormat(fnd::bytesOf(*notes), *key), "notes");
            return saveOrDiscard(c, {audio}) ? SafeBoxCode::kOk : SafeBoxCode::kFailed;
        });
    }
    if (code != SafeBoxCode::kOk) removeFile(path);
    return code;
}

bool SafeBoxDataProvider::setAudioTitle(const Object& audio, const std::string& title) {
    return inStore(false, [&](store::Context& c) {
        if (!audio || !isCurrent(c, audio)) return false;
        audio->setValue(title, "title");
        return saveOrDiscard(c, {}, {audio});
    });
}

bool SafeBoxDataProvider::removeAudio(const Object& audio) { return removeRows({audio}); }
void SafeBoxDataProvider::removeAudios(const Objects& audios) { removeRows(audios); }
std::optional<SafeBoxDataProvider::Objects> SafeBoxDataProvider::getAllAudiosWithDirId(std::int64_t dirId, bool ascending) {
    return getAllFileInfosWithEntityName("AudioInfos", dirId, ascending);
}
std::uint32_t SafeBoxDataProvider::getTotalAudios() { return getTotalFilesWithEntityName("AudioInfos"); }
std::uint32_t SafeBoxDataProvider::getTotalAudiosWithDirId(std::int64_t dirId) { return getTotalFilesWithEntityName("AudioInfos", dirId); }
std::uint64_t SafeBoxDataProvider::getTotalSizeOfAudios() { return getTotalFileSizeWithEntityName("AudioInfos"); }
std::uint64_t SafeBoxDataProvider::getTotalSizeOfAudiosWithDirId(std::int64_t dirId) {
    return getTotalFileSizeWithEntityName("AudioInfos", dirId);
}

// ---- Notes ----

int SafeBoxDataProvider::addNoteWithString(const std::optional<std::string>& text, std::optional<std::int64_t> dirId,
                                           const std::optional<std::string>& title) {
    auto key = keyCopy();
    // Nothing stored is never reported as stored.
    if (!key) return SafeBoxCode::kFailed;
    return inStore(SafeBoxCode::kFailed, [&](store::Context& c) {
        const fnd::Data notes = text ? mediaEncodeWithFormat(fnd::bytesOf(*text), *key) : fnd::Data{};
        const std::uint64_t fid = nextFid(c, "NoteInfos", "NextUnusedNoteId");
        Object note = newItem(c, "NoteInfos", fid, dirId, getUniqueFileName(), notes.size(), fnd::Clock::now());
        if (!note) return SafeBoxCode::kFailed;
        if (text) note->setValue(notes, "notes");
        note->setValue(title && !title->empty() ? *title : defaultTitle("Note", fid), "title");
        return saveOrDiscard(c, {note}) ? SafeBoxCode::kOk : SafeBoxCode::kFailed;
    });
}

int SafeBoxDataProvider::modifyNoteInfo(const Object& note, const std::optional<std::string>& text, std::optional<std::int64_t>,
                                        const std::optional<std::string>& title) {
    auto key = keyCopy();
    if (!key) return SafeBoxCode::kFailed;
    return inStore(SafeBoxCode::kFailed, [&](store::Context& c) {
        if (!isCurrent(c, note)) return SafeBoxCode::kFailed;
        if (text) note->setValue(mediaEncodeWithFormat(fnd::bytesOf(*text), *key), "notes");
        note->setValue(static_cast<long long>(note->valueForKey("notes").asData().size()), "filesize");
        note->setValue(fnd::Clock::now(), "modifiedTime");
        // An empty title stays empty; only a missing one takes the default.
        note->setValue(title ? *title : defaultTitle("Note", std::uint64_t(note->valueForKey("fid").asInt())), "title");
        return saveOrDiscard(c, {}, {note}) ? SafeBoxCode::kOk : SafeBoxCode::kFailed;
    });
}

std::optional<std::string> SafeBoxDataProvider::getNoteContentWithNoteInfos(const Object& note) {
    auto key = keyCopy();
    if (!key || !note) return std::nullopt;
    const fnd::Data notes = inStore(fnd::Data{}, [&](store::Context&) { return note->valueForKey("notes").asData(); });
    auto plain = mediaDecodeWithFormat(notes, *key);
    if (!plain) return std::nullopt;
    return std::string(plain->begin(), plain->end());
}

bool SafeBoxDataProvider::removeNote(const Object& note) { return removeRows({note}); }
void SafeBoxDataProvider::removeNotes(const Objects& notes) { removeRows(notes); }
std::optional<SafeBoxDataProvider::Objects> SafeBoxDataProvider::getAllNotesWithDirId(std::int64_t dirId, bool ascending) {
    return getAllFileInfosWithEntityName("NoteInfos", dirId, ascending);
}
std::uint32_t SafeBoxDataProvider::getTotalNotes() { return getTotalFilesWithEntityName("NoteInfos"); }
std::uint32_t SafeBoxDataProvider::getTotalNotesWithDirId(std::int64_t dirId) { return getTotalFilesWithEntityName("NoteInfos", dirId); }
std::uint64_t SafeBoxDataProvider::getTotalSizeOfNotes() { return getTotalFileSizeWithEntityName("NoteInfos"); }
std::uint64_t SafeBoxDataProvider::getTotalSizeOfNotesWithDirId(std::int64_t dirId) {
    return getTotalFileSizeWithEntityName("NoteInfos", dirId);
}

// ---- Files and records ----

namespace {

// Records of files taken back go in one save per this many: a save per record forces the store to
// the disk once each, which holds a login over thousands of pictures for tens of seconds.
constexpr std::size_t kRecordBatch = 256;

// The names of a folder, but for files a writer is still making beside their target: the launch's
// sweep removes those once their writer is gone. A folder that is not there holds nothing; one that
// cannot be read gives no names at all, as its files are there but unseen.
std::optional<std::set<std::string>> namesIn(const std::string& folder) {
    std::set<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return ec == std::errc::no_such_file_or_directory ? std::optional(names) : std::nullopt;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!fnd::FileManager::isTemporaryName(name)) names.insert(std::move(name));
    }
    if (ec) return std::nullopt;
    return names;
}

// Removes the files of a folder listed now whose name is not among those kept.
void removeAllBut(const std::string& folder, const std::set<std::string>& kept) {
    for (const std::string& name : namesIn(folder).value_or(std::set<std::string>{}))
        if (!kept.count(name)) fnd::FileManager::removeItem(fnd::path::join(folder, name));
}

// When a recovered item was put in: its main file's last change, the nearest to its lost record.
fnd::Date madeAt(const std::string& path) {
    auto attributes = fnd::FileManager::attributes(path);
    return attributes ? attributes->modified : fnd::Clock::now();
}

// Whether a copy made again beside a file taken back was stored, or can never be made (nothing to
// make it from): either way the item can be recorded now. Short of room, or refused by the disk,
// the item waits for a login that can make it.
bool copyDone(int code) { return code == SafeBoxCode::kOk || code == SafeBoxCode::kEmpty; }

// Short of room, a copy is refused with kNoSpace: the vault keeps its reserve free.
bool refusedForRoom(int code) { return code == SafeBoxCode::kNoSpace; }

}  // namespace

std::optional<std::int64_t> SafeBoxDataProvider::folderForRecovered(int fileType) {
    if (fileType == SafeBoxFileType::kPicture) {
        // The default album, as every launch makes it.
        if (createDefaultDirectory(kDefaultPictureAlbumName, fileType) != SafeBoxCode::kOk) return std::nullopt;
        return 0;
    }
    // The folder the kind's screen lists, made as that screen makes it when there is none.
    const bool video = fileType == SafeBoxFileType::kVideo;
    const bool ascending = video ? isSortedByAscending() : true;
    auto dirs = getAllDirectoriesWithFileType(fileType, ascending);
    if (!dirs || dirs->empty()) {
        createDirectory(video ? fnd::localizedString("My video") : "Default Audio", fileType);
        dirs = getAllDirectoriesWithFileType(fileType, ascending);
    }
    if (!dirs || dirs->empty()) return std::nullopt;
    return (video ? dirs->front() : dirs->back())->valueForKey("dirId").asInt();
}

SafeBoxDataProvider::FoundCheck SafeBoxDataProvider::checkFoundPicture(const std::string& name, const std::string& key,
                                                                      FoundFile* found) {
    const std::string path = fnd::path::join(imageFolderPath(), name);
    int code = 0;
    auto original = readHeadFile(path, key, &code);
    if (!original) return code == SafeBoxCode::kEmpty || code == SafeBoxCode::kBadSizeField ? FoundCheck::Broken : FoundCheck::Unchecked;
    const std::string fullPath = fnd::path::join(imageFullScreenFolderPath(), name);
    const std::string thumbPath = fnd::path::join(imageThumbFolderPath(), name);
    // A copy beside it that does not decipher is made again from the picture, as an import makes
    // it; one that failed a read may be whole, and is kept as it is until a login can read it.
    int fullCode = 0, thumbCode = 0;
    const bool fullWhole = readHeadFile(fullPath, key, &fullCode).has_value();
    const bool thumbWhole = readHeadFile(thumbPath, key, &thumbCode).has_value();
    if (fullCode == SafeBoxCode::kReadFailed || thumbCode == SafeBoxCode::kReadFailed) return FoundCheck::Unchecked;
    if (!fullWhole || !thumbWhole) {
        // A picture no decoder reads keeps its record all the same: it is the user's.
        auto image = ui::Image::imageWithData(*original);
        auto full = image ? fullScreenImage(image) : nullptr;
        auto thumb = image ? thumbImage(*image) : nullptr;
        if (full && !fullWhole) storeMediaWithFormat(full->jpegData(0.6), key, fullPath, &fullCode);
        if (thumb && !thumbWhole) storeMediaWithFormat(thumb->jpegData(0.7), key, thumbPath, &thumbCode);
        const bool fullLeft = full && !fullWhole && !copyDone(fullCode), thumbLeft = thumb && !thumbWhole && !copyDone(thumbCode);
        if (fullLeft || thumbLeft)
            return (fullLeft && refusedForRoom(fullCode)) || (thumbLeft && refusedForRoom(thumbCode)) ? FoundCheck::WaitsForRoom
                                                                                                     : FoundCheck::Unchecked;
    }
    found->name = name;
    found->size = fnd::FileManager::fileSize(path) + fnd::FileManager::fileSize(fullPath) + fnd::FileManager::fileSize(thumbPath);
    found->made = madeAt(path);
    return FoundCheck::Whole;
}

SafeBoxDataProvider::FoundCheck SafeBoxDataProvider::checkFoundVideo(const std::string& name, const std::string& key,
                                                                    FoundFile* found) {
    const std::string path = fnd::path::join(videoFolderPath(), name);
    int code = SafeBoxCode::kOk;
    // Read where it lies (only its head is enciphered): no plain copy, so no room is needed.
    auto plain = AudioEncodeFile::openPlain(path, key, &code);
    if (!plain) return code == SafeBoxCode::kFailed ? FoundCheck::Broken : FoundCheck::Unchecked;
    auto reader = dev::VideoReader::open(
        [&plain](std::uint64_t offset, void* out, std::size_t length) { return plain->read(offset, out, length); }, plain->size());
    const double duration = reader ? reader->duration() : 0;
    const std::string thumbPath = fnd::path::join(videoThumbFolderPath(), getThumbImageName(name));
    // A thumbnail is made again only when it is known not to be whole, from a video that read.
    int thumbCode = SafeBoxCode::kOk;
    const bool thumbWhole = AudioEncodeFile::openPlain(thumbPath, key, &thumbCode) != nullptr;
    if (plain->readFailed() || thumbCode == SafeBoxCode::kReadFailed) return FoundCheck::Unchecked;
    if (!thumbWhole) {
        const auto thumbnail = videoThumbnailData(reader.get());
        if (plain->readFailed()) return FoundCheck::Unchecked;
        storeMediaWithFormat(thumbnail, key, thumbPath, &code, kThumbnailFile);
        if (!copyDone(code)) return refusedForRoom(code) ? FoundCheck::WaitsForRoom : FoundCheck::Unchecked;
    }
    found->name = name;
    found->size = fnd::FileManager::fileSize(path) + fnd::FileManager::fileSize(thumbPath);
    found->made = madeAt(path);
    found->duration = usableDuration(duration) ? duration : 0;
    return FoundCheck::Whole;
}

bool SafeBoxDataProvider::recordFound(bool videos, std::int64_t dirId, const std::vector<FoundFile>& found, const std::string& key) {
    if (found.empty()) return true;
    return inStore(false, [&](store::Context& c) {
        Objects rows;
        for (const FoundFile& f : found) {
            // Pictures and videos draw from one counter.
            const std::uint64_t fid = nextFid(c, "PicInfos", "NextUnusedImageFid");
            Object row = newItem(c, videos ? "VideoInfos" : "PicInfos", fid, dirId, f.name, f.size, f.made);
            if (!row) break;
            rows.push_back(row);
            if (!videos) continue;
            row->setValue("视频" + std::to_string(fid), "title");
            row->setValue(mediaEncodeWithFormat(fnd::bytesOf(madeAndLasting(f.made, f.duration)), key), "notes");
            row->setValue(f.duration, "duration");
        }
        if (rows.size() == found.size()) return saveOrDiscard(c, rows);
        for (const Object& row : rows) c.deleteObject(row);
        return false;
    });
}

bool SafeBoxDataProvider::reconcileFilesWithRecords() {
    filesWaitingForRoom_ = 0;
    const auto key = keyCopy();
    if (!key) return false;
    struct Kind {
        const char* entity;
        std::string folder;       // the main file's
        std::set<std::string> listed;  // the main folder's names
        std::set<std::string> named;   // those a record names
        bool seen = true;              // false: the main folder could not be read, its names are unknown
    };
    Kind kinds[] = {
        {"PicInfos", imageFolderPath(), {}, {}},
        {"VideoInfos", videoFolderPath(), {}, {}},
        {"AudioInfos", audioFolderPath(), {}, {}},
    };
    // The records first, then the folders: a file an import finishes in between is taken for
    // unnamed and checked, never its record for one without a file.
    const bool read = inStore(false, [&](store::Context& c) {
        std::vector<std::pair<Kind*, Objects>> rows;
        for (Kind& kind : kinds) {
            auto fetched = fetch(c, kind.entity, nullptr);
            if (!fetched) return false;
            rows.emplace_back(&kind, std::move(*fetched));
        }
        Objects broken;
        for (auto& [kind, objects] : rows) {
            auto names = namesIn(kind->folder);
            kind->seen = names.has_value();
            kind->listed = std::move(names).value_or(std::set<std::string>{});
            for (const Object& row : objects) {
                // Only a file known to be gone takes its record with it: one that cannot be looked
                // at now (its folder without the right to search it) is still the user's.
                const std::string name = row->valueForKey("fileName").asString("");
                if (!name.empty() && (kind->listed.count(name) || !fnd::FileManager::doesNotExist(fnd::path::join(kind->folder, name)))) {
                    kind->named.insert(name);
                    continue;
                }
                broken.push_back(row);
            }
        }
        if (broken.empty()) return true;
        for (const Object& row : broken) c.deleteObject(row);
        if (saveChanges()) return true;
        c.rollback();
        return false;
    });
    if (!read) return false;

    // A picture, video or recording that no record names is the user's all the same when it is
    // whole: its record was lost with a store set aside, or a kill came between its files and its
    // record. Deletes remove the main file first, so a deleted one never comes back. Only what
    // does not read whole (a write cut short, the rest of a deleted item) is removed; what cannot
    // be judged or recorded now (no room, the store refusing, no folder) stays for a later login.
    auto unnamedOf = [](const Kind& kind) {
        std::vector<std::string> unnamed;
        std::set_difference(kind.listed.begin(), kind.listed.end(), kind.named.begin(), kind.named.end(), std::back_inserter(unnamed));
        return unnamed;
    };
    bool settled = true;
    // Files left for want of room: a copy refused for it, or a record the store could not take (nor
    // a folder make) while the disk is below the vault's reserve.
    std::uint32_t waitingForRoom = 0;
    auto leftWhenShortOfRoom = [&](std::size_t files) {
        if (usableFreeSpace() == 0) waitingForRoom += std::uint32_t(files);
    };
    // However the pass ends, the count is there for the screens to tell.
    struct Publish {
        std::atomic<std::uint32_t>& to;
        const std::uint32_t& count;
        ~Publish() { to = count; }
    } publish{filesWaitingForRoom_, waitingForRoom};
    std::set<std::string> broken[3];
    for (int k : {0, 1}) {
        Kind& kind = kinds[k];
        const std::vector<std::string> unnamed = unnamedOf(kind);
        if (unnamed.empty()) continue;
        const bool videos = k == 1;
        const auto dirId = folderForRecovered(videos ? SafeBoxFileType::kVideo : SafeBoxFileType::kPicture);
        if (!dirId) {
            settled = false;
            leftWhenShortOfRoom(unnamed.size());
            continue;
        }
        std::vector<FoundFile> batch;
        auto flush = [&] {
            if (!recordFound(videos, *dirId, batch, *key)) {
                settled = false;
                leftWhenShortOfRoom(batch.size());
            }
            batch.clear();
        };
        for (const std::string& name : unnamed) {
            FoundFile found;
            switch (videos ? checkFoundVideo(name, *key, &found) : checkFoundPicture(name, *key, &found)) {
                case FoundCheck::Whole: batch.push_back(std::move(found)); break;
                case FoundCheck::Broken: broken[k].insert(name); break;
                case FoundCheck::Unchecked: settled = false; break;
                case FoundCheck::WaitsForRoom:
                    settled = false;
                    ++waitingForRoom;
                    break;
            }
            if (batch.size() == kRecordBatch) flush();
        }
        flush();
    }
    // What is left of broken pictures and videos goes, and the copies and thumbnails beside no
    // main file that stays. Beside main files that could not be listed, every copy stays: which of
    // them have their main file is not known.
    for (const Kind& kind : kinds)
        if (!kind.seen) settled = false;
    std::set<std::string> pictures, videoThumbs;
    for (const std::string& name : kinds[0].listed)
        if (!broken[0].count(name)) pictures.insert(name);
    for (const std::string& name : kinds[1].listed)
        if (!broken[1].count(name)) videoThumbs.insert(fnd::path::deletingExtension(name));
    for (const std::string& name : broken[0]) fnd::FileManager::removeItem(fnd::path::join(kinds[0].folder, name));
    if (kinds[0].seen) {
        removeAllBut(imageFullScreenFolderPath(), pictures);
        removeAllBut(imageThumbFolderPath(), pictures);
    }
    for (const std::string& name : broken[1]) fnd::FileManager::removeItem(fnd::path::join(kinds[1].folder, name));
    if (kinds[1].seen) removeAllBut(videoThumbFolderPath(), videoThumbs);

    // Recordings: a plain one (recording ended by a kill, or its enciphering cut short) is
    // enciphered and recorded like any other; an enciphered one whose record was never saved comes
    // back when it deciphers whole.
    const std::vector<std::string> unnamed = unnamedOf(kinds[2]);
    if (unnamed.empty()) return settled;
    const auto audioDir = folderForRecovered(SafeBoxFileType::kAudio);
    if (!audioDir) {
        leftWhenShortOfRoom(unnamed.size());
        return false;
    }
    for (const std::string& name : unnamed) {
        const std::string path = fnd::path::join(audioFolderPath(), name);
        bool readFailed = false;
        auto layout = dev::MediaAsset(path).pcmLayout(&readFailed);
        if (readFailed) {
            settled = false;
            continue;
        }
        if (layout) {
            // A recording that holds no sound is nothing to keep.
            if (!usableDuration(layout->duration())) {
                fnd::FileManager::removeItem(path);
                continue;
            }
            // Enciphered into a new file renamed over it: a kill, or a failure, leaves the plain
            // recording whole or the finished container, which a later login takes back.
            const int code = AudioEncodeFile::convertFileIntoPath(path, path, *key, kRecordingFile);
            if (code != SafeBoxCode::kOk || recordAudio(path, audioDir, layout->duration(), *key) != SafeBoxCode::kOk) {
                settled = false;
                if (refusedForRoom(code)) ++waitingForRoom;
                else leftWhenShortOfRoom(1);
            }
            continue;
        }
        int code = SafeBoxCode::kOk;
        auto plain = AudioEncodeFile::openPlain(path, *key, &code);
        if (!plain) {
            if (code == SafeBoxCode::kFailed) fnd::FileManager::removeItem(path);
            else settled = false;
            continue;
        }
        // Its length is read where it lies; a whole recording whose length is not there to read
        // is kept all the same, with none.
        auto pcm = dev::readPcmLayout(
            [&plain](std::uint64_t offset, void* out, std::size_t length) { return plain->read(offset, out, length) == long(length); },
            plain->size());
        const bool lengthUnread = plain->readFailed();
        plain.reset();
        if (lengthUnread) {
            settled = false;
            continue;
        }
        const double duration = pcm && usableDuration(pcm->duration()) ? pcm->duration() : 0;
        if (recordAudio(path, audioDir, duration, *key) != SafeBoxCode::kOk) {
            settled = false;
            leftWhenShortOfRoom(1);
        }
    }
    return settled;
}
