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
#include "Foundation/Text.h"
#include "Scanner/ZDBarcodeViewController.h"
#include "support/Shell.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>
#include <qrencode.h>

#include <functional>
#include <memory>

namespace {

struct Reads : YKQRDecoderDelegate {
    std::vector<std::string> texts;
    void decoderDidDecodeImage(YKQRDecoder&, const std::string& text) override { texts.push_back(text); }
};

// What the scanner reads of the picture as the camera's frame; "" for nothing. A camera-sized
// picture fills the frame; the simulator's camera shows any other whole (Fit).
std::string oursOfPicture(const dev::PixelBuffer& picture, dev::Framing framing) {
    dev::CameraFrame frame;
    frame.pixelBuffer = std::make_shared<const dev::PixelBuffer>(dev::scaledToFrame(picture, 320, 240, framing));
    auto reads = std::make_shared<Reads>();
    std::atomic<bool> decoding{true};
    ZDBarcodeViewController::handleFrame(frame, ui::Rect(32, 128, 256, 256), decoding, reads);
    fnd::RunLoop::main().runUntilIdle();
    if (reads->texts.empty()) return decoding ? "" : "<read but not told>";
    return decoding ? "<told but still decoding>" : reads->texts.front();
}

std::string ours(const std::string& path, dev::Framing framing = dev::Framing::Fill) {
    const auto bytes = fnd::FileManager::readFile(path, 1 << 22);
    const auto picture = bytes ? dev::pixelBufferOfPicture(*bytes) : std::nullopt;
    return picture ? oursOfPicture(*picture, framing) : "<undecodable picture>";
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

// A picture of a code's modules (dark(x, y) for x, y below size), 4 pixels each, with a quiet zone.
dev::PixelBuffer pictureOfModules(int size, const std::function<bool(int, int)>& dark) {
    constexpr int px = 4, margin = 4;
    dev::PixelBuffer b = dev::PixelBuffer::make((size + 2 * margin) * px, (size + 2 * margin) * px);
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const int mx = x / px - margin, my = y / px - margin;
            const bool inside = mx >= 0 && my >= 0 && mx < size && my < size;
            const std::uint8_t v = inside && dark(mx, my) ? 0 : 255;
            std::uint8_t* p = b.row(y) + 4 * x;
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    return b;
}

std::string readBuffer(const dev::PixelBuffer& b) {
    return YKQRDecoder::read(b, ui::Rect(0, 0, b.width, b.height)).value_or("<nothing read>");
}

// The code the other decoder library writes of a text in the given character set (with its ECI).
dev::PixelBuffer zxingCode(const std::string& utf8, ZXing::CharacterSet charset) {
    const auto points = fnd::text::codePoints(utf8);
    const auto matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setEncoding(charset).setMargin(0).encode(std::wstring(points.begin(), points.end()), 0, 0);
    return pictureOfModules(matrix.width(), [&](int x, int y) { return matrix.get(x, y); });
}

std::string readZxingCode(const std::string& utf8, ZXing::CharacterSet charset) { return readBuffer(zxingCode(utf8, charset)); }

// The text in a character set, as iconv writes it.
std::string inCharset(const std::string& utf8, const char* charset) {
    return shell::output("printf '%s' '" + utf8 + "' | iconv -f UTF-8 -t " + charset);
}

// The code libqrencode writes of byte-mode segments, each after its ECI (none where negative).
dev::PixelBuffer qrencodeCode(const std::vector<std::pair<int, std::string>>& segments) {
    const std::unique_ptr<QRinput, decltype(&QRinput_free)> input(QRinput_new2(0, QR_ECLEVEL_M), &QRinput_free);
    for (const auto& [eci, bytes] : segments) {
        if (eci >= 0) {
            EXPECT_EQ(QRinput_appendECIheader(input.get(), unsigned(eci)), 0);
        }
        EXPECT_EQ(QRinput_append(input.get(), QR_MODE_8, int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.data())), 0);
    }
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(QRcode_encodeInput(input.get()), &QRcode_free);
    if (!code) return dev::PixelBuffer::make(1, 1);
    return pictureOfModules(code->width, [&](int x, int y) { return (code->data[y * code->width + x] & 1) != 0; });
}

// What the other decoder library reads of a picture by itself.
std::string zxingText(const dev::PixelBuffer& b) {
    const ZXing::ImageView view(b.bytes.data(), b.width, b.height, ZXing::ImageFormat::BGRX, b.bytesPerRow);
    return ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode)).text();
}
}  // namespace

