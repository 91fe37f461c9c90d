#include "ZadiviDav/Data/AudioDataInfoManager.h"

#include <ctime>
#include <map>
#include <memory>
#include <random>

#include "Foundation/CrashPoint.h"
#include "Foundation/FileManager.h"
#include "Foundation/KeyedArchiver.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/Sandbox.h"
#include "ZadiviDav/Data/MutableData+SafeBox.h"
#include "ZadiviDav/Data/SafeBoxSettings.h"
#include "ZadiviDav/Data/String+SafeBox.h"

namespace {

constexpr std::uint16_t kVaultType = 2;
constexpr const char* kStoreName = "AppDataInfos.db";
constexpr const char* kNewStoreVersion = "1.0.1";
constexpr std::uint64_t kRecordHead = 13;  // id, kind, length
constexpr std::uint64_t kPadLength = 8;
constexpr std::uint64_t kMaxStoreBytes = 1 << 20;  // a credential store is a few hundred bytes

std::uint64_t le(const std::uint8_t* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= std::uint64_t(p[i]) << (8 * i);
    return v;
}

// One record of a plain store, checked to lie wholly inside it.
struct CredentialRecord {
    std::uint32_t id = 0;
    std::uint64_t start = 0;
    std::uint64_t valueLength = 0;
    std::uint64_t next = 0;
};

// The record at offset, or nothing when its header, value or pad would leave the store (with the
// additions done so that no length can wrap around).
std::optional<CredentialRecord> recordAt(const fnd::Data& s, std::uint64_t offset) {
    if (offset > s.size() || s.size() - offset < kRecordHead) return std::nullopt;
    const std::uint8_t* p = s.data() + offset;
    std::uint64_t length = le(p + 5, 8);
    if (length < kPadLength || length > s.size() - offset - kRecordHead) return std::nullopt;
    return CredentialRecord{std::uint32_t(le(p, 4)), offset, length - kPadLength, offset + kRecordHead + length};
}

// The index file is a keyed archive of a dictionary from user type to index, both numbers, as
// the phone's archiver writes it. Nothing when it is there but cannot be read now (`error` says
// why): whether a save was cut short, and which copy holds the store, is then not known.
std::optional<std::map<std::int64_t, std::int64_t>> readIndexArchive(const std::string& path, int* error = nullptr) {
    std::map<std::int64_t, std::int64_t> out;
    int readError = 0;
    auto bytes = fnd::FileManager::readFile(path, 1 << 16, &readError);
    if (error) *error = readError;
    if (!bytes && fnd::FileManager::cannotReadNow(readError)) return std::nullopt;
    if (!bytes) return out;
    fnd::KeyedUnarchiver archive(*bytes);
    for (const auto& [k, v] : archive.decodeDictionary("root").value_or(std::vector<std::pair<fnd::Value, fnd::Value>>{}))
        if (k.isInteger() && v.isInteger()) out[k.asInt()] = v.asInt();
    return out;
}

bool writeIndexArchive(const std::string& path, const std::map<std::int64_t, std::int64_t>& entries) {
    std::vector<std::pair<fnd::Value, fnd::Value>> pairs;
    for (const auto& [k, v] : entries) pairs.emplace_back(fnd::Value(k), fnd::Value(v));
    fnd::KeyedArchiver archiver;
    archiver.encodeDictionary(pairs, "root");
    return fnd::FileManager::writeFile(path, archiver.finishEncoding());
}

// Copies a file through an atomic write, so the target holds either its old bytes or all new ones.
// Every copy holds the scrambled password record, so none is readable by others.
bool copyAtomically(const std::string& from, const std::string& to) {
    auto bytes = fnd::FileManager::readFile(from, kMaxStoreBytes);
    return bytes && fnd::FileManager::writeOwnerOnlyFile(to, *bytes);
}

void postSaveChangesError() { fnd::NotificationCenter::defaultCenter().post("SaveChangesError"); }

// A scrambled store whose records all lie wholly inside it.
bool storeReadsBack(const std::string& path) {
    auto raw = fnd::FileManager::readFile(path, kMaxStoreBytes);
    auto plain = raw ? AudioDataInfoManager::deserialize(*raw) : std::nullopt;
    if (!plain || plain->empty()) return false;
    for (std::uint64_t offset = 0; offset < plain->size();) {
        auto r = recordAt(*plain, offset);
        if (!r) return false;
        offset = r->next;
    }
    return true;
}

}  // namespace

