#pragma once
// MD5 of a text.
#include <string>
#include <string_view>

// MD5 of the text's UTF-8 bytes up to the first zero byte (the phone hands the digest a C string),
// as 32 upper-case hexadecimal digits.
std::string md5String(std::string_view text);
