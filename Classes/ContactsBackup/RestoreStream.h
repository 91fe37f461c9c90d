#pragma once
// The backup service's restore stream, integers little-endian:
//   code u16, descLength u16, desc (UTF-8); the stream ends here unless code is 0;
//   md5Length u16, md5 (lower-case hexadecimal MD5 of every byte after it);
//   count u16, then per item: type u16, length u32, data (enciphered with the payload key).
// The framing is checked whole before any item is deciphered: a stream whose MD5 text differs or
// whose lengths run past its end is damaged and gives no item at all. Bytes after the last item
// are not read. Each item stands alone: one that does not decipher is kept without data, so that
// its type can say it failed while the others restore.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Foundation/Value.h"

struct RestoreStreamItem {
    std::int16_t type = 0;
    std::optional<fnd::Data> data;  // deciphered; none when it does not decipher
};

struct RestoreStream {
    enum class State { Unreadable, Refused, Damaged, Empty, Items };
    State state = State::Unreadable;
    std::int32_t code = 0;  // the service's code (Refused, and 0 for Damaged, Empty and Items)
    std::string desc;
    std::vector<RestoreStreamItem> items;
};

RestoreStream readRestoreStream(std::span<const std::uint8_t> bytes);
