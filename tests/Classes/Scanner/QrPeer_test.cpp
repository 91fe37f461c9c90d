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

// Byte-mode text with no ECI that is not UTF-8 is GB18030 (how Chinese generators write it) before
// any other guess; UTF-8, kanji-mode and ECI-marked codes read as the decoder always read them.
TEST(QrText, BytesWithoutACharacterSetAreReadAsGb18030First) {
    const std::string dir = fnd::Sandbox::tmp();
    const struct {
        const char* name;
        const char* bytes;  // piped to qrencode, after iconv when a set is given
        const char* charset;
        const char* options;
        const char* text;
    } cases[] = {
        {"gbk", "扫码测试：网址", "GBK", "-8", "扫码测试：网址"},
        {"gb18030", "欢迎光临 €", "GB18030", "-8", "欢迎光临 €"},
        {"utf8", "hello 世界", "", "-8", "hello 世界"},
        {"kanji", "漢字テスト", "SHIFT_JIS", "-k", "漢字テスト"},
        {"latin1", "café", "ISO-8859-1", "-8", "café"},  // not GB18030 either: the decoder's own guess
        {"ascii", "HELLO", "", "", "HELLO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string png = dir + "/" + c.name + ".png";
        const std::string convert = *c.charset ? std::string(" | iconv -f UTF-8 -t ") + c.charset : std::string();
        ASSERT_EQ(std::system(("printf '%s' '" + std::string(c.bytes) + "'" + convert + " | qrencode " + c.options + " -o " + png).c_str()), 0);
        EXPECT_EQ(readPicture(png), c.text);
    }
    // Codes that name their character set keep reading in it.
    EXPECT_EQ(readZxingCode(L"ｶﾀｶﾅ ﾃｽﾄ", ZXing::CharacterSet::Shift_JIS), "ｶﾀｶﾅ ﾃｽﾄ");
    EXPECT_EQ(readZxingCode(L"扫码测试", ZXing::CharacterSet::GB18030), "扫码测试");
}
