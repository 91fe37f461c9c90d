#pragma once
// MD5 of a byte buffer.
#include <string>

#include "Foundation/Value.h"

// MD5 of every byte, as 32 lower-case hexadecimal digits.
std::string md5(const fnd::Data& data);