AudioDataInfoManager& AudioDataInfoManager::sharedAudioDataInfoManager() {
    static AudioDataInfoManager* instance = [] {
        auto* m = new AudioDataInfoManager;
        fnd::Sandbox::addResetHook([m] { m->setStrVersion({}); });
        return m;
    }();
    return *instance;
}

std::string AudioDataInfoManager::strVersion() const {
    std::lock_guard lock(mutex_);
    return strVersion_;
}

void AudioDataInfoManager::setStrVersion(const std::string& version) {
    std::lock_guard lock(mutex_);
    strVersion_ = version;
}

// ---- The scramble ----

fnd::Data AudioDataInfoManager::mixer(const fnd::Data& plain) {
    // Not a secret: the rotation only has to vary between saves.
    std::minstd_rand engine(static_cast<unsigned>(std::time(nullptr)));
    return mixer(plain, unsigned(engine() % safeBoxCredentialChunkCount()));
}

fnd::Data AudioDataInfoManager::mixer(const fnd::Data& plain, unsigned rotation) {
    const std::size_t N = safeBoxCredentialChunkCount();
    const std::size_t L = plain.size();
    const std::size_t chunk = L / N;
    rotation %= unsigned(N);
    fnd::Data out;
    out.reserve(L + 2);
    appendUint16(out, std::uint16_t(rotation));
    for (std::size_t i = 0; i < N; ++i) {
        const std::size_t c = (rotation + i) % N;
        const std::size_t start = c * chunk;
        const std::size_t length = (c == N - 1) ? L - start : chunk;
        out.insert(out.end(), plain.begin() + std::ptrdiff_t(start), plain.begin() + std::ptrdiff_t(start + length));
    }
    return out;
}

std::optional<fnd::Data> AudioDataInfoManager::deserialize(const fnd::Data& file) {
    if (file.size() < 2) return std::nullopt;
    const std::size_t N = safeBoxCredentialChunkCount();
    const std::size_t rotation = std::size_t(le(file.data(), 2)) % N;
    const std::size_t L = file.size() - 2;
    const std::size_t chunk = L / N;
    fnd::Data plain(L);
    std::size_t from = 2;
    for (std::size_t i = 0; i < N; ++i) {
        const std::size_t c = (rotation + i) % N;
        const std::size_t start = c * chunk;
        const std::size_t length = (c == N - 1) ? L - start : chunk;
        std::copy_n(file.begin() + std::ptrdiff_t(from), length, plain.begin() + std::ptrdiff_t(start));
        from += length;
    }
    return plain;
}

// ---- Records ----

fnd::Data AudioDataInfoManager::replaceOldData(const fnd::Data& store, const fnd::Data& value, std::uint32_t paraId) {
    if (store.empty()) return store;
    std::uint64_t offset = 0;
    while (offset < store.size()) {
        auto r = recordAt(store, offset);
        if (!r) break;
        if (r->id == paraId) {
            fnd::Data out(store.begin(), store.begin() + std::ptrdiff_t(r->start));
            appendRecord(out, paraId, 6, value.data(), value.size());
            out.insert(out.end(), store.begin() + std::ptrdiff_t(r->next), store.end());
            return out;
        }
        offset = r->next;
    }
    fnd::Data out = store;
    appendRecord(out, paraId, 6, value.data(), value.size());
    return out;
}

