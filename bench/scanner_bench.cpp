// The scanner's work per camera frame: the frame handler (the square under the scan frame cut
// out of the 320 x 240 frame, a new decoder, the decode) beside a bare ZXing::ReadBarcode of the
// same pixels (the cut-out made once, outside the timing), for a frame that holds a QR code and for
// one that holds none.
#include <benchmark/benchmark.h>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <atomic>
#include <random>

#include "Device/Camera.h"
#include "Device/PixelBuffer.h"
#include "Scanner/YKImageUtil.h"
#include "Scanner/ZDBarcodeViewController.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;
// Where the scan frame lies over the preview: what the handler is given to cut out.
const ui::Rect kScanFrame(32, 128, 256, 256);

// A camera frame: a dim, noisy scene, with a QR code of the address in the middle when asked.
std::shared_ptr<const dev::PixelBuffer> frame(bool withCode) {
    dev::PixelBuffer p = dev::PixelBuffer::make(kWidth, kHeight);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-12, 12);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c) p.row(y)[x * 4 + c] = std::uint8_t(std::clamp(90 + x / 4 + y / 6 + noise(random), 0, 255));
    if (withCode) {
        const auto matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setMargin(4).encode(std::string("http://safe.test/a?b=1"), 0, 0);
        const int px = 200 / matrix.width(), left = (kWidth - matrix.width() * px) / 2, top = (kHeight - matrix.height() * px) / 2;
        for (int y = 0; y < matrix.height() * px; ++y)
            for (int x = 0; x < matrix.width() * px; ++x) {
                const std::uint8_t v = matrix.get(x / px, y / px) ? 30 : 225;
                for (int c = 0; c < 3; ++c) p.row(top + y)[(left + x) * 4 + c] = v;
            }
    }
    return std::make_shared<const dev::PixelBuffer>(std::move(p));
}

void frameHandler(benchmark::State& state) {
    dev::CameraFrame f;
    f.pixelBuffer = frame(state.range(0) != 0);
    std::atomic<bool> decoding{true};
    const std::weak_ptr<YKQRDecoderDelegate> none;
    for (auto _ : state) {
        decoding = true;
        ZDBarcodeViewController::handleFrame(f, kScanFrame, decoding, none);
    }
    state.counters["read"] = decoding ? 0 : 1;
}
BENCHMARK(frameHandler)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void bareReadBarcode(benchmark::State& state) {
    const dev::PixelBuffer p = YKImageUtil::newImageWithCVImageBufferRef(*frame(state.range(0) != 0), kScanFrame);
    const ZXing::ImageView view(p.bytes.data(), p.width, p.height, ZXing::ImageFormat::BGRX, p.bytesPerRow);
    bool read = false;
    for (auto _ : state) {
        const auto result = ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
        read = result.isValid();
        benchmark::DoNotOptimize(read);
    }
    state.counters["read"] = read ? 1 : 0;
    state.counters["pixels"] = double(p.width) * p.height;
}
BENCHMARK(bareReadBarcode)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
