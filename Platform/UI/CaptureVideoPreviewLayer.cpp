#include "UI/CaptureVideoPreviewLayer.h"

#include "Device/Camera.h"
#include "UI/Image.h"
#include "UI/Painter.h"

namespace ui {

CaptureVideoPreviewLayer::CaptureVideoPreviewLayer(std::shared_ptr<dev::CaptureSession> session)
    : session_(std::move(session)) {}

CaptureVideoPreviewLayer::~CaptureVideoPreviewLayer() = default;

void CaptureVideoPreviewLayer::setSession(std::shared_ptr<dev::CaptureSession> session) {
    session_ = std::move(session);
    decodedFrom_.reset();
    decoded_.reset();
}

void CaptureVideoPreviewLayer::drawInContext(Painter& painter, const LayerState& state) {
    if (!session_) return;
    const auto frame = session_->latestFrame();
    if (!frame || !frame->bytes) return;
    if (frame->bytes != decodedFrom_) {
        decoded_ = Image::imageWithData(*frame->bytes);
        decodedFrom_ = frame->bytes;
    }
    if (!decoded_) return;
    const ContentMode mode = videoGravity == VideoGravity::ResizeAspectFill ? ContentMode::ScaleAspectFill
                             : videoGravity == VideoGravity::ResizeAspect   ? ContentMode::ScaleAspectFit
                                                                            : ContentMode::ScaleToFill;
    painter.save();
    painter.clipToRect(state.bounds);
    painter.drawImage(*decoded_, state.bounds, mode);
    painter.restore();
}

}  // namespace ui
