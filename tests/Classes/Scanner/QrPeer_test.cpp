// Our camera pipeline (picture to frame, the square under the scan frame, the QR decoder) against
// zbarimg on a corpus that Debian's qrencode made: Latin, Chinese and web-address texts, every
// error-correction level, versions 1 to 10, modules of 2 to 6 pixels, in camera-sized pictures and
// in rough JPEG copies of them.
#include <gtest/gtest.h>

#include <filesystem>

#include "Device/Camera.h"
#include "Device/PixelBuffer.h"
#include "Foundation/FileManager.h"
#include "Foundation/PropertyList.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"
#include "Scanner/ZDBarcodeViewController.h"
#include "support/Shell.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

namespace {

struct Reads : YKQRDecoderDelegate {
    std::vector<std::string> texts;
    void decoderDidDecodeImage(YKQRDecoder&, const std::string& text) override { texts.push_back(text); }
};

// What the scanner reads of the picture as the camera's frame; "" for nothing.
std::string ours(const std::string& path) {
    const auto bytes = fnd::FileManager::readFile(path, 1 << 22);
    const auto picture = bytes ? dev::pixelBufferOfPicture(*bytes) : std::nullopt;
    if (!picture) return "<undecodable picture>";
    dev::CameraFrame frame;
    frame.pixelBuffer = std::make_shared<const dev::PixelBuffer>(dev::scaledToFill(*picture, 320, 240));
    auto reads = std::make_shared<Reads>();
    std::atomic<bool> decoding{true};
    ZDBarcodeViewController::handleFrame(frame, ui::Rect(32, 128, 256, 256), decoding, reads);
    fnd::RunLoop::main().runUntilIdle();
    if (reads->texts.empty()) return decoding ? "" : "<read but not told>";
    return decoding ? "<told but still decoding>" : reads->texts.front();
}

std::string zbar(const std::string& path) {
    std::string out = shell::output("zbarimg --raw -q '" + path + "' 2>/dev/null");
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

}  // namespace

TEST(QrPeer, OurPipelineAndZbarimgReadTheQrencodeCorpusAlike) {
    const std::string dir = fnd::Sandbox::tmp() + "/corpus";
    ASSERT_EQ(std::system((std::string(HALVERN_BINARY_DIR) + "/tools/qr-corpus --out '" + dir + "'").c_str()), 0);
    const auto list = fnd::plist::readFile(dir + "/corpus.plist");
    ASSERT_TRUE(list && list->isArray());
    ASSERT_GE(list->asArray().size(), 30u);
    int jpegBoth = 0, jpegOurs = 0, jpegZbar = 0;
    for (const fnd::Value& entry : list->asArray()) {
        const std::string name = entry["name"].asString(""), text = entry["text"].asString("");
        SCOPED_TRACE(name + " \"" + text + "\"");
        EXPECT_EQ(ours(dir + "/" + name + ".png"), text);
        EXPECT_EQ(zbar(dir + "/" + name + ".png"), text);
        const std::string a = ours(dir + "/" + name + ".jpg"), b = zbar(dir + "/" + name + ".jpg");
        jpegOurs += !a.empty();
        jpegZbar += !b.empty();
        if (a.empty() || b.empty()) continue;
        ++jpegBoth;
        EXPECT_EQ(a, b);
        EXPECT_EQ(a, text);
    }
    std::printf("JPEG copies of %zu: ours read %d, zbarimg %d, both %d\n", list->asArray().size(), jpegOurs, jpegZbar, jpegBoth);
    EXPECT_GT(jpegBoth, 0);
}

namespace {
// What the decoder reads of a picture file.
std::string readPicture(const std::string& path) {
    const auto bytes = fnd::FileManager::readFile(path, 1 << 22);
    const auto picture = bytes ? dev::pixelBufferOfPicture(*bytes) : std::nullopt;
    if (!picture) return "<undecodable picture>";
    return YKQRDecoder::read(*picture, ui::Rect(0, 0, picture->width, picture->height)).value_or("<nothing read>");
}

// A code the other decoder library writes in the given character set (with its ECI), as a picture.
std::string readZxingCode(const std::wstring& text, ZXing::CharacterSet charset) {
    const auto matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setEncoding(charset).setMargin(4).encode(text, 200, 200);
    dev::PixelBuffer b = dev::PixelBuffer::make(matrix.width(), matrix.height());
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const std::uint8_t v = matrix.get(x, y) ? 0 : 255;
            std::uint8_t* px = b.row(y) + 4 * x;
            px[0] = px[1] = px[2] = v;
            px[3] = 255;
        }
    return YKQRDecoder::read(b, ui::Rect(0, 0, b.width, b.height)).value_or("<nothing read>");
}
}  // namespace

