#pragma once
// The live picture of the back camera behind the home tiles.
#include <atomic>
#include <memory>
#include <optional>

#include "Device/Camera.h"
#include "UI/View.h"

namespace ui {
class CaptureVideoPreviewLayer;
}

class CameraView : public ui::View {
public:
    explicit CameraView(const ui::Rect& frame);
    ~CameraView() override;
    std::string className() const override { return "CameraView"; }

    void openCamera() { startVideoCapture(); }
    void closeCamera() { stopVideoCapture(nullptr); }
    static std::optional<dev::CaptureDevice> getBackCamera();
    void startVideoCapture();
    void stopVideoCapture(const void* ignored);
    void captureOutput(const dev::CameraFrame& frame);

    dev::CaptureSession* avCaptureSession() const { return session_.get(); }
    bool isFirstFrame() const;
    ui::View& localView();

private:
    std::shared_ptr<ui::View> localView_;
    std::shared_ptr<ui::CaptureVideoPreviewLayer> previewLayer_;
    std::shared_ptr<dev::CaptureSession> session_;
    std::optional<dev::CaptureDevice> device_;
    std::shared_ptr<std::atomic<bool>> firstFrame_;
    int frameRate_ = 30;
};
