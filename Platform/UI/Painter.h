#pragma once
// Drawing for drawRect and image contexts, over cairo. Coordinates are points; the painter's
// current transform maps them to pixels.
#include <memory>
#include <string>
#include <vector>

#include "UI/Color.h"
#include "UI/Font.h"
#include "UI/Geometry.h"
#include "UI/Text.h"

struct _cairo;
struct _cairo_surface;

namespace ui {

class Image;
class ScreenAudit;
namespace textengine {
struct Request;
}

// What a text is to the screen check (ScreenCheck.h): a fixed text of the app, the user's data, a
// disabled control's text, or a decoration (a text's shadow, a placeholder picture's name).
enum class TextRole { Fixed, UserData, Inactive, Decoration };

class Painter {
public:
    explicit Painter(_cairo* cr);  // does not take ownership
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    void save();
    void restore();

    void setFillColor(const Color& c);
    void setStrokeColor(const Color& c);
    void setLineWidth(double w);
    void setLineCapRound(bool round);
    void setLineDash(const std::vector<double>& pattern, double phase = 0);
    void setAlpha(double a);  // multiplies every later drawing
    double alpha() const { return alpha_; }
    // The role of the texts drawn next; kept by save and restore.
    void setTextRole(TextRole role) { role_ = role; }
    TextRole textRole() const { return role_; }

    // Paths.
    void beginPath();
    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point c1, Point c2, Point end);
    void quadCurveTo(Point control, Point end);
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    void addRect(const Rect& r);
    void addEllipse(const Rect& r);
    void addRoundedRect(const Rect& r, double radius);
    void closePath();
    void fillPath(bool evenOdd = false);
    void strokePath();

    void fillRect(const Rect& r);
    void strokeRect(const Rect& r);
    void clearRect(const Rect& r);
    void fillEllipse(const Rect& r);
    void strokeEllipse(const Rect& r);

    // Clipping, intersected with the current clip until restore.
    void clipToRect(const Rect& r);
    void clipToPath();

    // Transforms of the user space.
    void translate(double dx, double dy);
    void scale(double sx, double sy);
    void rotate(double radians);
    void concat(const Transform& t);

    // Gradients: colours at locations 0..1 along the line or between the circles.
    void drawLinearGradient(const std::vector<Color>& colors, const std::vector<double>& locations, Point start,
                            Point end);
    void drawRadialGradient(const std::vector<Color>& colors, const std::vector<double>& locations,
                            Point startCenter, double startRadius, Point endCenter, double endRadius);

    // Images: stretched to the rectangle (honouring the image's caps and orientation).
    void drawImage(const Image& image, const Rect& rect, double alpha = 1.0);
    void drawImage(const Image& image, Point at, double alpha = 1.0);
    // As an image view draws it: placed in `bounds` by the content mode.
    void drawImage(const Image& image, const Rect& bounds, ContentMode mode, double alpha = 1.0);
    void drawTiledImage(const Image& image, const Rect& rect);

    // Text in the fill colour, laid out in the rectangle's width, top-aligned; whole lines that fit
    // its height. Returns the size drawn.
    Size drawText(const std::string& text, const Rect& rect, const Font& font,
                  LineBreakMode mode = LineBreakMode::WordWrap, TextAlignment alignment = TextAlignment::Left,
                  int numberOfLines = 0);
    // One line from a point (its top-left).
    Size drawText(const std::string& text, Point at, const Font& font);

    _cairo* cairo() const { return cr_; }
    // The screen check listening to what is drawn (not owned), or null.
    void setAudit(ScreenAudit* audit) { audit_ = audit; }
    ScreenAudit* audit() const { return audit_; }

private:
    void setSource(const Color& c);
    void notePainted(const Rect& userExtents);
    Size drawText(const textengine::Request& request, Point origin);
    _cairo* cr_;
    Color fill_ = Color::black();
    Color stroke_ = Color::black();
    double alpha_ = 1.0;
    TextRole role_ = TextRole::Fixed;
    struct Saved {
        double alpha;
        TextRole role;
    };
    std::vector<Saved> stack_;
    ScreenAudit* audit_ = nullptr;
};

// An offscreen bitmap to draw into; image() snapshots what was drawn.
class ImageContext {
public:
    // scale 0 takes the main screen's scale.
    ImageContext(Size size, bool opaque, double scale);
    ~ImageContext();
    ImageContext(const ImageContext&) = delete;
    ImageContext& operator=(const ImageContext&) = delete;

    Painter& painter() { return *painter_; }
    std::shared_ptr<Image> image() const;
    // The drawing itself, without a copy; the context draws nothing more afterwards.
    std::shared_ptr<Image> takeImage();
    Size size() const { return size_; }

private:
    Size size_;
    double scale_;
    _cairo_surface* surface_;
    _cairo* cr_;
    std::unique_ptr<Painter> painter_;
};

}  // namespace ui