std::optional<AudioDataInfo> AudioDataInfoManager::getAudioInfoWithData(const fnd::Data& plain) {
    using namespace AudioDataRecord;
    if (plain.empty()) return std::nullopt;
    AudioDataInfo info;
    std::optional<std::string> version;
    std::uint64_t offset = 0;
    while (offset < plain.size()) {
        auto r = recordAt(plain, offset);
        if (!r) return std::nullopt;  // a damaged store yields no record at all
        const std::uint8_t* v = plain.data() + r->start + kRecordHead;
        fnd::Data bytes(v, v + r->valueLength);
        switch (r->id) {
            case kVersion: version = std::string(bytes.begin(), bytes.end()); break;
            case kUid:
            case kFormatId:
                if (r->valueLength >= 2) {
                    auto n = std::uint16_t(le(v, 2));
                    if (n != 0) (r->id == kUid ? info.uid : info.formatID) = n;
                }
                break;
            case kFormatData: info.formatData = std::move(bytes); break;
            case kAudioFileData: info.audioFileData = std::move(bytes); break;
            case kAudioSampleRate: info.audioSampleRate = std::move(bytes); break;
            case kAudioFileName: info.audioFileName = std::string(bytes.begin(), bytes.end()); break;
            case kAudioBitRate:
                if (r->valueLength >= 1) info.audioBitRate = v[0] != 0;
                break;
            default: break;
        }
        offset = r->next;
    }
    info.len = plain.size();
    if (version) setStrVersion(*version);
    return info;
}

// ---- Files ----

std::optional<std::string> AudioDataInfoManager::getFilePathWithType(std::uint16_t type, std::int64_t index) {
    if (type != kVaultType || index < 0) return std::nullopt;
    const std::string folder = coreDataFolderPath();
    if (index == 0) return fnd::path::join(folder, kStoreName);
    const std::string base = fnd::path::deletingExtension(kStoreName);
    const std::string ext = fnd::path::extension(kStoreName);
    return fnd::path::join(folder, base + std::to_string(index) + "." + ext);
}

std::string AudioDataInfoManager::getCurrentFileNamePathWithType(std::uint16_t type) {
    return fnd::path::join(coreDataFolderPath(), "save" + std::to_string(type) + ".plist");
}

std::optional<std::int64_t> AudioDataInfoManager::getFileIndexWithType(std::uint16_t type, int* error) {
    auto entries = readIndexArchive(getCurrentFileNamePathWithType(type), error);
    if (!entries) return std::nullopt;
    auto it = entries->find(type);
    return (it == entries->end() || it->second < 0) ? 0 : it->second;
}

bool AudioDataInfoManager::storeIndex(std::uint16_t type, std::int64_t index) {
    fnd::FileManager::createDirectory(coreDataFolderPath());
    const std::string path = getCurrentFileNamePathWithType(type);
    auto entries = readIndexArchive(path);
    if (!entries) return false;
    (*entries)[type] = index;
    return writeIndexArchive(path, *entries);
}

bool AudioDataInfoManager::doneBackupWithType(std::uint16_t type, std::int64_t index) { return storeIndex(type, index); }
bool AudioDataInfoManager::saveDoneWithType(std::uint16_t type, std::int64_t index) { return storeIndex(type, index); }

std::optional<std::string> AudioDataInfoManager::getBakFilePathWithType(std::uint16_t type) {
    const auto k = getFileIndexWithType(type);
    if (!k) return std::nullopt;
    return getFilePathWithType(type, *k + 1);
}

std::string AudioDataInfoManager::getTestPath() { return getAudioFilePathWithFormat(kVaultType); }

std::string AudioDataInfoManager::getAudioFilePathWithFormat(std::uint16_t type) {
    std::lock_guard lock(mutex_);
    return recoveredStorePath(type).value_or(fnd::path::join(coreDataFolderPath(), kStoreName));
}

