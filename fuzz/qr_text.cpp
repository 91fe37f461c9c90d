// The scanner's reading of a picture's QR code into text (byte-mode text in any character set, with
// or without ECIs), and the character-set conversion it shares with the contacts reader: whatever
// comes back is UTF-8.
#include "Device/PixelBuffer.h"
#include "Foundation/Charset.h"
#include "Foundation/Text.h"
#include "Scanner/YKQRDecoder.h"
#include "fuzz/FuzzTarget.h"

HALVERN_FUZZ_TARGET(qr_text) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const char* charset : {"GB18030", "Shift_JIS", "windows-1252", "ISO-2022-JP", "UTF-8"})
        if (auto text = fnd::text::toUtf8FromCharset(bytes, charset); text && !fnd::text::isValidUtf8(*text)) __builtin_trap();
    // Byte-mode text that names no set, with the decoder's reading as the hint (here its Latin-1,
    // Shift_JIS and UTF-8 readings): the set is detected and the walks over the bytes stay inside
    // them, UTF-8 included.
    for (const char* hint : {"ISO-8859-1", "CP932", "UTF-8"}) {
        const std::string reading = fnd::text::toUtf8FromCharset(bytes, hint).value_or("");
        if (!fnd::text::isValidUtf8(YKQRDecoder::textOfUnmarkedBytes(bytes, reading))) __builtin_trap();
        if (!fnd::text::isValidUtf8(YKQRDecoder::textOfByteMode(bytes, reading))) __builtin_trap();
    }
    // The same bytes as a code's bytes with its ECIs in their places, each run read in its set.
    if (auto text = YKQRDecoder::textOfEciBytes(bytes); text && !fnd::text::isValidUtf8(*text)) __builtin_trap();
    const auto picture = dev::pixelBufferOfPicture(std::vector<std::uint8_t>(data, data + size));
    if (!picture) return 0;
    const auto text = YKQRDecoder::read(*picture, ui::Rect(0, 0, picture->width, picture->height));
    if (text && !fnd::text::isValidUtf8(*text)) __builtin_trap();
    return 0;
}
