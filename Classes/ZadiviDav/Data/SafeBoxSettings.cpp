#include "ZadiviDav/Data/SafeBoxSettings.h"

#include "Foundation/Bundle.h"

namespace {
constexpr unsigned kDefaultChunkCount = 8;
}  // namespace

fnd::Value safeBoxBundleSetting(std::string_view key) {
    return fnd::Bundle::main().setting(key);
}

unsigned safeBoxCredentialChunkCount() {
    std::int64_t n = safeBoxBundleSetting("kSafeBoxCredentialChunkCount").asInt(kDefaultChunkCount);
    return (n >= 1 && n <= 64) ? unsigned(n) : kDefaultChunkCount;
}

std::string safeBoxVerifierConstant() {
    return safeBoxBundleSetting("kSafeBoxVerifierConstant").asString(std::string());
}
