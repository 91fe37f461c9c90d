#include "Scanner/YKQRDecoder.h"

#include <ZXing/ReadBarcode.h>

#include <cmath>
#include <string_view>

#include "Foundation/Charset.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/Text.h"

namespace {
ZXing::DecodeHints qrHints() { return ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode); }

// True when the bytes read as GB18030 stay within GB2312's two-byte rows (A1-F7 then A1-FE) or use
// GB18030's four-byte form: the Chinese that generators write. Shift_JIS, Big5 and most Latin-1
// bytes read as GB18030 land on the rarer characters of GBK's extension instead (lead or trail
// byte below A1, or a lead above F7).
bool readsAsCommonChinese(std::string_view bytes) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const auto digit = [&](std::size_t i) { return at(i) >= 0x30 && at(i) <= 0x39; };
    const auto lead = [&](std::size_t i) { return at(i) >= 0x81 && at(i) <= 0xFE; };
    for (std::size_t i = 0; i < bytes.size();) {
        if (at(i) < 0x80) {
            ++i;
        } else if (i + 3 < bytes.size() && lead(i) && digit(i + 1) && lead(i + 2) && digit(i + 3)) {
            i += 4;
        } else if (i + 1 < bytes.size() && at(i) >= 0xA1 && at(i) <= 0xF7 && at(i + 1) >= 0xA1 && at(i + 1) <= 0xFE) {
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

// True when the bytes read as Shift_JIS hold a half-width voicing mark (ﾞ DE, ﾟ DF) right after a
// half-width kana that takes it (ﾃﾞ, ﾊﾟ). Half-width katakana pair up into common GB2312
// characters ("ﾃﾞｻﾞｲﾝ" is also "棉晦草"); the marks in their places are what Japanese shows.
bool hasVoicedHalfWidthKana(std::string_view bytes) {
    unsigned char previous = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if ((c >= 0x81 && c <= 0x9F) || c >= 0xE0) {
            ++i;  // a two-byte character
            previous = 0;
            continue;
        }
        const bool takesHandakuten = previous >= 0xCA && previous <= 0xCE;                                  // ﾊ-ﾎ
        const bool takesDakuten = takesHandakuten || previous == 0xB3 || (previous >= 0xB6 && previous <= 0xC4);  // ｳ, ｶ-ﾄ
        if ((c == 0xDE && takesDakuten) || (c == 0xDF && takesHandakuten)) return true;
        previous = c;
    }
    return false;
}

// A code with an ECI, UTF-8 bytes, or kanji-mode segments (its generator thought in Shift_JIS)
// reads as the decoder has it; other byte-mode text goes through the detection.
std::string textOf(const ZXing::Result& result, const ZXing::ImageView& view) {
    std::string guessed = result.text();
    if (result.hasECI()) return guessed;
    const ZXing::ByteArray& bytes = result.bytes();
    const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (fnd::text::isValidUtf8(raw)) return guessed;
    // Read as Latin-1, every byte of a byte-mode or numeric segment is one character and every
    // two-byte kanji one character: fewer characters than bytes means kanji.
    const auto latin = ZXing::ReadBarcode(view, qrHints().setCharacterSet("ISO-8859-1"));
    if (!latin.isValid() || fnd::text::codePoints(latin.text()).size() != bytes.size()) return guessed;
    return YKQRDecoder::textOfUnmarkedBytes(raw, guessed);
}
}  // namespace

std::optional<std::string> YKQRDecoder::read(const dev::PixelBuffer& image, const ui::Rect& subset) {
    if (image.width <= 0 || image.height <= 0) return std::nullopt;
    const ZXing::ImageView whole(image.bytes.data(), image.width, image.height, ZXing::ImageFormat::BGRX, image.bytesPerRow);
    const auto view = whole.cropped(int(std::lround(subset.x())), int(std::lround(subset.y())),
                                    int(std::lround(subset.width())), int(std::lround(subset.height())));
    if (view.width() <= 0 || view.height() <= 0) return std::nullopt;
    const auto result = ZXing::ReadBarcode(view, qrHints());
    if (!result.isValid()) return std::nullopt;
    return textOf(result, view);
}

std::string YKQRDecoder::textOfUnmarkedBytes(std::string_view bytes, const std::string& decoderReading) {
    // The detector decides when it names a set of several-byte characters that the bytes are valid
    // in: it does so only on evidence, which a text of a sentence or more gives.
    const std::string detected = fnd::text::detectCharset(bytes);
    if (fnd::text::isMultiByteCharset(detected))
        if (auto text = fnd::text::toUtf8FromCharset(bytes, detected)) return *text;
    // A text of a few characters: the decoder's own guess is Shift_JIS or Latin-1 (byte mode's
    // default); GB18030 is what our users' Chinese generators write.
    const std::string latin = fnd::text::toUtf8FromCharset(bytes, "ISO-8859-1").value_or(decoderReading);
    const auto japanese = fnd::text::toUtf8FromCharset(bytes, "CP932");
    const auto chinese = fnd::text::toUtf8FromCharset(bytes, "GB18030");
    const bool commonChinese = chinese && readsAsCommonChinese(bytes);
    if (japanese && decoderReading != latin && (!commonChinese || hasVoicedHalfWidthKana(bytes))) return *japanese;
    if (commonChinese) return *chinese;
    // Latin text that is also GBK of the rarer or user-defined pairs ("üß" is the pair FC DF): the
    // detector then names the single-byte set its letters fit.
    if (!detected.empty() && !fnd::text::isMultiByteCharset(detected)) return latin;
    return chinese.value_or(latin);
}

bool YKQRDecoder::decodeImage(const dev::PixelBuffer& image, const ui::Rect& subset) {
    const auto text = read(image, subset);
    if (delegate_.expired()) return text.has_value();
    fnd::DispatchQueue::main()->async([self = shared_from_this(), delegate = delegate_, text] {
        auto d = delegate.lock();
        if (!d) return;
        if (text)
            d->decoderDidDecodeImage(*self, *text);
        else
            d->decoderFailedToDecodeImage(*self, "no QR code");
    });
    return text.has_value();
}
