#include "Scanner/YKQRDecoder.h"

#include <ZXing/ReadBarcode.h>

#include <cmath>

#include "Foundation/Charset.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/Text.h"

namespace {
ZXing::DecodeHints qrHints() { return ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode); }

// Byte-mode text without an ECI marker carries no character set. Our users' generators write
// Chinese as GBK/GB18030 when they do not write UTF-8, so such bytes that are not UTF-8 are read as
// GB18030 before any other guess; only bytes that are not GB18030 either keep the decoder's own
// guess. A code with an ECI, or with kanji-mode segments (its generator thought in Shift_JIS),
// reads as the decoder has it.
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
    return fnd::text::toUtf8FromCharset(raw, "GB18030").value_or(std::move(guessed));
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
