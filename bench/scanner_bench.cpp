// The scanner's work per camera frame: the frame handler (the square under the scan frame read
// in the 320 x 240 frame, a new decoder, the decode, the text's character set) beside a bare
// ZXing::ReadBarcode of the same pixels (the cut-out made once, outside the timing), for a frame
// that holds none and for frames with a QR code of each kind of text: a web address, byte-mode
// text in other sets than UTF-8 with no ECI, short (GBK, CP1251, Latin-1) and a paragraph long
// (GBK, Hebrew, Cyrillic, Latin-1, Shift_JIS, Thai, Polish, Turkish, and UTF-8), and GB18030
// under its ECI. Each kind's label names it; compare the two runs of a kind as a ratio. A kind
// whose frame the handler does not read as its text is not timed: its error says what was read.
#include <benchmark/benchmark.h>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <ZXing/CharacterSet.h>

#include <iconv.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "Device/Camera.h"
#include "Device/PixelBuffer.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Text.h"
#include "Scanner/YKImageUtil.h"
#include "Scanner/ZDBarcodeViewController.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;
// Where the scan frame lies over the preview: what the handler is given to cut out.
const ui::Rect kScanFrame(32, 128, 256, 256);

// The text in a set other than UTF-8, as iconv writes it; the bytes as they are for UTF-8.
std::string bytesIn(const std::string& utf8, const char* charset) {
    const iconv_t cd = iconv_open(charset, "UTF-8");
    if (cd == iconv_t(-1)) return utf8;
    std::string out(utf8.size() * 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    char* to = out.data();
    std::size_t inLeft = utf8.size(), toLeft = out.size();
    const bool ok = iconv(cd, &in, &inLeft, &to, &toLeft) != std::size_t(-1);
    iconv_close(cd);
    out.resize(ok ? out.size() - toLeft : 0);
    return out;
}

const std::string kZh = "二维码扫描说明：请把手机摄像头对准二维码，保持稳定，扫描成功后会自动打开其中的网址，并在打开之前检查它是否安全。";

// The codes' texts, by the benchmark's argument; 0 is a frame without a code. Short texts are a
// word or an address; long ones a paragraph of 174 to 243 bytes in their sets (the Turkish one
// 219), about what a code in the middle of the frame holds at modules of two pixels. Without an ECI the writer is given the bytes as
// Latin-1 characters, which it writes as they are.
const struct Kind {
    const char* name;
    std::string text;      // UTF-8
    const char* charset;   // the set its bytes are written in
    ZXing::CharacterSet eci;  // Unknown: no ECI
} kKinds[] = {
    {"none", "", "UTF-8", ZXing::CharacterSet::Unknown},
    {"url", "http://safe.test/a?b=1", "UTF-8", ZXing::CharacterSet::Unknown},
    {"gbk", "扫码测试：网址", "GBK", ZXing::CharacterSet::Unknown},
    {"cp1251", "Привет", "CP1251", ZXing::CharacterSet::Unknown},
    {"latin1", "Größe", "ISO-8859-1", ZXing::CharacterSet::Unknown},
    {"gb18030-eci", "吉𠮷家", "UTF-8", ZXing::CharacterSet::GB18030},
    {"gbk-long", kZh + kZh.substr(0, 120), "GBK", ZXing::CharacterSet::Unknown},
    {"cp1255-long",
     "קוד QR זה מכיל טקסט בעברית: כוונו את המצלמה אל הקוד והמתינו רגע. לאחר הסריקה תוצג הכתובת, ונבדוק שהיא בטוחה לפני שנפתח אותה. "
     "אם הקוד לא נקרא, קרבו את הטלפון מעט ונסו שוב באור טוב יותר.",
     "CP1255", ZXing::CharacterSet::Unknown},
    {"cp1251-long",
     "Привет! Это QR-код с русским текстом: наведите камеру на код и подождите немного. После чтения адрес будет показан, и мы "
     "проверим, безопасен ли он, прежде чем открыть. Если код не читается, поднесите телефон ближе.",
     "CP1251", ZXing::CharacterSet::Unknown},
    {"latin1-long",
     "Grüße aus München! Le café est à côté de la gare, señor; bitte schön, ça coûte cinq euros. Où est la gare? Je voudrais "
     "un café crème. Können Sie mir bitte helfen? Ich suche die Straße zum Bahnhof, außerhalb der Altstadt, gegenüber dem Rathaus.",
     "ISO-8859-1", ZXing::CharacterSet::Unknown},
    {"sjis-long",
     "QRコードの読み取り：カメラをコードに向けてください。読み取りが終わると、http://example.jp/~user/ を開く前に安全かどうかを確認します。"
     "読み取れないときは、明るい場所で少し近づけてもう一度お試しください。",
     "SHIFT_JIS", ZXing::CharacterSet::Unknown},
    {"tis620-long",
     "รหัสคิวอาร์นี้มีข้อความภาษาไทย กรุณาหันกล้องไปที่รหัสและรอสักครู่ เมื่ออ่านเสร็จแล้วจะแสดงที่อยู่ และตรวจสอบว่าปลอดภัยก่อนเปิด "
     "หากอ่านไม่ได้ กรุณาขยับโทรศัพท์เข้าไปใกล้อีกนิด",
     "TIS-620", ZXing::CharacterSet::Unknown},
    {"cp1250-long",
     "Dzień dobry! Ten kod QR zawiera polski tekst: skieruj aparat na kod i poczekaj chwilę. Zażółć gęślą jaźń. Po odczytaniu "
     "adres zostanie pokazany i sprawdzimy, czy jest bezpieczny. Jeśli kod się nie wczytuje, zbliż telefon i spróbuj ponownie.",
     "CP1250", ZXing::CharacterSet::Unknown},
    {"cp1254-long",
     "Bu QR kodu Türkçe metin içeriyor: kamerayı koda doğrultun ve biraz bekleyin. Okuma bittikten sonra adres gösterilecek ve "
     "açmadan önce güvenli olup olmadığını kontrol edeceğiz. Kod okunmazsa telefonu biraz yaklaştırınız.",
     "CP1254", ZXing::CharacterSet::Unknown},
    {"utf8-long", kZh + kZh.substr(0, 60), "UTF-8", ZXing::CharacterSet::Unknown},
};
constexpr int kKindCount = int(std::size(kKinds));

ZXing::BitMatrix code(int kind) {
    const Kind& k = kKinds[kind];
    std::wstring text;
    if (k.eci != ZXing::CharacterSet::Unknown) {
        const std::vector<char32_t> points = fnd::text::codePoints(k.text);
        text.assign(points.begin(), points.end());
    } else {
        for (const unsigned char c : bytesIn(k.text, k.charset)) text += wchar_t(c);
    }
    return ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setEncoding(k.eci).setMargin(4).encode(text, 0, 0);
}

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

struct Reads : YKQRDecoderDelegate {
    std::optional<std::string> text;
    void decoderDidDecodeImage(YKQRDecoder&, const std::string& read) override { text = read; }
};

// Whether the frame handler reads the frame of a kind as the kind's text (nothing for the frame
// without a code), as its delegate hears it; otherwise the run of that kind ends in an error that
// says what was read, so that no ratio is taken of a wrong reading.
bool readsAsWritten(benchmark::State& state, const dev::CameraFrame& f) {
    const Kind& k = kKinds[state.range(0)];
    auto reads = std::make_shared<Reads>();
    std::atomic<bool> decoding{true};
    ZDBarcodeViewController::handleFrame(f, kScanFrame, decoding, reads);
    fnd::RunLoop::main().runUntilIdle();
    const bool none = std::string_view(k.name) == "none";
    if (none ? !reads->text.has_value() : reads->text == k.text) return true;
    state.SkipWithError(("the frame of " + std::string(k.name) + " reads \"" + reads->text.value_or("") + "\"").c_str());
    return false;
}

void frameHandler(benchmark::State& state) {
    dev::CameraFrame f;
    f.pixelBuffer = frame(int(state.range(0)));
    if (!readsAsWritten(state, f)) return;
    std::atomic<bool> decoding{true};
    const std::weak_ptr<YKQRDecoderDelegate> none;
    for (auto _ : state) {
        decoding = true;
        ZDBarcodeViewController::handleFrame(f, kScanFrame, decoding, none);
    }
    state.counters["read"] = decoding ? 0 : 1;
    state.SetLabel(kKinds[state.range(0)].name);
}
BENCHMARK(frameHandler)->DenseRange(0, kKindCount - 1)->Unit(benchmark::kMillisecond);

void bareReadBarcode(benchmark::State& state) {
    dev::CameraFrame f;
    f.pixelBuffer = frame(int(state.range(0)));
    if (!readsAsWritten(state, f)) return;
    const dev::PixelBuffer p = YKImageUtil::newImageWithCVImageBufferRef(*f.pixelBuffer, kScanFrame);
    const ZXing::ImageView view(p.bytes.data(), p.width, p.height, ZXing::ImageFormat::BGRX, p.bytesPerRow);
    bool read = false;
    for (auto _ : state) {
        const auto result = ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
        read = result.isValid();
        benchmark::DoNotOptimize(read);
    }
    state.counters["read"] = read ? 1 : 0;
    state.counters["pixels"] = double(p.width) * p.height;
    state.SetLabel(kKinds[state.range(0)].name);
}
BENCHMARK(bareReadBarcode)->DenseRange(0, kKindCount - 1)->Unit(benchmark::kMillisecond);

// The frame handler over the bare read of the same kind, both run in turn in each iteration (in
// either order by turns) and timed on the thread's CPU clock: the ratio the scanner is held to,
// taken under the same load for both, which a busy machine shifts between separate runs.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void handlerOverBare(benchmark::State& state) {
    dev::CameraFrame f;
    f.pixelBuffer = frame(int(state.range(0)));
    if (!readsAsWritten(state, f)) return;
    const dev::PixelBuffer p = YKImageUtil::newImageWithCVImageBufferRef(*f.pixelBuffer, kScanFrame);
    const ZXing::ImageView view(p.bytes.data(), p.width, p.height, ZXing::ImageFormat::BGRX, p.bytesPerRow);
    std::atomic<bool> decoding{true};
    const std::weak_ptr<YKQRDecoderDelegate> none;
    double handler = 0, bare = 0;
    bool handlerFirst = false;
    for (auto _ : state) {
        const auto handle = [&] {
            const double t = threadSeconds();
            decoding = true;
            ZDBarcodeViewController::handleFrame(f, kScanFrame, decoding, none);
            handler += threadSeconds() - t;
        };
        const auto read = [&] {
            const double t = threadSeconds();
            const auto result = ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
            benchmark::DoNotOptimize(result.isValid());
            bare += threadSeconds() - t;
        };
        handlerFirst = !handlerFirst;
        if (handlerFirst) handle(), read();
        else read(), handle();
    }
    state.counters["ratio"] = bare > 0 ? handler / bare : 0;
    state.counters["read"] = decoding ? 0 : 1;
    state.SetLabel(kKinds[state.range(0)].name);
}
BENCHMARK(handlerOverBare)->DenseRange(0, kKindCount - 1)->Unit(benchmark::kMillisecond);

}  // namespace
