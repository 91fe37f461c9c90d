// The camera feature: `camera [--fill] FILE|qr "TEXT"|none` puts a picture before the back camera
// (a video file instead: what it records next), and the served page offers the same with a QR code
// drawn from a text. Whatever is put before it is also the next shot the camera takes. A picture
// is seen whole, as a person aims a phone at a code, unless --fill fills the frames with it.
#define ZX_USE_UTF8
#include "Features/Camera.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <filesystem>

#include "Device/Camera.h"
#include "Device/PixelBuffer.h"
#include "Device/VideoReader.h"
#include "Feature.h"
#include "Foundation/FileManager.h"
#include "Foundation/Text.h"
#include "Simulator.h"
#include "UI/Image.h"
#include "UI/ImagePickerController.h"
#include "UI/Painter.h"

namespace fs = std::filesystem;

namespace sim::camera {
namespace {

constexpr const char* kStateKey = "camera";
constexpr const char* kFramingKey = "camera.framing";  // "fill", or "" for the whole picture
constexpr const char* kFolder = "Device/Camera";
constexpr int kWidth = 320, kHeight = 240;  // what the camera sees, in pixels
// Room for the code with its quiet zone in the middle of the picture, where a scanner looks.
constexpr int kCodeRoom = 224;
constexpr int kQuietModules = 4;

void forgetPicture(Simulator& sim) {
    std::error_code ec;
    fs::remove_all(sim.homePath() + "/" + kFolder, ec);
    sim.setDeviceState(kStateKey, "");
    sim.setDeviceState(kFramingKey, "");
}

// Keeps `bytes` as the picture, named for its kind.
bool keep(Simulator& sim, const std::vector<std::uint8_t>& bytes, const std::string& extension) {
    forgetPicture(sim);
    const std::string relative = std::string(kFolder) + "/picture." + extension;
    fnd::FileManager::createDirectory(sim.homePath() + "/" + kFolder, true);
    if (!fnd::FileManager::writeFile(sim.homePath() + "/" + relative, bytes.data(), bytes.size()))
        return sim.fail("cannot write the camera's picture into the home folder");
    sim.setDeviceState(kStateKey, relative);
    ui::ImagePickerController::queueCameraShot(sim.homePath() + "/" + relative);
    return true;
}

bool holdUpFile(Simulator& sim, const std::string& file, bool fill) {
    std::string path;
    if (!sim.commandPath(file, path)) return false;
    auto bytes = fnd::FileManager::readFile(path, 64u << 20);
    if (!bytes) return sim.fail("no such file: " + file);
    if (!dev::pixelBufferOfPicture(*bytes)) {
        if (!dev::VideoReader::open(path)) return sim.fail(file + " is no PNG or JPEG picture and no video");
        ui::ImagePickerController::queueCameraShot(path);
        return true;
    }
    if (!keep(sim, *bytes, (*bytes)[0] == 0x89 ? "png" : "jpg")) return false;
    sim.setDeviceState(kFramingKey, fill ? "fill" : "");
    return true;
}

// The text as a QR code, black on white, its modules as large as whole pixels allow.
bool holdUpCode(Simulator& sim, const std::string& text) {
    if (text.empty()) return sim.fail("camera qr takes a text that is not empty");
    ZXing::BitMatrix matrix;
    try {
        ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
        writer.setMargin(0);
        if (!fnd::text::isAscii(text)) writer.setEncoding(ZXing::CharacterSet::UTF8);
        matrix = writer.encode(text, 0, 0);
    } catch (const std::exception& e) {
        return sim.fail(std::string("cannot make a QR code of that text: ") + e.what());
    }
    const int modules = matrix.width();
    const int px = kCodeRoom / (modules + 2 * kQuietModules);
    if (px < 1) return sim.fail("the text is too long for a QR code the camera can see");
    ui::ImageContext context({double(kWidth), double(kHeight)}, true, 1);
    ui::Painter& p = context.painter();
    p.setFillColor(ui::Color::whiteColor());
    p.fillRect({0, 0, double(kWidth), double(kHeight)});
    p.setFillColor(ui::Color::black());
    const int left = (kWidth - modules * px) / 2, top = (kHeight - modules * px) / 2;
    for (int y = 0; y < modules; ++y)
        for (int x = 0; x < modules; ++x)
            if (matrix.get(x, y)) p.fillRect({double(left + x * px), double(top + y * px), double(px), double(px)});
    return keep(sim, context.takeImage()->pngData(), "png");
}

bool run(Simulator& sim, const std::vector<std::string>& w) {
    bool ok = false;
    if (w.size() == 2 && w[1] == "none") {
        forgetPicture(sim);
        ui::ImagePickerController::clearCameraShots();
        ok = true;
    } else if (w.size() == 3 && w[1] == "qr") {
        ok = holdUpCode(sim, w[2]);
    } else if (w.size() == 2 && w[1] != "qr" && w[1] != "--fill") {
        ok = holdUpFile(sim, w[1], false);
    } else if (w.size() == 3 && w[1] == "--fill") {
        ok = holdUpFile(sim, w[2], true);
    } else {
        return sim.fail("camera takes [--fill] FILE, qr \"TEXT\" or none");
    }
    apply(sim);
    sim.driver().wait(0);
    return ok;
}

}  // namespace

std::string picture(const Simulator& sim) {
    const std::string relative = sim.deviceState(kStateKey);
    return relative.empty() ? std::string() : sim.homePath() + "/" + relative;
}

void apply(Simulator& sim) {
    dev::Camera::removeAllDevices();
    const bool denied = sim.deviceState("permission.camera") == "denied";
    ui::ImagePickerController::setSourceTypeAvailable(ui::ImagePickerSourceType::Camera, !denied);
    if (denied) return;
    const std::string file = picture(sim);
    dev::Camera::simulateDevice("back", dev::CaptureDevicePosition::Back,
                                file.empty() ? std::vector<std::string>{} : std::vector<std::string>{file},
                                sim.deviceState(kFramingKey) == "fill" ? dev::Framing::Fill : dev::Framing::Fit);
}

namespace {
const Registration registration{{
    .name = "camera",
    .commands = {{"camera", "camera [--fill] FILE|qr \"TEXT\"|none", run}},
    .pageControls = R"HTML( <fieldset><legend>Camera</legend>
  <div><label for="qrtext">QR code of</label> <input id="qrtext" value="http://safe.test/" style="width:140px">
       <button data-template='camera qr {"qrtext"}'>Hold up</button></div>
  <div><label for="campic">Picture or video</label> <input id="campic" value="picture.png" title="a picture or video in the home folder" style="width:140px">
       <button data-template='camera {"campic"}'>Hold up</button> <button data-line="camera none">Nothing</button>
       <label class="pick">Upload… <input type="file" data-upload="campic" accept="image/png,image/jpeg,video/*"></label></div>
  <div>App's permission <button data-line="grant camera">Grant</button> <button data-line="revoke camera">Revoke</button></div></fieldset>
)HTML",
    .boot = apply,
}};
}  // namespace

}  // namespace sim::camera
