// The scanner's work per camera frame: the frame handler (the square under the scan frame cut
// out of the 320 x 240 frame, a new decoder, the decode, the text's character set) beside a bare
// ZXing::ReadBarcode of the same pixels (the cut-out made once, outside the timing), for a frame
// that holds none and for frames with a QR code of each kind of text: a web address, byte-mode
// text in other sets than UTF-8 with no ECI (GBK, CP1251, Latin-1), and GB18030 under its ECI.
#include <benchmark/benchmark.h>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <ZXing/CharacterSet.h>

#include <atomic>
#include <random>
#include <string>

#include "Device/Camera.h"
#include "Device/PixelBuffer.h"
#include "Scanner/YKImageUtil.h"
#include "Scanner/ZDBarcodeViewController.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;
// Where the scan frame lies over the preview: what the handler is given to cut out.
const ui::Rect kScanFrame(32, 128, 256, 256);

// The codes' texts, by the benchmark's argument; 0 is a frame without a code. Without an ECI the
// writer is given the bytes as Latin-1 characters, which it writes as they are.
ZXing::BitMatrix code(int kind) {
    static const struct {
        std::wstring text;
        ZXing::CharacterSet charset;
    } kCodes[] = {
        {L"http://safe.test/a?b=1", ZXing::CharacterSet::Unknown},
        {L"\xc9\xa8\xc2\xeb\xb2\xe2\xca\xd4\xa3\xba\xcd\xf8\xd6\xb7", ZXing::CharacterSet::Unknown},  // GBK 扫码测试：网址
        {L"\xcf\xf0\xe8\xe2\xe5\xf2", ZXing::CharacterSet::Unknown},  // CP1251 Привет
        {L"Gr\xf6\xdf" L"e", ZXing::CharacterSet::Unknown},  // Latin-1 Größe
        {L"\u5409\U00020BB7\u5bb6", ZXing::CharacterSet::GB18030},  // 吉𠮷家
    };
    const auto& c = kCodes[kind - 1];
    return ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setEncoding(c.charset).setMargin(4).encode(c.text, 0, 0);
}
constexpr int kKinds = 6;

// A camera frame: a dim, noisy scene, with a QR code of the given kind in the middle.
std::shared_ptr<const dev::PixelBuffer> frame(int kind) {
    dev::PixelBuffer p = dev::PixelBuffer::make(kWidth, kHeight);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-12, 12);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c) p.row(y)[x * 4 + c] = std::uint8_t(std::clamp(90 + x / 4 + y / 6 + noise(random), 0, 255));
    if (kind > 0) {
        const auto matrix = code(kind);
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
    f.pixelBuffer = frame(int(state.range(0)));
    std::atomic<bool> decoding{true};
    const std::weak_ptr<YKQRDecoderDelegate> none;
    for (auto _ : state) {
        decoding = true;
        ZDBarcodeViewController::handleFrame(f, kScanFrame, decoding, none);
    }
    state.counters["read"] = decoding ? 0 : 1;
}
BENCHMARK(frameHandler)->DenseRange(0, kKinds - 1)->Unit(benchmark::kMillisecond);

void bareReadBarcode(benchmark::State& state) {
    const dev::PixelBuffer p = YKImageUtil::newImageWithCVImageBufferRef(*frame(int(state.range(0))), kScanFrame);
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
BENCHMARK(bareReadBarcode)->DenseRange(0, kKinds - 1)->Unit(benchmark::kMillisecond);

}  // namespace