// Byte-mode text with no ECI names no character set: it is read in the set detected from its bytes,
// with the decoder's own guess as a hint and GB18030 where neither decides. Texts of a sentence are
// told apart in every set, and ISO-2022-JP by its escapes. A few characters often are not: short
// Big5 and EUC-KR bytes are just as valid GB2312 pairs of common characters (both use bytes A1-FE),
// the detector names no set for them, and they read as GB18030, which is what our users' Chinese
// generators write. Latin and Cyrillic words that pair up into rare GB2312 characters ("öß" is 鲞)
// read in the single-byte set, while the detector's guess on a short Latin word ("señor" as
// ISO-8859-10, "naïve" as IBM852) does not replace Latin-1's reading.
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
        {"ISO-8859-1", "Größe", nullptr},  // also the GB2312 pair 鲞 (F6 DF)
        {"GBK", "视频", nullptr},  // named TIS-620, "สำฦต"
        {"GBK", "用户名", nullptr},  // named TIS-620, "ำรปงร๛"
        {"SHIFT_JIS", "ｶﾀｶﾅ ﾃｽﾄ", nullptr},
        {"ISO-8859-1", "señor", nullptr},
        {"ISO-8859-1", "naïve", nullptr},
        {"CP1251", "Привет", nullptr},  // also 橡桠弪
        {"CP1251", "Москва", nullptr},  // also 填耜忄
        {"CP1251", "Привет! Это QR-код с русским текстом: наведите камеру на код и подождите немного.", nullptr},
        {"ISO-8859-7", "Καλημέρα", nullptr},
        {"ISO-8859-7", "Καλημέρα! Αυτός ο κωδικός QR έχει ελληνικό κείμενο: στρέψτε την κάμερα στον κωδικό.", nullptr},
        {"CP1250", "Dzień dobry! Ten kod QR zawiera polski tekst: skieruj aparat na kod i poczekaj chwilę. Zażółć gęślą jaźń.", nullptr},
        {"ISO-2022-JP", "こんにちは", nullptr},
        {"ISO-2022-JP", "QRコードの読み取り：カメラをコードに向けてください。読み取りが終わると、安全かどうかを確認します。", nullptr},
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
    EXPECT_EQ(readZxingCode("ｶﾀｶﾅ ﾃｽﾄ", ZXing::CharacterSet::Shift_JIS), "ｶﾀｶﾅ ﾃｽﾄ");
    EXPECT_EQ(readZxingCode("扫码测试", ZXing::CharacterSet::GB18030), "扫码测试");
}

