#include "HomePanel/CameraView.h"

#include <atomic>

#include "Foundation/DispatchQueue.h"
#include "UI/Image.h"
#include "UI/Painter.h"
#include "UI/Screen.h"

// The preview: the session's latest frame, filling the view with its aspect kept.
class CameraView::Preview : public ui::View {
public:
    using ui::View::View;
    std::string className() const override { return "CameraPreview"; }
    std::weak_ptr<dev::CaptureSession> session;

    void drawRect(ui::Painter& painter, const ui::Rect& rect) override {
        ui::View::drawRect(painter, rect);
        auto s = session.lock();
        if (!s) return;
        auto frame = s->latestFrame();
        if (!frame || !frame->bytes) return;
        if (frame->bytes != decodedFrom_) {
            decoded_ = ui::Image::imageWithData(*frame->bytes);
            decodedFrom_ = frame->bytes;
        }
        if (decoded_) painter.drawImage(*decoded_, bounds(), ui::ContentMode::ScaleAspectFill);
    }

private:
    std::shared_ptr<const fnd::Data> decodedFrom_;
    std::shared_ptr<ui::Image> decoded_;
};

CameraView::CameraView(const ui::Rect& frame)
    : ui::View(frame), firstFrame_(std::make_shared<std::atomic<bool>>(true)) {
    ui::Rect b = ui::Screen::mainScreen().bounds();
    b.size.height -= 20;
    localView_ = std::make_shared<Preview>(b);
    localView_->setClipsToBounds(true);
    addSubview(localView_);
}

CameraView::~CameraView() {
    if (session_) session_->stopRunning();
}

bool CameraView::isFirstFrame() const { return firstFrame_->load(); }

std::optional<dev::CaptureDevice> CameraView::getBackCamera() {
    for (const auto& d : dev::Camera::devices())
        if (d.position == dev::CaptureDevicePosition::Back) return d;
    return dev::Camera::defaultDevice();
}

void CameraView::startVideoCapture() {
    if (device_ || session_) return;
    device_ = getBackCamera();
    if (!device_) return;
    auto session = std::make_shared<dev::CaptureSession>();
    session->setSessionPreset(session->canSetSessionPreset("medium") ? "medium" : "low");
    if (!session->addInput(*device_)) {
        device_.reset();
        return;
    }
    session_ = session;
    static auto queue = fnd::DispatchQueue::create("home.camera.frames");
    // The frames themselves are not used; the handler must not reach the view, which the main
    // thread may destroy meanwhile.
    auto first = firstFrame_;
    session_->setVideoDataOutput(queue, 1.0 / frameRate_, [first](const dev::CameraFrame&) { first->store(false); });
    localView_->session = session_;
    localView_->setNeedsDisplay();
    firstFrame_->store(true);
    session_->startRunning();
}

void CameraView::stopVideoCapture(const void*) {
    if (session_) session_->stopRunning();
    session_.reset();
    device_.reset();
    localView_->session.reset();
    localView_->setNeedsDisplay();
}

void CameraView::captureOutput(const dev::CameraFrame&) { firstFrame_->store(false); }

ui::View& CameraView::localView() { return *localView_; }
