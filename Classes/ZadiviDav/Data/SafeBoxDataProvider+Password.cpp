// The vault password, the recovery question and the file key. The password is never stored: the
// credential store keeps the verifier constant enciphered under it, and the file key enciphered
// under the password and under question + answer + verifier constant.
#include <cstring>
#include <random>

#include "Foundation/FileManager.h"
#include "ZadiviDav/Data/AudioDataInfoManager.h"
#include "ZadiviDav/Data/Data+SafeBox.h"
#include "ZadiviDav/Data/SafeBoxCipher.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Data/SafeBoxSettings.h"

namespace {

constexpr std::size_t kFileKeyLength = 8;
constexpr const char* kLegacyVersion = "1.0.0";
constexpr const char* kCurrentVersion = "1.0.1";

AudioDataInfoManager& credentials() { return AudioDataInfoManager::sharedAudioDataInfoManager(); }


// The file key as the question copy holds it: eight bytes of 1..127 and the whole pad of the
// cipher's rule (seven zero bytes, then the count 8). A wrong answer passes the cipher's own pad
// check about once in 256 tries; it passes this one about once in 2^64.
std::optional<std::string> fileKeyFromQuestionCopy(fnd::Data copy, const std::string& keyText) {
    if (copy.size() != 2 * kFileKeyLength) return std::nullopt;
    if (decryptWithPassKey(copy.data(), copy.size(), keyText) != std::int64_t(kFileKeyLength) ||
        !hasWholePad(copy.data(), copy.size(), kFileKeyLength))
        return std::nullopt;
    for (std::size_t i = 0; i < kFileKeyLength; ++i)
        if (copy[i] < 1 || copy[i] > 127) return std::nullopt;
    return std::string(copy.begin(), copy.begin() + kFileKeyLength);
}

}  // namespace

void SafeBoxDataProvider::holdKey(std::string key, std::optional<std::uint16_t> uid) {
    setNumberUid(uid);
    setDefaultAudioName(std::move(key));
    // The first login of a process puts right what a kill or a crash left between files and records.
    if (!reconciled_.exchange(true) && !reconcileFilesWithRecords()) reconciled_ = false;
}

SafeBoxDataProvider::CredentialState SafeBoxDataProvider::credentialStateWithFormat(std::uint16_t type) {
    int error = 0;
    auto info = credentials().getAudioDataInfoWithFormat(type, &error);
    if (info && !info->formatData.empty()) return CredentialState::Set;
    // A store or an index that cannot be read now says nothing of whether a vault is there.
    if (!info && fnd::FileManager::cannotReadNow(error)) return CredentialState::Unreadable;
    // Only a file that is not there means no vault; one that cannot even be looked up is damaged.
    if (fnd::FileManager::doesNotExist(credentials().getAudioFilePathWithFormat(type))) return CredentialState::None;
    return CredentialState::Damaged;
}

bool SafeBoxDataProvider::isAudioFormat(std::uint16_t type) {
    switch (credentialStateWithFormat(type)) {
        case CredentialState::Set: return true;
        // Only where no file is there is an old credential moved in: a file that does not read is
        // never written over.
        case CredentialState::None: return moveLegacyCredential(type);
        default: return false;
    }
}

bool SafeBoxDataProvider::moveLegacyCredential(std::uint16_t type) {
    return inStore(false, [&](store::Context& c) {
        auto rows = fetch(c, "PasswordInfos",
                          store::Predicate::comparison("userType", store::Predicate::Operator::Equal, fnd::Value(int(type))));
        if (!rows || rows->empty()) return false;
        const Object row = rows->front();
        const auto userType = std::uint16_t(row->valueForKey("userType").asInt(type));
        if (credentials().createAudio(row->valueForKey("password").asData(), row->valueForKey("fileEncryptKey").asData(),
                                      std::string(kLegacyVersion), userType)) {
            c.deleteObject(row);
            saveOrDiscard(c);
        }
        return true;
    });
}

bool SafeBoxDataProvider::canPlayAudio(const std::string& password, std::uint16_t type) {
    const std::string constant = getSfbString();
    if (constant.empty()) return false;
    auto info = credentials().getAudioDataInfoWithFormat(type);
    if (!info) return openWithLegacyRow(password, type);
    if (info->formatData.empty()) return false;
    if (credentials().strVersion() == kLegacyVersion) {
        // Fields moved from an earlier release use the media variant; the first good login
        // re-enciphers them with the Sfb variant.
        auto verifier = mediaDecodeWithFormat(info->formatData, password);
        if (!verifier || fnd::textOf(*verifier) != constant) return false;
        auto key = mediaDecodeWithFormat(info->audioFileData, password);
        if (!key) return false;
        holdKey(fnd::textOf(*key), info->uid);
        credentials().reEncode(mediaSfbEncodeWithFormat(fnd::bytesOf(constant), password), mediaSfbEncodeWithFormat(*key, password),
                               std::string(kCurrentVersion), type);
        return true;
    }
    auto verifier = mediaSfbDecodeWithFormat(info->formatData, password);
    if (!verifier || fnd::textOf(*verifier) != constant) return false;
    auto key = mediaSfbDecodeWithFormat(info->audioFileData, password);
    if (!key) return false;
    holdKey(fnd::textOf(*key), info->uid);
    return true;
}

