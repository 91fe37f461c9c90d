// Bytes in a declared character set, as a card's CHARSET names it: the first byte picks the
// label, the rest is the text. What comes back is UTF-8, the same on a second reading, and
// ISO-2022-CN-EXT, which holds all of ISO-2022-CN, reads every ISO-2022-CN text alike.
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "Foundation/Charset.h"
#include "Foundation/Text.h"
#include "fuzz/FuzzTarget.h"

HALVERN_FUZZ_TARGET(charset_text) {
    static constexpr std::string_view kLabels[] = {"iso-2022-cn", "iso-2022-cn-ext", "csISO2022CN", "ISO2022CNEXT",
                                                   "iso-2022-kr", "hz-gb-2312",      "iso-2022-jp", "gb18030",
                                                   "big5",        "shift_jis",       "utf-16",      "EUC-TW"};
    fuzz::Input in(data, size);
    const std::string_view label = kLabels[in.byte() % std::size(kLabels)];
    const std::string_view bytes = in.rest();
    const std::optional<std::string> text = fnd::text::toUtf8FromLabel(bytes, label);
    if (text && !fnd::text::isValidUtf8(*text)) __builtin_trap();
    if (fnd::text::toUtf8FromLabel(bytes, label) != text) __builtin_trap();
    if ((label == "iso-2022-cn" || label == "csISO2022CN") && text && fnd::text::toUtf8FromLabel(bytes, "iso-2022-cn-ext") != text)
        __builtin_trap();
    return 0;
}
