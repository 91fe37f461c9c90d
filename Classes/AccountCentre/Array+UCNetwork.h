#pragma once
// Lists of accepted account-service codes.
#include "Foundation/Value.h"

// True when an element of the array and the code have the same integer value. Both must be
// numbers or texts (texts are read as decimal, "1000"); other elements are skipped.
bool containsErrorCode(const fnd::Array& codes, const fnd::Value& code);
