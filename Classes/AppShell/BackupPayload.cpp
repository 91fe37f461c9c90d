#include "AppShell/BackupPayload.h"

#include <span>
#include <string>

#include "Crypto/Cipher.h"
#include "Foundation/Bundle.h"

namespace {

std::optional<fnd::Data> run(crypto::Operation op, const fnd::Data& data) {
    if (data.empty()) return std::nullopt;
    const std::string key = fnd::Bundle::main().settingString("kBackupPayloadKey");
    if (key.size() != 8) return std::nullopt;
    return crypto::crypt(op, crypto::Algorithm::DES, crypto::Mode::ECB, crypto::Padding::PKCS7,
                         std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()), {}, data);
}

}  // namespace

std::optional<fnd::Data> encryptBackupPayload(const fnd::Data& data) { return run(crypto::Operation::Encrypt, data); }

std::optional<fnd::Data> decryptBackupPayload(const fnd::Data& data) { return run(crypto::Operation::Decrypt, data); }