std::optional<std::string> AudioDataInfoManager::recoveredStorePath(std::uint16_t type, int* error) {
    const std::string folder = coreDataFolderPath();
    fnd::FileManager::createDirectory(folder);
    const std::string store = fnd::path::join(folder, kStoreName);
    // An index that cannot be read now may name a backup that undoes a save cut short: until it
    // reads, the store is neither taken as it is nor put back, and no copy is removed.
    const std::optional<std::int64_t> index = getFileIndexWithType(type, error);
    if (!index) return std::nullopt;
    const std::int64_t k = *index;
    if (k == 0) {
        // A save that died after its index went back to 0 leaves its backup: the store as it was
        // before, which still opens with the password just replaced. With the store known good it
        // is of no more use.
        auto leftover = getFilePathWithType(type, 1);
        if (leftover && fnd::FileManager::fileExists(*leftover) && storeReadsBack(store))
            fnd::FileManager::removeItem(*leftover);
        return store;
    }
    auto backup = getFilePathWithType(type, k);
    if (!backup || !fnd::FileManager::fileExists(*backup)) {
        // The index names a backup that is not there: the store file is the only copy, so it
        // stays, and the stale index goes.
        storeIndex(type, 0);
        return store;
    }
    // The store is replaced in one step from the backup; it is never removed first.
    if (!copyAtomically(*backup, store)) return *backup;
    if (storeIndex(type, 0)) fnd::FileManager::removeItem(*backup);
    return store;
}

std::optional<fnd::Data> AudioDataInfoManager::getAudioDataWithFormat(std::uint16_t type, int* error) {
    std::lock_guard lock(mutex_);
    if (error) *error = 0;
    if (type != kVaultType) return std::nullopt;
    const auto store = recoveredStorePath(type, error);
    if (!store) return std::nullopt;
    return fnd::FileManager::readFile(*store, kMaxStoreBytes, error);
}

std::optional<fnd::Data> AudioDataInfoManager::getMutableAudioDataWithFormat(std::uint16_t type) {
    std::lock_guard lock(mutex_);
    if (type != kVaultType) return std::nullopt;
    int error = 0;
    if (auto raw = getAudioDataWithFormat(type, &error)) {
        auto plain = deserialize(*raw);
        // Only a store that reads back is built on; appending to a damaged one would save a store
        // that can never be read.
        if (plain && getAudioInfoWithData(*plain)) return plain;
    } else if (fnd::FileManager::cannotReadNow(error)) {
        // A store there that does not read now is nothing to build on, nor to begin afresh over.
        return std::nullopt;
    }
    fnd::Data fresh;
    appendString(fresh, kNewStoreVersion, AudioDataRecord::kVersion);
    appendUInt16(fresh, type, AudioDataRecord::kUserType);
    setStrVersion(kNewStoreVersion);
    return fresh;
}

bool AudioDataInfoManager::writeData(const fnd::Data& data, const std::string& path, const std::string&, std::uint16_t) {
    return fnd::FileManager::writeOwnerOnlyFile(path, data);
}

bool AudioDataInfoManager::saveChangeWithData(const fnd::Data& plain, const std::string& filePath, std::uint16_t type) {
    std::lock_guard lock(mutex_);
    auto fail = [] {
        postSaveChangesError();
        return false;
    };
    const fnd::Data scrambled = mixer(plain);
    const std::optional<std::int64_t> index = getFileIndexWithType(type);
    if (!index) return fail();
    const std::int64_t k = *index;
    auto backup = getFilePathWithType(type, k + 1);
    if (!backup) return fail();
    fnd::FileManager::removeItem(*backup);
    if (!fnd::FileManager::fileExists(filePath)) {
        if (!doneBackupWithType(type, k)) return fail();
    } else {
        if (!copyAtomically(filePath, *backup)) return fail();
        fnd::crashPoint("credential-save.backup-copied");
        if (!doneBackupWithType(type, k + 1)) {
            fnd::FileManager::removeItem(*backup);
            return fail();
        }
        fnd::crashPoint("credential-save.backup-indexed");
    }
    // The write is atomic, so on failure the store file still holds the last good copy: it is
    // never removed, and the index goes back to it.
    if (!writeData(scrambled, filePath, *backup, type)) {
        if (saveDoneWithType(type, k)) fnd::FileManager::removeItem(*backup);
        return fail();
    }
    fnd::crashPoint("credential-save.store-written");
    // Until the index is back at k a later access restores the backup, which undoes this save;
    // so the save only counts once the index is stored.
    if (!saveDoneWithType(type, k)) return fail();
    fnd::crashPoint("credential-save.index-restored");
    fnd::FileManager::removeItem(*backup);
    return true;
}

