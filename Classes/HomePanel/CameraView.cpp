#include "HomePanel/CameraView.h"

#include <atomic>

#include "Foundation/DispatchQueue.h"
#include "UI/CaptureVideoPreviewLayer.h"
#include "UI/Screen.h"

CameraView::CameraView(const ui::Rect& frame)
    : ui::View(frame), firstFrame_(std::make_shared<std::atomic<bool>>(true)) {
    ui::Rect b = ui::Screen::mainScreen().bounds();
    b.size.height -= 20;
    localView_ = std::make_shared<ui::View>(b);
    localView_->setClipsToBounds(true);
    // The picture fills the view with its aspect kept.
    previewLayer_ = std::make_shared<ui::CaptureVideoPreviewLayer>();
    previewLayer_->videoGravity = ui::VideoGravity::ResizeAspectFill;
    previewLayer_->setFrame(localView_->bounds());
    localView_->layer().addSublayer(previewLayer_);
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
    previewLayer_->setSession(session_);
    localView_->setNeedsDisplay();
    firstFrame_->store(true);
    session_->startRunning();
}

void CameraView::stopVideoCapture(const void*) {
    if (session_) session_->stopRunning();
    session_.reset();
    device_.reset();
    previewLayer_->setSession(nullptr);
    localView_->setNeedsDisplay();
}

void CameraView::captureOutput(const dev::CameraFrame&) { firstFrame_->store(false); }

ui::View& CameraView::localView() { return *localView_; }
