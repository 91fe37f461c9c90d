// qr-corpus: QR codes made by Debian's qrencode, as the phone's camera would see them: 320 x 240
// pictures, black modules on white in the middle, each module a whole number of pixels.
//
//     qr-corpus --out DIR                 the peer corpus: Latin, Chinese and web-address texts at
//                                         every error-correction level, versions 1 to 10 and
//                                         modules of 2 to 6 pixels, each as a PNG and as a JPEG
//                                         copy; DIR/corpus.plist lists them with their texts
//     qr-corpus --text TEXT --out FILE    one picture of TEXT (error correction M, 4-pixel modules)
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Device/PixelBuffer.h"
#include "Foundation/FileManager.h"
#include "Foundation/PropertyList.h"
#include "UI/Image.h"
#include "UI/Painter.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 320, kHeight = 240, kQuietModules = 4;

// The code's modules, true for dark, row by row; none when qrencode cannot encode the text.
std::optional<std::vector<std::vector<bool>>> encode(const std::string& text, char level, int version, const fs::path& work) {
    const fs::path input = work / "input.txt", output = work / "code.png";
    std::ofstream(input, std::ios::binary) << text;
    const std::string cmd = "qrencode -r '" + input.string() + "' -l " + std::string(1, level) + " -v " + std::to_string(version) +
                            " -s 1 -m 0 -t PNG -o '" + output.string() + "'";
    if (std::system(cmd.c_str()) != 0) return std::nullopt;
    const auto bytes = fnd::FileManager::readFile(output.string(), 1 << 20);
    const auto picture = bytes ? dev::pixelBufferOfPicture(*bytes) : std::nullopt;
    if (!picture || picture->width != picture->height) return std::nullopt;
    std::vector<std::vector<bool>> modules(std::size_t(picture->height), std::vector<bool>(std::size_t(picture->width)));
    for (int y = 0; y < picture->height; ++y)
        for (int x = 0; x < picture->width; ++x) modules[std::size_t(y)][std::size_t(x)] = picture->row(y)[x * 4 + 1] < 128;
    return modules;
}

// The code in the middle of a camera-sized picture; the module size shrinks when the code with its
// quiet zone would not fit the height.
std::shared_ptr<ui::Image> picture(const std::vector<std::vector<bool>>& modules, int& px) {
    const int n = int(modules.size());
    px = std::max(1, std::min(px, kHeight / (n + 2 * kQuietModules)));
    ui::ImageContext context({double(kWidth), double(kHeight)}, true, 1);
    ui::Painter& p = context.painter();
    p.setFillColor(ui::Color::whiteColor());
    p.fillRect({0, 0, double(kWidth), double(kHeight)});
    p.setFillColor(ui::Color::black());
    const int left = (kWidth - n * px) / 2, top = (kHeight - n * px) / 2;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (modules[std::size_t(y)][std::size_t(x)]) p.fillRect({double(left + x * px), double(top + y * px), double(px), double(px)});
    return context.takeImage();
}

bool write(const std::string& path, const ui::Image::Bytes& bytes) {
    return !bytes.empty() && fnd::FileManager::writeFile(path, bytes.data(), bytes.size());
}

int corpus(const fs::path& out) {
    const std::vector<std::string> texts = {
        "hello", "Halvern 2014", "http://safe.test/", "https://www.example.com/a?b=1&c=2", "二维码", "安全二维码扫描测试",
        "http://例子.测试/路径", "Mixed 文字 and text 123",
    };
    const char levels[] = {'L', 'M', 'Q', 'H'};
    fs::create_directories(out);
    fnd::Array list;
    int made = 0;
    for (int version = 1; version <= 10; ++version) {
        for (int px = 2; px <= 6; ++px) {
            if ((4 * version + 17 + 2 * kQuietModules) * px > kHeight) continue;
            const std::string& text = texts[std::size_t(made) % texts.size()];
            const char level = levels[std::size_t(made) % 4];
            const auto modules = encode(text, level, version, out);
            if (!modules) {
                std::fprintf(stderr, "qr-corpus: qrencode failed on \"%s\"\n", text.c_str());
                return 1;
            }
            int size = px;
            const auto image = picture(*modules, size);
            // qrencode takes a larger version when the text does not fit the one asked for.
            const int actual = int(modules->size() - 17) / 4;
            const std::string name = "v" + std::to_string(actual) + "-" + level + "-" + std::to_string(size) + "px-" +
                                     std::to_string(made);
            if (!write((out / (name + ".png")).string(), image->pngData(ui::Image::PngEncoding::Smallest)) ||
                !write((out / (name + ".jpg")).string(), image->jpegData(0.1)))
                return 1;
            list.push_back(fnd::Value(fnd::Dictionary{{"name", name},
                                                      {"text", text},
                                                      {"level", std::string(1, level)},
                                                      {"version", std::int64_t(actual)},
                                                      {"module", std::int64_t(size)}}));
            ++made;
        }
    }
    fs::remove(out / "input.txt");
    fs::remove(out / "code.png");
    return fnd::plist::writeXmlFile((out / "corpus.plist").string(), fnd::Value(list)) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, text;
    bool single = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--out") out = argv[i + 1];
        else if (a == "--text") text = argv[i + 1], single = true;
    }
    if (out.empty() || (argc - 1) % 2 != 0) {
        std::fprintf(stderr, "usage: qr-corpus --out DIR | qr-corpus --text TEXT --out FILE.png\n");
        return 2;
    }
    if (!single) return corpus(out);
    const fs::path work = fs::temp_directory_path() / ("qr-corpus-" + std::to_string(::getpid()));
    fs::create_directories(work);
    const auto modules = encode(text, 'M', 1, work);
    fs::remove_all(work);
    if (!modules) return 1;
    int px = 4;
    return write(out, picture(*modules, px)->pngData(ui::Image::PngEncoding::Smallest)) ? 0 : 1;
}
