#pragma once
// The vault's credential store: "AppDataInfos.db" in ".zadividav/.coredata" of the Library folder,
// a stream of typed records scrambled by a chunk rotation, saved through a numbered backup copy
// and an index file ("save<type>.plist") so that an interrupted save is undone on the next access.
// Only user type 2 (the vault) has a store. A failed save posts "SaveChangesError".
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "Foundation/Value.h"
#include "ZadiviDav/Data/AudioDataInfo.h"

class AudioDataInfoManager {
public:
    static AudioDataInfoManager& sharedAudioDataInfoManager();

    // A vault password is set: the store exists and its credential has formatData.
    bool isAudioFormat(std::uint16_t type);
    // The credential of the store, or nothing when there is no readable store; `error` then says
    // why the file could not be read as FileManager::readFile does (0 when it read but is damaged).
    std::optional<AudioDataInfo> getAudioDataInfoWithFormat(std::uint16_t type, int* error = nullptr);
    // Appends a credential (a new store starts with version "1.0.1" and the user type), replaces the
    // version when one is given, and saves.
    bool createAudio(const fnd::Data& formatData, const fnd::Data& fileName, const std::optional<std::string>& version,
                     std::uint16_t type);
    // Replace records and save; false when there is no store or the save fails.
    bool reEncode(const fnd::Data& formatData, const fnd::Data& fileName, std::uint16_t type);
    bool reEncode(const fnd::Data& formatData, const fnd::Data& fileName, const std::string& version,
                  std::uint16_t type);
    bool setAudioFileName(const std::string& question, const fnd::Data& audioSampleRate, std::uint16_t type);
    bool setAudioBitRate(bool flag, std::uint16_t type);
    bool setNewVersion(const std::string& version, std::uint16_t type);

    std::string strVersion() const;
    void setStrVersion(const std::string& version);

    // The steps below are the store's own; they are public so that tests can reach them.
    // The store path, after recovery from a backup; a backup that a finished save left behind is
    // removed once the store reads back. While the index cannot be read now nothing is recovered
    // or removed, and reads of the store (getAudioDataWithFormat) fail with the index's error.
    std::string getAudioFilePathWithFormat(std::uint16_t type);
    std::optional<std::string> getBakFilePathWithType(std::uint16_t type);
    std::string getCurrentFileNamePathWithType(std::uint16_t type);  // the index file
    // The backup the index names (0: none); nothing when the index is there but cannot be read now
    // (`error` says why), which leaves the store unreadable and unsaved until it reads.
    std::optional<std::int64_t> getFileIndexWithType(std::uint16_t type, int* error = nullptr);
    std::optional<std::string> getFilePathWithType(std::uint16_t type, std::int64_t index);
    bool doneBackupWithType(std::uint16_t type, std::int64_t index);
    bool saveDoneWithType(std::uint16_t type, std::int64_t index);
    std::optional<fnd::Data> getAudioDataWithFormat(std::uint16_t type, int* error = nullptr);
    // The plain store to append to: the store's, or a new one when there is none or it is damaged;
    // nothing when a store is there that cannot be read now.
    std::optional<fnd::Data> getMutableAudioDataWithFormat(std::uint16_t type);
    bool saveChangeWithData(const fnd::Data& plain, const std::string& filePath, std::uint16_t type);
    bool writeData(const fnd::Data& data, const std::string& path, const std::string& bakPath, std::uint16_t type);
    std::optional<AudioDataInfo> getAudioInfoWithData(const fnd::Data& plain);
    std::string getTestPath();

    // The scramble: rotation r first (u16 LE), then the chunks from r on. mixer draws r.
    static fnd::Data mixer(const fnd::Data& plain);
    static fnd::Data mixer(const fnd::Data& plain, unsigned rotation);
    // Nothing for a file under 2 bytes.
    static std::optional<fnd::Data> deserialize(const fnd::Data& file);
    // The first record with this id that lies wholly in the store is rewritten as kind 6; without
    // one the record is appended. An empty store comes back unchanged.
    static fnd::Data replaceOldData(const fnd::Data& store, const fnd::Data& value, std::uint32_t paraId);

    AudioDataInfoManager(const AudioDataInfoManager&) = delete;
    AudioDataInfoManager& operator=(const AudioDataInfoManager&) = delete;

private:
    AudioDataInfoManager() = default;
    bool changeRecords(std::uint16_t type, const std::function<fnd::Data(fnd::Data)>& change);
    // getAudioFilePathWithFormat's recovery; nothing (and nothing changed) while the index cannot
    // be read now.
    std::optional<std::string> recoveredStorePath(std::uint16_t type, int* error = nullptr);
    bool storeIndex(std::uint16_t type, std::int64_t index);

    mutable std::recursive_mutex mutex_;
    std::string strVersion_;
};
