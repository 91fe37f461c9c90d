#pragma once
// A failed audio call: what was being done and the status the platform gave.
#include <cstdint>

class CAXException {
public:
    // The operation text is copied, cut to its first 255 bytes; null gives an empty text.
    CAXException(const char* operation, std::int32_t status);

    const char* operation() const { return operation_; }
    std::int32_t status() const { return status_; }

private:
    char operation_[256];
    std::int32_t status_;
};