bool SafeBoxDataProvider::openWithLegacyRow(const std::string& password, std::uint16_t type) {
    return inStore(false, [&](store::Context& c) {
        auto rows = fetch(c, "PasswordInfos",
                          store::Predicate::comparison("userType", store::Predicate::Operator::Equal, fnd::Value(int(type))));
        if (!rows || rows->empty()) return false;
        const Object row = rows->front();
        auto verifier = mediaDecodeWithFormat(row->valueForKey("password").asData(), password);
        if (!verifier || fnd::textOf(*verifier) != getSfbString()) return false;
        auto key = mediaDecodeWithFormat(row->valueForKey("fileEncryptKey").asData(), password);
        if (!key) return false;
        const fnd::Value& uid = row->valueForKey("uid");
        holdKey(fnd::textOf(*key), uid.isNull() ? std::nullopt : std::optional<std::uint16_t>(std::uint16_t(uid.asInt())));
        return true;
    });
}

bool SafeBoxDataProvider::createAudio(const std::string& password, std::uint16_t type) {
    setNumberUid(type);
    const std::string constant = getSfbString();
    if (constant.empty()) return false;
    // A second set-up would append a second credential whose key silently replaces the first:
    // every file enciphered so far would be lost. Nor is a damaged file written over.
    if (credentialStateWithFormat(type) != CredentialState::None) return false;
    const fnd::Data key = getAudioFileName();
    if (!credentials().createAudio(mediaSfbEncodeWithFormat(fnd::bytesOf(constant), password), mediaSfbEncodeWithFormat(key, password),
                                   std::nullopt, type))
        return false;
    // Held only once saved: a key that no credential keeps would encipher files nobody can open.
    holdKey(fnd::textOf(key), type);
    return true;
}

bool SafeBoxDataProvider::reEncode(const std::string& password, std::uint16_t type) {
    auto key = keyCopy();
    const std::string constant = getSfbString();
    // Without the key held there is nothing to re-encipher; an empty key stored over the real one
    // would lock every file away for good.
    if (!key || key->empty() || constant.empty()) return false;
    if (credentialStateWithFormat(type) != CredentialState::Set) return false;
    return credentials().reEncode(mediaSfbEncodeWithFormat(fnd::bytesOf(constant), password),
                                  mediaSfbEncodeWithFormat(fnd::bytesOf(*key), password), type);
}

bool SafeBoxDataProvider::setAudioFileName(const std::string& question, const std::string& answer, std::uint16_t type) {
    auto key = keyCopy();
    const std::string constant = getSfbString();
    if (!key || key->empty() || constant.empty()) return false;
    if (credentialStateWithFormat(type) != CredentialState::Set) return false;
    // Joined without separators, as every stored question copy was made.
    return credentials().setAudioFileName(question, mediaEncodeWithFormat(fnd::bytesOf(*key), question + answer + constant), type);
}

bool SafeBoxDataProvider::checkAudioFormatWithFile(const std::string& answer, std::uint16_t type) {
    const std::string constant = getSfbString();
    auto info = credentials().getAudioDataInfoWithFormat(type);
    if (!info || constant.empty()) return false;
    auto key = fileKeyFromQuestionCopy(info->audioSampleRate, info->audioFileName + answer + constant);
    if (!key) return false;
    holdKey(std::move(*key), numberUid());
    return true;
}

std::optional<std::string> SafeBoxDataProvider::getAudioFormatWithFile(std::uint16_t type) {
    auto info = credentials().getAudioDataInfoWithFormat(type);
    if (!info) return std::nullopt;
    return info->audioFileName;
}

bool SafeBoxDataProvider::setAudioBitRateWithFile(std::uint16_t type) {
    if (credentialStateWithFormat(type) != CredentialState::Set) return false;
    return credentials().setAudioBitRate(true, type);
}

bool SafeBoxDataProvider::getAudioBitRateWithFile(std::uint16_t type) {
    auto info = credentials().getAudioDataInfoWithFormat(type);
    return info && info->audioBitRate.value_or(false);
}

std::string SafeBoxDataProvider::getSfbString() { return safeBoxVerifierConstant(); }

fnd::Data SafeBoxDataProvider::getAudioFileName() {
    // The system's own random source: the key must not be guessable from the time of set-up.
    std::random_device source;
    std::uniform_int_distribution<int> byte(1, 127);
    fnd::Data key(kFileKeyLength);
    for (auto& b : key) b = std::uint8_t(byte(source));
    return key;
}