// ---- Operations ----

std::optional<AudioDataInfo> AudioDataInfoManager::getAudioDataInfoWithFormat(std::uint16_t type, int* error) {
    std::lock_guard lock(mutex_);
    auto raw = getAudioDataWithFormat(type, error);
    if (!raw) return std::nullopt;
    auto plain = deserialize(*raw);
    if (!plain) return std::nullopt;
    return getAudioInfoWithData(*plain);
}

bool AudioDataInfoManager::isAudioFormat(std::uint16_t type) {
    auto info = getAudioDataInfoWithFormat(type);
    return info && !info->formatData.empty();
}

bool AudioDataInfoManager::createAudio(const fnd::Data& formatData, const fnd::Data& fileName,
                                       const std::optional<std::string>& version, std::uint16_t type) {
    std::lock_guard lock(mutex_);
    auto store = getMutableAudioDataWithFormat(type);
    if (!store) return false;
    AudioDataInfo info;
    info.uid = type;
    info.formatID = type;
    info.formatData = formatData;
    info.audioFileData = fileName;
    fnd::Data records = info.serialize();
    if (records.empty()) return false;
    store->insert(store->end(), records.begin(), records.end());
    if (version) {
        *store = replaceOldData(*store, fnd::Data(version->begin(), version->end()), AudioDataRecord::kVersion);
        setStrVersion(*version);
    }
    return saveChangeWithData(*store, getAudioFilePathWithFormat(type), type);
}

bool AudioDataInfoManager::changeRecords(std::uint16_t type, const std::function<fnd::Data(fnd::Data)>& change) {
    std::lock_guard lock(mutex_);
    auto raw = getAudioDataWithFormat(type);
    if (!raw) return false;
    auto plain = deserialize(*raw);
    // Nothing to change: saving would turn a missing store into an empty one.
    if (!plain || plain->empty()) return false;
    return saveChangeWithData(change(std::move(*plain)), getAudioFilePathWithFormat(type), type);
}

bool AudioDataInfoManager::reEncode(const fnd::Data& formatData, const fnd::Data& fileName, std::uint16_t type) {
    return changeRecords(type, [&](fnd::Data s) {
        s = replaceOldData(s, formatData, AudioDataRecord::kFormatData);
        return replaceOldData(s, fileName, AudioDataRecord::kAudioFileData);
    });
}

bool AudioDataInfoManager::reEncode(const fnd::Data& formatData, const fnd::Data& fileName, const std::string& version,
                                    std::uint16_t type) {
    bool ok = changeRecords(type, [&](fnd::Data s) {
        s = replaceOldData(s, formatData, AudioDataRecord::kFormatData);
        s = replaceOldData(s, fileName, AudioDataRecord::kAudioFileData);
        return replaceOldData(s, fnd::Data(version.begin(), version.end()), AudioDataRecord::kVersion);
    });
    // The version property follows the store last versioned, as after setNewVersion.
    if (ok) setStrVersion(version);
    return ok;
}

bool AudioDataInfoManager::setAudioFileName(const std::string& question, const fnd::Data& audioSampleRate,
                                            std::uint16_t type) {
    return changeRecords(type, [&](fnd::Data s) {
        s = replaceOldData(s, fnd::Data(question.begin(), question.end()), AudioDataRecord::kAudioFileName);
        return replaceOldData(s, audioSampleRate, AudioDataRecord::kAudioSampleRate);
    });
}

bool AudioDataInfoManager::setAudioBitRate(bool flag, std::uint16_t type) {
    return changeRecords(type, [&](fnd::Data s) {
        return replaceOldData(s, fnd::Data{std::uint8_t(flag ? 1 : 0)}, AudioDataRecord::kAudioBitRate);
    });
}

bool AudioDataInfoManager::setNewVersion(const std::string& version, std::uint16_t type) {
    bool ok = changeRecords(type, [&](fnd::Data s) {
        return replaceOldData(s, fnd::Data(version.begin(), version.end()), AudioDataRecord::kVersion);
    });
    if (ok) setStrVersion(version);
    return ok;
}
