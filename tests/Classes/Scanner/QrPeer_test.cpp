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
