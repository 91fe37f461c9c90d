#pragma once
// What the vault's formats take from the bundle settings file.
#include <string>
#include <string_view>

#include "Foundation/Value.h"

// One value of the bundle settings file; null when absent.
fnd::Value safeBoxBundleSetting(std::string_view key);

// Chunk count of the credential store's scramble ("kSafeBoxCredentialChunkCount"). Chosen as 8:
// small, fixed, and the same for writing and reading; the settings file carries the same value.
// Changing it makes existing credential files unreadable.
unsigned safeBoxCredentialChunkCount();

// The 22 ASCII characters that the vault enciphers under the password to check it later
// ("kSafeBoxVerifierConstant" in the settings file; read from there, never built in). Empty when
// the settings file lacks it.
std::string safeBoxVerifierConstant();
