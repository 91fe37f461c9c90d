#pragma once
// Base64 lives with the foundation (property lists need it too); the crypto service offers it
// under its own names as the phone's crypto wrapper does.
#include "Foundation/Base64.h"

namespace crypto {
using fnd::base64Decode;
using fnd::base64DecodeLenient;
using fnd::base64Encode;
}  // namespace crypto
