#pragma once
// One credential of the vault's credential store: the byte strings the data layer enciphered
// (the store itself knows nothing of passwords).
#include <cstdint>
#include <optional>
#include <string>

#include "Foundation/Value.h"

// Record identifiers of the credential store (typed record format).
namespace AudioDataRecord {
constexpr std::uint32_t kVersion = 0x10000;
constexpr std::uint32_t kUserType = 0x10001;
constexpr std::uint32_t kUid = 0x10002;
constexpr std::uint32_t kFormatId = 0x10003;
constexpr std::uint32_t kFormatData = 0x10004;
constexpr std::uint32_t kAudioFileData = 0x10005;
constexpr std::uint32_t kAudioFileName = 0x10006;
constexpr std::uint32_t kAudioSampleRate = 0x10007;
constexpr std::uint32_t kAudioBitRate = 0x10008;
}  // namespace AudioDataRecord

class AudioDataInfo {
public:
    std::optional<std::uint16_t> uid;       // the user type
    std::optional<std::uint16_t> formatID;  // the user type again
    fnd::Data formatData;                   // verifier under the password; set = a password exists
    fnd::Data audioFileData;                // file key under the password
    std::string audioFileName;              // the security question
    fnd::Data audioSampleRate;              // file key under question + answer + verifier
    std::uint64_t len = 0;                  // length of the plain store it was read from
    std::optional<bool> audioBitRate;       // the question-step flag

    // The records of this credential: uid, formatID, formatData, audioFileData always; question
    // and its key copy only when both are non-empty; the flag only when set.
    fnd::Data serialize() const;
};