// A code whose ECI names its set reads in that set, converted from the code's bytes, whichever
// writer made it: GB18030's four-byte characters, and the sets whose bytes the decoder library's
// own tables misread (CP1251, CP1250, ISO-8859-2). Segments under different ECIs each read in
// their own set, and a backslash of the text is one. Where the ECI names no set (binary data) or
// the bytes are not valid in the set it names, the decoder library's own reading stands.
TEST(QrText, CodesWithAnEciReadInTheSetItNames) {
    const std::string zhLong = "吉𠮷家的二维码：请把手机摄像头对准二维码，保持稳定，扫描成功后会自动打开其中的网址。";
    const std::string ruLong = "Привет! Это QR-код с русским текстом: наведите камеру на код и подождите немного.";
    const auto zxing = [](const std::string& text, ZXing::CharacterSet charset) { return zxingCode(text, charset); };
    const auto qrencode = [](int eci, const char* charset, const std::string& text) { return qrencodeCode({{eci, inCharset(text, charset)}}); };
    const struct {
        const char* row;
        dev::PixelBuffer code;
        const char* reads;  // the text read; null for the decoder library's own reading
    } cases[] = {
        {"zxing GB18030", zxing("吉𠮷家", ZXing::CharacterSet::GB18030), "吉𠮷家"},
        {"zxing GB18030 long", zxing(zhLong, ZXing::CharacterSet::GB18030), zhLong.c_str()},
        {"zxing Big5", zxing("繁體中文", ZXing::CharacterSet::Big5), "繁體中文"},
        {"zxing EUC-KR", zxing("안녕하세요", ZXing::CharacterSet::EUC_KR), "안녕하세요"},
        {"zxing ISO-8859-7", zxing("Καλημέρα", ZXing::CharacterSet::ISO8859_7), "Καλημέρα"},
        {"zxing UTF-8", zxing("hello 世界", ZXing::CharacterSet::UTF8), "hello 世界"},
        {"qrencode ECI 32 GB18030", qrencode(32, "GB18030", "吉𠮷家"), "吉𠮷家"},
        {"qrencode ECI 29 GB18030 long", qrencode(29, "GB18030", zhLong), zhLong.c_str()},
        {"qrencode ECI 22 CP1251", qrencode(22, "CP1251", "Привет"), "Привет"},
        {"qrencode ECI 22 CP1251 long", qrencode(22, "CP1251", ruLong), ruLong.c_str()},
        {"qrencode ECI 21 CP1250", qrencode(21, "CP1250", "Zażółć gęślą jaźń"), "Zażółć gęślą jaźń"},
        {"qrencode ECI 4 ISO-8859-2", qrencode(4, "ISO-8859-2", "Łódź"), "Łódź"},
        {"qrencode ECI 20 Shift_JIS", qrencode(20, "SHIFT_JIS", "こんにちは"), "こんにちは"},
        {"qrencode ECI 3 backslash", qrencode(3, "ISO-8859-1", "C:\\Größe\\"), "C:\\Größe\\"},
        {"qrencode Latin-1 then ECI 26", qrencodeCode({{-1, inCharset("Grüße ", "ISO-8859-1")}, {26, "世界"}}), "Grüße 世界"},
        {"qrencode ECI 899 binary", qrencode(899, "ISO-8859-1", "abc"), nullptr},
        {"qrencode ECI 26 not UTF-8", qrencode(26, "ISO-8859-1", "café"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(readBuffer(c.code), c.reads ? std::string(c.reads) : zxingText(c.code));
    }
}

namespace {
// What zxing-cpp reads of a picture file by itself, in its own guess of the set; "" for nothing.
std::string zxingTextOfFile(const std::string& path) {
    const auto bytes = fnd::FileManager::readFile(path, 1 << 22);
    const auto picture = bytes ? dev::pixelBufferOfPicture(*bytes) : std::nullopt;
    return picture ? zxingText(*picture) : "<undecodable picture>";
}
}  // namespace

// Everyday words and sentences written in a single-byte set with no ECI, held up to the camera as a
// phone is aimed at them, with what zxing-cpp (its own guess of the set) and zbarimg read of the
// same picture. Where the detector names a single-byte set whose reading is as clean as Latin-1's,
// its set is taken only where Latin-1's reading has a letter where no Latin-1 language writes one
// ("Þiþli", "Dìkuji", "Árvíztûrõ"), between two letters no Latin-1 word has around it
// ("kabalaðý", "Donaèan", "Vinkláø"), or among four letters no Latin-1 word runs together while
// the set's own languages do ("abandýk", "zamèení", "româncã", "Øeka"): Turkish, Czech, Slovene,
// Polish, Romanian, Hungarian, Vietnamese and Thai read as written. Latin-1 words on which the
// detector guesses another set ("Guðmundur" as ISO-8859-9, "ævintýri" as windows-1250, "Mangiò"
// as windows-1258, "señor" as ISO-8859-10) keep Latin-1's reading. Where both read cleanly and
// their runs tie, a Latin-1 reading whose word no one of its languages writes whole ("lonèar")
// gives way. Windows-1250 and ISO-8859-2,
// which the detector names one for the other, read in the set that keeps their letters letters;
// no reading shows a C1 control where windows-1252 or those two read the bytes without one (the
// detector's ISO-8859-3 for "Šedlbauerová"), none a symbol no language writes against a letter
// glued to a word ("©afránková"), and none a CJK character or kana inside a Latin word
// ("nie徇iertelnik", "ｯaba", and the UTF-8 of "rz꿹cy"), while Chinese and Japanese beside Latin
// words stay. Chinese words on which the detector guesses Thai stay Chinese. The rows with a
// reading of their own are words on which the detector itself names another set (a Hebrew or
// KOI8-R word as Greek), or whose bytes are just as well common Chinese ("Иван") or katakana, as a
// few Thai letters are: Thai counts over those on a sentence.
TEST(QrText, SingleByteTextsThroughTheCameraReadAsWritten) {
    const std::string dir = fnd::Sandbox::tmp() + "/single";
    std::filesystem::create_directories(dir);
    const struct {
        const char* charset;
        const char* text;
        const char* reads;  // when not the text itself
    } cases[] = {
        {"CP1254", "Şişli", nullptr},
        {"CP1254", "Teşekkürler", nullptr},
        {"CP1254", "Günaydın", nullptr},
        {"CP1254", "Iğdır", nullptr},  // "Iðdýr": no Icelandic word runs "iðdý"
        {"CP1254", "abandık", nullptr},  // "abandýk"
        {"CP1254", "bırakıldık", nullptr},
        {"CP1254", "Öğle yemeği", nullptr},
        {"CP1250", "româncă", nullptr},  // "româncã"
        {"CP1250", "psihoigienă", nullptr},
        {"CP1250", "zamčení", nullptr},  // "zamèení"
        {"CP1250", "Řeka", nullptr},  // "Øeka"
        {"CP1250", "krętarzach", nullptr},  // "krêtarzach"
        {"CP1250", "mélyhűtött", nullptr},  // "mélyhûtött"
        {"CP1250", "Šedlbauerová", nullptr},  // named ISO-8859-3, where Š is a C1 control as in Latin-1
        {"CP1250", "Gajdůšek", nullptr},
        {"CP1250", "lžícovitý", nullptr},
        {"CP1250", "ścienieć", nullptr},
        {"CP1252", "cœur", nullptr},  // "c忖r"
        {"CP1252", "Œuvre complète", nullptr},
        {"ISO-8859-2", "Šafránková", nullptr},  // "©afránková"
        {"ISO-8859-2", "šestitisícovka", nullptr},  // "¹estitisícovka"
        {"CP1250", "nieśmiertelnik", nullptr},  // "nie徇iertelnik"
        {"CP1250", "MECARD:N:Wiśniewski,Jan;TEL:+48221234567;;", nullptr},  // "Wi從iewski"
        {"CP1250", "Žal nam je, že ste odšli.", nullptr},  // "斬l nam je"
        {"CP1250", "Żaba", nullptr},  // "ｯaba"
        {"CP1250", "rzężący", nullptr},  // also the UTF-8 of "rz꿹cy"
        {"GBK", "iPhone手机", nullptr},
        {"UTF-8", "iPhone手机", nullptr},
        {"SHIFT_JIS", "Tシャツ", nullptr},
        {"CP1254", "kabalağı", nullptr},  // "kabalaðý": ð and ý between letters no Latin-1 word puts there
        {"CP1254", "başfiyat", nullptr},
        {"CP1254", "eğlenilmiyor", nullptr},  // "eðlenilmiyor": no Icelandic or Faroese word runs these letters with ð
        {"CP1254", "başarmadık", nullptr},
        {"CP1250", "međuvrijeme", nullptr},
        {"CP1250", "Donačan", nullptr},  // "Donaèan"
        {"CP1250", "udvarač", nullptr},
        {"CP1250", "nevăzut", nullptr},
        {"CP1250", "Stępkowski", nullptr},
        {"CP1250", "Vinklář", nullptr},
        {"CP1250", "meghűlés", nullptr},
        {"ISO-8859-2", "šalátový", nullptr},
        {"CP1250", "lončar", nullptr},  // "lonèar": "lonè" only Italian writes, "nèar" only Occitan
        {"CP1250", "svinčnicam", nullptr},
        {"CP1250", "granični", nullptr},
        {"CP1250", "Szwajcarię", nullptr},  // "Szwajcariê"
        {"ISO-8859-2", "sculpturală", nullptr},  // "sculpturalã"
        {"ISO-8859-2", "asynchrónnosť", nullptr},  // "asynchrónnos»"
        {"CP1258", "chục", nullptr},  // "chuòc"
        {"CP1254", "Bu QR kodu Türkçe metin içeriyor: kamerayı koda doğrultun ve biraz bekleyin.", nullptr},
        {"CP1250", "Děkuji", nullptr},
        {"CP1250", "Dobrý den", nullptr},
        {"CP1250", "Příliš žluťoučký kůň úpěl ďábelské ódy.", nullptr},
        {"CP1250", "Tento QR kód obsahuje český text: namiřte fotoaparát na kód a chvíli počkejte.", nullptr},
        {"CP1250", "Köszönöm", nullptr},
        {"CP1250", "Árvíztűrő tükörfúrógép", nullptr},
        {"CP1250", "Ez a kód magyar szöveget tartalmaz, kérjük, várjon: a betöltés hamarosan befejeződik.", nullptr},
        {"CP1250", "Dziękuję", "Dziêkujê"},  // named the Mac's set, "DziÍkujÍ"
        {"CP1250", "Zażółć gęślą jaźń", nullptr},
        {"CP1250", "Dzień dobry! Ten kod QR zawiera polski tekst: skieruj aparat na kod i poczekaj chwilę.", nullptr},
        {"CP1250", "Łódź", nullptr},  // named ISO-8859-2, where ź is a C1 control
        {"CP1250", "Źródło", nullptr},
        {"CP1250", "Szanowni Państwo, prosimy o zachowanie ciszy. Źródło informacji: dyrekcja. Łódź, dnia 5 maja.", nullptr},
        {"CP1250", "Prosíme, dodržujte pokyny obsluhy. Děkujeme za pochopení.", nullptr},
        {"ISO-8859-2", "Źródło", nullptr},  // named windows-1250, where Ź is ¬
        {"ISO-8859-2", "Žluťoučký kůň", nullptr},
        {"CP1258", "Cảm ơn", nullptr},
        {"CP1258", "Tiếng Việt", nullptr},
        {"CP1258", "Mã QR này chứa văn bản tiếng Việt: hãy hướng máy ảnh vào mã và chờ một chút.", nullptr},
        {"TIS-620", "สวัสดี", "是咽凑"},  // named ISO-8859-7
        {"TIS-620", "ขอบคุณ", "⑼氦爻"},
        {"TIS-620", "ภาษาไทย", "ﾀﾒﾉﾒ莵ﾂ"},
        {"TIS-620", "รหัสคิวอาร์นี้มีข้อความภาษาไทย กรุณาหันกล้องไปที่รหัสและรอสักครู่", nullptr},
        {"CP1255", "שלום", "ωμεν"},  // named ISO-8859-7
        {"CP1255", "תודה רבה", nullptr},
        {"CP1255", "קוד QR זה מכיל טקסט בעברית: כוונו את המצלמה אל הקוד והמתינו רגע.", nullptr},
        {"ISO-8859-7", "Ευχαριστώ", nullptr},
        {"CP1253", "Ευχαριστώ πολύ! Αυτός ο κωδικός QR έχει ελληνικό κείμενο.", nullptr},
        {"CP1251", "Иван", "肉囗"},
        {"CP1251", "Спасибо", nullptr},
        {"CP1251", "Здравствуйте! Наведите камеру на код и подождите немного.", nullptr},
        {"KOI8-R", "Спасибо", "σΠΑΣΙΒΟ"},  // named ISO-8859-7
        {"KOI8-R", "Привет", "鹨勺旁"},
        {"KOI8-R", "Привет! Это QR-код с русским текстом: наведите камеру на код и подождите немного.", nullptr},
        {"GBK", "视频", nullptr},  // named TIS-620, "สำฦต"
        {"GBK", "用户名", nullptr},  // named TIS-620, "ำรปงร๛"
        {"SHIFT_JIS", "ｶﾀｶﾅ ﾃｽﾄ", nullptr},
        {"ISO-8859-1", "señor", nullptr},
        {"ISO-8859-1", "città", nullptr},
        {"ISO-8859-1", "lunedì", nullptr},
        {"ISO-8859-1", "forêt", nullptr},
        {"ISO-8859-1", "São Paulo", nullptr},
        {"ISO-8859-1", "Smørrebrød", nullptr},
        {"ISO-8859-1", "Þórsmörk", nullptr},
        {"ISO-8859-1", "Où est la gare? Je voudrais un café crème, merci.", nullptr},
        {"ISO-8859-1", "Können Sie mir bitte helfen? Ich suche die Straße zum Bahnhof.", nullptr},
        {"ISO-8859-1", "Guðmundur", nullptr},  // named ISO-8859-9, "Guğmundur"
        {"ISO-8859-1", "sýn", nullptr},
        {"ISO-8859-1", "ævintýri", nullptr},  // named windows-1250, "ćvintýri"
        {"ISO-8859-1", "Mangiò", nullptr},  // named windows-1258, "Mangị"
        {"ISO-8859-1", "WIFI:S:Guðmundur;T:WPA;P:sumar2024;;", nullptr},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.charset) + " \"" + c.text + "\"");
        const std::string base = dir + "/row" + std::to_string(++row), png = base + ".png";
        ASSERT_EQ(std::system(("printf '%s' '" + std::string(c.text) + "' | iconv -f UTF-8 -t " + c.charset + " > " + base + ".txt && qrencode -r " +
                               base + ".txt -o " + png).c_str()),
                  0);
        const std::string read = ours(png, dev::Framing::Fit);
        std::printf("| %d | %s | %s | %s | %s | %s |\n", row, c.charset, c.text, zxingTextOfFile(png).c_str(), zbar(png).c_str(), read.c_str());
        EXPECT_EQ(read, c.reads ? c.reads : c.text);
    }
}

