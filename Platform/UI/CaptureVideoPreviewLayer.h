#pragma once
// The camera's live picture as a layer: it draws the latest frame of its capture session (the
// picture the frame came from, decoded once) over its bounds by its gravity. Like every free
// layer here it draws over its view's subviews, so it belongs to a view of its own at the back.
#include <cstdint>
#include <memory>
#include <vector>

#include "UI/Layer.h"

namespace dev {
class CaptureSession;
}

namespace ui {

enum class VideoGravity { Resize, ResizeAspect, ResizeAspectFill };

class CaptureVideoPreviewLayer : public Layer {
public:
    explicit CaptureVideoPreviewLayer(std::shared_ptr<dev::CaptureSession> session = nullptr);
    ~CaptureVideoPreviewLayer() override;

    std::shared_ptr<dev::CaptureSession> session() const { return session_; }
    // Null detaches the layer from its session; it then draws nothing.
    void setSession(std::shared_ptr<dev::CaptureSession> session);
    VideoGravity videoGravity = VideoGravity::ResizeAspect;

    void drawInContext(Painter& painter, const LayerState& state) override;

private:
    std::shared_ptr<dev::CaptureSession> session_;
    std::shared_ptr<const std::vector<std::uint8_t>> decodedFrom_;  // the picture file's bytes
    std::shared_ptr<Image> decoded_;
};

}  // namespace ui
