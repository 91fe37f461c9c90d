#include "Scanner/YKQRDecoder.h"

#include <ZXing/ReadBarcode.h>

#include <cmath>

#include "Foundation/DispatchQueue.h"

std::optional<std::string> YKQRDecoder::read(const dev::PixelBuffer& image, const ui::Rect& subset) {
    if (image.width <= 0 || image.height <= 0) return std::nullopt;
    const ZXing::ImageView whole(image.bytes.data(), image.width, image.height, ZXing::ImageFormat::BGRX, image.bytesPerRow);
    const auto view = whole.cropped(int(std::lround(subset.x())), int(std::lround(subset.y())),
                                    int(std::lround(subset.width())), int(std::lround(subset.height())));
    if (view.width() <= 0 || view.height() <= 0) return std::nullopt;
    const auto result = ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    if (!result.isValid()) return std::nullopt;
    return result.text();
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
