/*
 * Keeps the operation text in the exception's own array, so it outlives whatever string the caller
 * passed.
 */
#include "ZadiviDav/Audio/CAXException.h"

#include <cstring>

CAXException::CAXException(const char* operation, std::int32_t status) : status_(status) {
    operation_[0] = '\0';
    if (!operation) return;
    const std::size_t n = strnlen(operation, sizeof operation_ - 1);
    std::memcpy(operation_, operation, n);
    operation_[n] = '\0';
}
