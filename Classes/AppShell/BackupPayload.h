#pragma once
// The backup client's payload cipher: DES in ECB mode with PKCS#7 padding under the payload key,
// an 8-character key kept in the bundle settings file ("kBackupPayloadKey"). Other modules use it
// for small values they keep enciphered (the vault's reset-screen counter).
#include <optional>

#include "Foundation/Value.h"

// Nothing when there is no data or no usable key.
std::optional<fnd::Data> encryptBackupPayload(const fnd::Data& data);
// Nothing when the bytes do not decipher under the key (wrong length, bad padding) or no key.
std::optional<fnd::Data> decryptBackupPayload(const fnd::Data& data);