// Byte-mode text with no ECI names no character set: it is read in the set detected from its bytes,
// with the decoder's own guess as a hint and GB18030 where neither decides. Texts of a sentence are
// told apart in every set. A few characters often are not: short Big5 and EUC-KR bytes are just as
// valid GB2312 pairs (both use bytes A1-FE), the detector names no set for them, and they read as
// GB18030, which is what our users' Chinese generators write.
TEST(QrText, BytesWithoutACharacterSetReadInTheSetDetected) {
    const std::string zh = "二维码扫描说明：请把手机摄像头对准二维码，保持稳定，扫描成功后会自动打开其中的网址，并在打开之前检查它是否安全。";
    const std::string dir = fnd::Sandbox::tmp();
    const struct {
        const char* charset;  // the text is written in it by iconv, then piped to qrencode
        std::string text;
        const char* reads;  // when not the text itself
    } cases[] = {
        {"UTF-8", "hello 世界", nullptr},
        {"UTF-8", zh, nullptr},
        {"GBK", "扫码测试：网址", nullptr},
        {"GBK", "北京", nullptr},  // the decoder guesses Shift_JIS (ｱｱｾｩ)
        {"GBK", zh, nullptr},
        {"GB18030", "欢迎光临 €", nullptr},
        {"GB18030", "蒙古文 ᠮᠣᠩᠭᠣᠯ", nullptr},  // four-byte sequences
        {"GB18030", zh + "价格：€5", nullptr},
        {"BIG5", "繁體中文", "羉砰いゅ"},
        {"BIG5", "二維碼掃描說明：請把手機鏡頭對準二維碼，保持穩定，掃描成功後會自動打開其中的網址，並在打開之前檢查它是否安全。", nullptr},
        {"SHIFT_JIS", "こんにちは", nullptr},
        {"SHIFT_JIS", "Google モバイル", nullptr},
        {"SHIFT_JIS", "*ﾃﾞｻﾞｲﾝQR*", nullptr},  // also the GB2312 pairs 棉晦草
        {"SHIFT_JIS", "QRコードの読み取り：カメラをコードに向けてください。読み取りが終わると、http://example.jp/~user/ を開く前に安全かどうかを確認します。",
         nullptr},
        {"EUC-KR", "안녕하세요", "救崇窍技夸"},
        {"EUC-KR", "QR 코드 스캔 안내: 휴대폰 카메라를 코드에 맞추고 잠시 기다려 주세요. 스캔이 끝나면 주소를 열기 전에 안전한지 확인합니다.", nullptr},
        {"ISO-8859-1", "café", nullptr},
        {"ISO-8859-1", "Grüße", nullptr},  // üß is also a GBK pair
        {"ISO-8859-1", "Grüße aus München! Le café est à côté de la gare, señor; bitte schön, ça coûte cinq euros.", nullptr},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.charset) + " \"" + c.text + "\"");
        const std::string png = dir + "/row" + std::to_string(row++) + ".png";
        ASSERT_EQ(std::system(("printf '%s' '" + c.text + "' | iconv -f UTF-8 -t " + c.charset + " | qrencode -o " + png).c_str()), 0);
        EXPECT_EQ(readPicture(png), c.reads ? c.reads : c.text);
    }
}

// Codes that say how their text is written read as the decoder has them: kanji-mode segments are
// Shift_JIS, an ECI names the set, plain ASCII is the same in all.
TEST(QrText, CodesThatNameTheirCharacterSetReadInIt) {
    const std::string png = fnd::Sandbox::tmp() + "/kanji.png";
    ASSERT_EQ(std::system(("printf '%s' '漢字テスト' | iconv -f UTF-8 -t SHIFT_JIS | qrencode -k -o " + png).c_str()), 0);
    EXPECT_EQ(readPicture(png), "漢字テスト");
    ASSERT_EQ(std::system(("qrencode -o " + png + " HELLO").c_str()), 0);
    EXPECT_EQ(readPicture(png), "HELLO");
    EXPECT_EQ(readZxingCode(L"ｶﾀｶﾅ ﾃｽﾄ", ZXing::CharacterSet::Shift_JIS), "ｶﾀｶﾅ ﾃｽﾄ");
    EXPECT_EQ(readZxingCode(L"扫码测试", ZXing::CharacterSet::GB18030), "扫码测试");
}
