#pragma once
// The backup service's restore stream, integers little-endian:
//   code u16, descLength u16, desc (UTF-8); the stream ends here unless code is 0;
//   md5Length u16, md5 (lower-case hexadecimal MD5 of every byte after it);
//   count u16, then per item: type u16, length u32, data (enciphered with the payload key).
// The items are checked whole before any is deciphered: a stream whose MD5 text differs, whose
// lengths run past its end or leave bytes over, or holding an item that does not decipher, is
// damaged and gives no item at all.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Foundation/Value.h"

struct RestoreStreamItem {
    std::int16_t type = 0;
    fnd::Data data;  // deciphered
};

struct RestoreStream {
    enum class State { Unreadable, Refused, Damaged, Empty, Items };
    State state = State::Unreadable;
    std::int32_t code = 0;  // the service's code (Refused, and 0 for Damaged, Empty and Items)
    std::string desc;
    std::vector<RestoreStreamItem> items;
};

RestoreStream readRestoreStream(std::span<const std::uint8_t> bytes);