namespace {
// A picture of the code libqrencode writes of the bytes in one byte-mode segment, no ECI, and the
// same picture as a PGM file for zbarimg.
dev::PixelBuffer codeOfBytes(const std::string& bytes, const std::string& pgm) {
    dev::PixelBuffer picture = qrencodeCode({{-1, bytes}});
    std::string file = "P5 " + std::to_string(picture.width) + " " + std::to_string(picture.height) + " 255\n";
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) file += char(picture.row(y)[4 * x]);
    EXPECT_TRUE(fnd::FileManager::writeFile(pgm, std::string_view(file)));
    return picture;
}

// The text as Latin-1 bytes; every character of the words below is one.
std::string latin1Bytes(const std::string& utf8) {
    std::string bytes;
    for (const char32_t c : fnd::text::codePoints(utf8)) bytes += char(c);
    return bytes;
}
}  // namespace

// Words of the languages written in Latin-1, from their dictionaries, in byte-mode codes without
// an ECI, through the camera beside zxing-cpp and zbarimg: each reads as written, also where the
// detector names another single-byte set for it. Most are words on which
// it does (ISO-8859-9 for ð and ý, windows-1250, windows-1258, ...), where that set's reading is
// as clean as Latin-1's and only Latin-1's is the language's.
TEST(QrText, Latin1WordsThroughTheCameraReadAsWritten) {
    const auto list = fnd::FileManager::readText(std::string(HALVERN_TEST_FIXTURES) + "/scanner/latin1-words.txt", 1 << 20);
    ASSERT_TRUE(list);
    const std::string dir = fnd::Sandbox::tmp() + "/latin1";
    std::filesystem::create_directories(dir);
    int words = 0, right = 0, zxingRight = 0, zbarRight = 0;
    std::string language;
    for (const std::string& line : fnd::text::split(*list, "\n")) {
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            language = line.substr(1, line.size() - 2);
            continue;
        }
        SCOPED_TRACE(language + " \"" + line + "\"");
        const std::string pgm = dir + "/word" + std::to_string(++words) + ".pgm";
        const dev::PixelBuffer picture = codeOfBytes(latin1Bytes(line), pgm);
        const std::string read = oursOfPicture(picture, dev::Framing::Fit);
        right += read == line;
        zxingRight += zxingText(picture) == line;
        zbarRight += zbar(pgm) == line;
        EXPECT_EQ(read, line);
    }
    std::printf("Latin-1 words read as written, of %d: ours %d, zxing-cpp %d, zbarimg %d\n", words, right, zxingRight, zbarRight);
    EXPECT_GE(words, 200);
}
