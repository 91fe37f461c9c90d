#include "AppShell/String+MD5.h"

#include "Crypto/Digest.h"

std::string md5String(std::string_view text) {
    return crypto::md5Hex(text.substr(0, text.find('\0')), true);
}
