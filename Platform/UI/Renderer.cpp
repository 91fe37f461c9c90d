#include "UI/Renderer.h"

#include <cairo.h>

#include "UI/Animation.h"
#include "UI/Application.h"
#include "UI/Image.h"
#include "UI/Painter.h"
#include "UI/Screen.h"
#include "UI/ScreenAudit.h"
#include "UI/ScrollView.h"
#include "UI/SystemStatusBar.h"
#include "UI/View.h"
#include "UI/Window.h"

namespace ui {
namespace {

void drawLayerTree(Layer& layer, View* view, Painter& p, double now);

void drawShadow(Painter& p, const LayerState& s, const Rect& r) {
    if (s.shadowOpacity <= 0) return;
    // No blur: a soft edge from a few widening, fading outlines is enough for a headless screen.
    // A shadow shades what lies under it without covering it: the screen check does not count it.
    ScreenAudit* audit = p.audit();
    p.setAudit(nullptr);
    p.save();
    p.translate(s.shadowOffset.width, s.shadowOffset.height);
    int steps = std::max(1, int(std::min(4.0, s.shadowRadius)));
    for (int i = steps; i >= 1; --i) {
        double grow = s.shadowRadius * i / steps;
        p.setFillColor(s.shadowColor.withAlpha(s.shadowColor.a() * s.shadowOpacity / (steps + 1)));
        p.beginPath();
        p.addRoundedRect(r.insetBy(-grow / 2, -grow / 2), s.cornerRadius + grow / 2);
        p.fillPath();
    }
    p.setFillColor(s.shadowColor.withAlpha(s.shadowColor.a() * s.shadowOpacity));
    p.beginPath();
    p.addRoundedRect(r, s.cornerRadius);
    p.fillPath();
    p.restore();
    p.setAudit(audit);
}

void drawLayerTree(Layer& layer, View* view, Painter& p, double now) {
    if (layer.isHidden()) return;
    LayerState s = layer.presentationAt(now);
    if (s.opacity <= 0) return;
    cairo_t* cr = p.cairo();
    Size size = s.bounds.size;
    p.save();
    p.translate(s.position.x, s.position.y);
    if (!s.transform.isIdentity()) p.concat(s.transform);
    p.translate(-s.anchorPoint.x * size.width - s.bounds.x(), -s.anchorPoint.y * size.height - s.bounds.y());
    bool group = s.opacity < 1;
    ScreenAudit* audit = p.audit();
    if (group) {
        cairo_push_group(cr);
        if (audit) audit->pushGroup(s.opacity);
    }
    Rect r = s.bounds;
    if (view) {
        p.setTextRole(view->showsUserData() ? TextRole::UserData : TextRole::Fixed);
        if (audit) audit->enterView(view, cr, r);
    }

    drawShadow(p, s, r);
    if (!s.backgroundColor.isClear()) {
        p.setFillColor(s.backgroundColor);
        p.beginPath();
        p.addRoundedRect(r, s.cornerRadius);
        p.fillPath();
    }
    p.save();
    const bool clips = layer.masksToBounds();
    if (clips) {
        p.beginPath();
        p.addRoundedRect(r, s.cornerRadius);
        p.clipToPath();
        if (audit) audit->pushClip(cr, r, dynamic_cast<ScrollView*>(view) != nullptr);
    }
    if (s.contents) p.drawImage(*s.contents, r);
    if (view) {
        p.save();
        view->drawRect(p, r);
        p.restore();
        view->clearNeedsDisplay();
        auto children = view->subviews();
        for (auto& child : children) drawLayerTree(child->layer(), child.get(), p, now);
    } else {
        p.save();
        layer.drawInContext(p, s);
        p.restore();
    }
    for (auto& sub : layer.sublayers()) drawLayerTree(*sub, nullptr, p, now);
    if (clips && audit) audit->popClip();
    p.restore();

    if (s.borderWidth > 0 && !s.borderColor.isClear()) {
        p.setStrokeColor(s.borderColor);
        p.setLineWidth(s.borderWidth);
        p.beginPath();
        double inset = s.borderWidth / 2;
        p.addRoundedRect(r.insetBy(inset, inset), std::max(0.0, s.cornerRadius - inset));
        p.strokePath();
    }
    if (view && audit) audit->leaveView();
    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, s.opacity);
        if (audit) audit->popGroup();
    }
    p.restore();
}

}  // namespace

void drawViewTree(View& view, Painter& painter) {
    view.layoutIfNeeded();
    drawLayerTree(view.layer(), &view, painter, currentMediaTime());
}

void drawLayer(Layer& layer, Painter& painter) { drawLayerTree(layer, nullptr, painter, currentMediaTime()); }

std::shared_ptr<Image> renderImage(View& view, double scale) {
    view.layoutIfNeeded();
    Rect b = view.bounds();
    ImageContext ctx(b.size, false, scale);
    Painter& p = ctx.painter();
    // Place the view's bounds at the image's origin, ignoring its own position and transform.
    LayerState s = view.layer().presentation();
    p.translate(-(s.position.x - s.anchorPoint.x * b.width()), -(s.position.y - s.anchorPoint.y * b.height()));
    if (!s.transform.isIdentity()) {
        // Draw upright: undo the transform around the view's position.
        p.translate(s.position.x, s.position.y);
        p.concat(s.transform.inverted());
        p.translate(-s.position.x, -s.position.y);
    }
    drawLayerTree(view.layer(), &view, p, currentMediaTime());
    return ctx.takeImage();
}

bool renderToPNG(View& view, const std::string& path, double scale) {
    auto image = renderImage(view, scale);
    return image && image->writePNG(path);
}

void drawScreen(Painter& p) {
    Rect screen = Screen::mainScreen().bounds();
    p.setFillColor(Color::black());
    p.fillRect(screen);
    double now = currentMediaTime();
    Application& app = Application::sharedApplication();
    // The status bar lies over the app's windows and under the windows an app raises above it.
    bool barDrawn = false;
    for (auto& w : app.windows()) {
        if (!barDrawn && w->windowLevel() > WindowLevelStatusBar) drawStatusBar(app, p), barDrawn = true;
        w->layoutIfNeeded();
        drawLayerTree(w->layer(), w.get(), p, now);
    }
    if (!barDrawn) drawStatusBar(app, p);
}

std::shared_ptr<Image> renderScreen(double scale) {
    ImageContext ctx(Screen::mainScreen().bounds().size, false, scale);  // filled black: opaque in effect
    drawScreen(ctx.painter());
    return ctx.takeImage();
}

}  // namespace ui
