#pragma once
// Internal to the kit: what the screen check (ScreenCheck.h) learns while the screen is drawn. The
// renderer tells it which view is being drawn, where views clip and where translucent layers
// gather their drawing; the painter tells it of every text and of everything else it paints.
#include <memory>
#include <string>
#include <vector>

#include "UI/Color.h"
#include "UI/Geometry.h"
#include "UI/ScreenCheck.h"

struct _cairo;
struct _cairo_surface;

namespace ui {

class View;
enum class TextRole;
namespace textengine {
struct Placement;
struct Request;
}  // namespace textengine

class ScreenAudit {
public:
    // `target` is the surface the screen is drawn on, in device pixels.
    explicit ScreenAudit(_cairo_surface* target);
    ~ScreenAudit();
    ScreenAudit(const ScreenAudit&) = delete;
    ScreenAudit& operator=(const ScreenAudit&) = delete;

    // The renderer. Bounds are in the current user space of `cr`.
    void enterView(View* view, _cairo* cr, const Rect& bounds);
    void leaveView();
    void pushClip(_cairo* cr, const Rect& bounds, bool scrolls);
    void popClip();
    void pushGroup(double opacity);
    void popGroup();

    // The painter: something other than text was painted within `extents` (user space).
    void painted(_cairo* cr, const Rect& extents);
    // A text in `color` (alpha applied) is about to be drawn where `placement` says, and was drawn.
    void textPlaced(_cairo* cr, const textengine::Placement& placement, const std::string& text, double pointSize,
                    const Color& color, TextRole role);
    void textDrawn(_cairo* cr, const textengine::Request& request, Point origin);

    // After the drawing: what the check found, with points at `scale` device pixels.
    std::vector<TextFinding> findings(double scale);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ui
