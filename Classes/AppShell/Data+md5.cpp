#include "AppShell/Data+md5.h"

#include "Crypto/Digest.h"

std::string md5(const fnd::Data& data) { return crypto::md5Hex(data.data(), data.size(), false); }
