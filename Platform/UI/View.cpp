#include "UI/View.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "UI/GestureRecognizer.h"
#include "UI/Window.h"

namespace ui {

View::View() : View(Rect()) {}

View::View(const Rect& frame) : layer_(std::make_shared<Layer>()) {
    layer_->view_ = this;
    layer_->model_.bounds = Rect({0, 0}, frame.standardized().size);
    Rect s = frame.standardized();
    layer_->model_.position = {s.x() + s.width() / 2, s.y() + s.height() / 2};
}

View::~View() {
    for (auto& v : subviews_) v->superview_ = nullptr, v->moveToWindow(nullptr);
    for (auto& g : gestures_) g->view_ = nullptr;
    if (Responder::firstResponder() == this) resignFirstResponder();
    layer_->view_ = nullptr;
}

Rect View::frame() const { return layer_->frame(); }

void View::setFrame(const Rect& frame) {
    Size old = bounds().size;
    Rect s = frame.standardized();
    if (layer_->transform().isIdentity()) {
        layer_->setFrame(s);
    } else {
        // Under a transform the frame moves the centre; the size change goes through the inverse.
        layer_->setPosition({s.midX(), s.midY()});
    }
    if (!(old == bounds().size)) boundsSizeChanged(old);
}

Rect View::bounds() const { return layer_->bounds(); }

void View::setBounds(const Rect& b) {
    Size old = bounds().size;
    layer_->setBounds(b.standardized());
    if (!(old == bounds().size)) boundsSizeChanged(old);
}

void View::boundsSizeChanged(Size oldSize) {
    resizeSubviews(oldSize);
    setNeedsLayout();
    if (contentMode_ == ContentMode::Redraw) setNeedsDisplay();
}

Point View::center() const { return layer_->position(); }
void View::setCenter(Point c) { layer_->setPosition(c); }
Transform View::transform() const { return layer_->transform(); }
void View::setTransform(const Transform& t) { layer_->setTransform(t); }
double View::alpha() const { return layer_->opacity(); }
void View::setAlpha(double a) { layer_->setOpacity(a); }
void View::setHidden(bool h) {
    hidden_ = h;
    layer_->setHidden(h);
}
Color View::backgroundColor() const { return layer_->backgroundColor(); }
void View::setBackgroundColor(const Color& c) {
    layer_->setBackgroundColor(c);
    setNeedsDisplay();
}
bool View::clipsToBounds() const { return layer_->masksToBounds(); }
void View::setClipsToBounds(bool c) { layer_->setMasksToBounds(c); }
void View::setContentMode(ContentMode m) {
    contentMode_ = m;
    setNeedsDisplay();
}

View* View::viewWithTag(int tag) {
    if (tag_ == tag) return this;
    for (auto& v : subviews_)
        if (View* found = v->viewWithTag(tag)) return found;
    return nullptr;
}

Window* View::window() const { return window_; }

void View::addSubview(const std::shared_ptr<View>& view) { attach(view, subviews_.size()); }

void View::insertSubview(const std::shared_ptr<View>& view, std::size_t index) { attach(view, index); }

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == sibling; });
    if (it == subviews_.end()) return addSubview(view);
    std::size_t index = std::size_t(it - subviews_.begin()) + 1;
    if (view && view->superview_ == this) {  // moving within: the index shifts once it leaves
        auto self = std::find(subviews_.begin(), subviews_.end(), view);
        if (self < it) --index;
    }
    attach(view, index);
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == sibling; });
    if (it == subviews_.end()) return addSubview(view);
    std::size_t index = std::size_t(it - subviews_.begin());
    if (view && view->superview_ == this) {
        auto self = std::find(subviews_.begin(), subviews_.end(), view);
        if (self < it) --index;
    }
    attach(view, index);
}

void View::attach(const std::shared_ptr<View>& view, std::size_t index) {
    if (!view || view.get() == this || isDescendantOfView(view.get())) return;
    auto keep = view;
    if (view->superview_ == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        subviews_.erase(it);
        index = std::min(index, subviews_.size());
        subviews_.insert(subviews_.begin() + std::ptrdiff_t(index), view);
        return;
    }
    view->willMoveToSuperview(this);
    if (view->superview_) view->detach(true);
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + std::ptrdiff_t(index), view);
    view->superview_ = this;
    view->moveToWindow(window_);
    view->didMoveToSuperview();
    didAddSubview(view.get());
    view->setNeedsLayout();
    setNeedsLayout();
}

void View::bringSubviewToFront(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    auto keep = *it;
    subviews_.erase(it);
    subviews_.push_back(keep);
}

void View::sendSubviewToBack(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    auto keep = *it;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), keep);
}

void View::exchangeSubviews(std::size_t i, std::size_t j) {
    if (i < subviews_.size() && j < subviews_.size()) std::swap(subviews_[i], subviews_[j]);
}

void View::removeFromSuperview() { detach(false); }

void View::detach(bool moving) {
    View* parent = superview_;
    if (!parent) return;
    auto keep = shared_from_this();
    parent->willRemoveSubview(this);
    if (!moving) {
        willMoveToSuperview(nullptr);
        if (Responder* fr = Responder::firstResponder()) {
            if (auto* v = dynamic_cast<View*>(fr); v && (v == this || v->isDescendantOfView(this))) v->resignFirstResponder();
        }
    }
    auto& list = parent->subviews_;
    list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    superview_ = nullptr;
    // A view moving to another parent changes window (and says so) once it arrives there.
    if (!moving) {
        moveToWindow(nullptr);
        didMoveToSuperview();
    }
    parent->setNeedsLayout();
}

bool View::isDescendantOfView(const View* view) const {
    for (const View* v = this; v; v = v->superview_)
        if (v == view) return true;
    return false;
}

void View::moveToWindow(Window* w) {
    if (window_ == w) return;
    willMoveToWindow(w);
    window_ = w;
    for (auto& v : subviews_) v->moveToWindow(w);
    didMoveToWindow();
}

void View::resizeSubviews(Size old) {
    if (!autoresizesSubviews_) return;
    Size now = bounds().size;
    double dw = now.width - old.width, dh = now.height - old.height;
    if (dw == 0 && dh == 0) return;
    for (auto& v : subviews_) {
        unsigned m = v->autoresizingMask_;
        if (m == AutoresizingNone) continue;
        Rect f = v->frame();
        // Spread the change over the flexible parts in proportion to their sizes, as the phone does.
        auto share = [](double delta, bool a, bool mid, bool b, double sa, double smid, double sb, double& da,
                        double& dmid) {
            double total = (a ? sa : 0) + (mid ? smid : 0) + (b ? sb : 0);
            int count = int(a) + int(mid) + int(b);
            da = dmid = 0;
            if (count == 0) return;
            if (total <= 0) {
                if (a) da = delta / count;
                if (mid) dmid = delta / count;
                return;
            }
            if (a) da = delta * sa / total;
            if (mid) dmid = delta * smid / total;
        };
        double dx = 0, dwidth = 0, dy = 0, dheight = 0;
        share(dw, m & FlexibleLeftMargin, m & FlexibleWidth, m & FlexibleRightMargin, f.x(), f.width(),
              old.width - f.maxX(), dx, dwidth);
        share(dh, m & FlexibleTopMargin, m & FlexibleHeight, m & FlexibleBottomMargin, f.y(), f.height(),
              old.height - f.maxY(), dy, dheight);
        v->setFrame(Rect(f.x() + dx, f.y() + dy, f.width() + dwidth, f.height() + dheight));
    }
}

void View::setNeedsLayout() { needsLayout_ = true; }

void View::layoutIfNeeded() { layoutTree(); }

void View::layoutTree() {
    if (needsLayout_) {
        needsLayout_ = false;
        layoutSubviews();
    }
    auto children = subviews_;  // layout may add or remove views
    for (auto& v : children) v->layoutTree();
}

Size View::sizeThatFits(Size) const { return bounds().size; }

void View::sizeToFit() {
    Rect f = frame();
    Size s = sizeThatFits(f.size);
    setFrame(Rect(f.origin, s));
}

void View::drawRect(Painter&, const Rect&) {}
void View::setNeedsDisplay() { needsDisplay_ = true; }
void View::setNeedsDisplayInRect(const Rect&) { needsDisplay_ = true; }

bool View::pointInside(Point p, const Event*) const { return bounds().contains(p); }

View* View::hitTest(Point p, const Event* event) {
    if (hidden_ || !userInteractionEnabled_ || alpha() < 0.01) return nullptr;
    if (!pointInside(p, event)) return nullptr;
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        View* child = it->get();
        Point q = child->convertPointFromView(p, this);
        if (View* hit = child->hitTest(q, event)) return hit;
    }
    return this;
}

namespace {
// Maps a point in `v`'s bounds to its superview's coordinates (through its transform).
Point toSuperview(const View* v, Point p) {
    LayerState s = v->layer().model();
    Size sz = s.bounds.size;
    Point local{p.x - s.bounds.x() - s.anchorPoint.x * sz.width, p.y - s.bounds.y() - s.anchorPoint.y * sz.height};
    Point t = s.transform.apply(local);
    return {t.x + s.position.x, t.y + s.position.y};
}
Point fromSuperview(const View* v, Point p) {
    LayerState s = v->layer().model();
    Size sz = s.bounds.size;
    Point local = s.transform.inverted().apply(Point{p.x - s.position.x, p.y - s.position.y});
    return {local.x + s.bounds.x() + s.anchorPoint.x * sz.width, local.y + s.bounds.y() + s.anchorPoint.y * sz.height};
}
// To the coordinates of the root of v's tree (the window); the window's own space is its bounds.
Point toRoot(const View* v, Point p) {
    for (; v && v->superview(); v = v->superview()) p = toSuperview(v, p);
    return p;
}
Point fromRoot(const View* v, Point p) {
    std::vector<const View*> chain;
    for (; v && v->superview(); v = v->superview()) chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = fromSuperview(*it, p);
    return p;
}
}  // namespace

Point View::convertPointToView(Point p, const View* view) const {
    Point root = toRoot(this, p);
    return view ? fromRoot(view, root) : root;
}

Point View::convertPointFromView(Point p, const View* view) const {
    if (view && view == superview_) return fromSuperview(this, p);
    Point root = view ? toRoot(view, p) : p;
    return fromRoot(this, root);
}

// A transformed rectangle is no longer upright; the converted rectangle is the upright box around
// its four mapped corners.
template <class MapPoint>
static Rect boxAroundMappedCorners(const Rect& r, MapPoint map) {
    Rect s = r.standardized();
    Point a = map({s.minX(), s.minY()}), b = map({s.maxX(), s.maxY()});
    Point c = map({s.maxX(), s.minY()}), d = map({s.minX(), s.maxY()});
    double x0 = std::min({a.x, b.x, c.x, d.x}), x1 = std::max({a.x, b.x, c.x, d.x});
    double y0 = std::min({a.y, b.y, c.y, d.y}), y1 = std::max({a.y, b.y, c.y, d.y});
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect View::convertRectToView(const Rect& r, const View* view) const {
    return boxAroundMappedCorners(r, [&](Point p) { return convertPointToView(p, view); });
}

Rect View::convertRectFromView(const Rect& r, const View* view) const {
    return boxAroundMappedCorners(r, [&](Point p) { return convertPointFromView(p, view); });
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g) {
    if (!g || std::find(gestures_.begin(), gestures_.end(), g) != gestures_.end()) return;
    if (g->view_ && g->view_ != this) g->view_->removeGestureRecognizer(g.get());
    gestures_.push_back(g);
    g->view_ = this;
}

void View::removeGestureRecognizer(const GestureRecognizer* g) {
    auto it = std::find_if(gestures_.begin(), gestures_.end(), [&](auto& x) { return x.get() == g; });
    if (it == gestures_.end()) return;
    (*it)->view_ = nullptr;
    gestures_.erase(it);
}

bool View::endEditing(bool force) {
    Responder* fr = Responder::firstResponder();
    auto* v = dynamic_cast<View*>(fr);
    if (!v || !v->isDescendantOfView(this)) return true;
    if (v->resignFirstResponder()) return true;
    if (!force) return false;
    // Forced: the responder is told to go whatever it answers.
    return v->resignFirstResponder();
}

Responder* View::nextResponder() const {
    if (viewDelegate_) return viewDelegate_;
    return superview_;
}

std::string quotedForTree(const std::string& text) {
    std::string out = "\"";
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02x", c);
                out += buf;
            } else {
                out += ch;
            }
        }
    }
    return out + "\"";
}

namespace {
void dumpInto(std::ostringstream& out, const View& v, int depth) {
    out << std::string(size_t(depth) * 2, ' ') << v.className() << " " << toString(v.frame());
    std::string text = v.displayText();
    if (!text.empty()) out << " " << quotedForTree(text);
    if (v.tag() != 0) out << " tag=" << v.tag();
    if (v.isHidden()) out << " hidden";
    if (v.alpha() < 1) {
        char buf[32];
        std::snprintf(buf, sizeof buf, " alpha=%g", v.alpha());
        out << buf;
    }
    if (!v.accessibilityLabel().empty()) out << " label=" << quotedForTree(v.accessibilityLabel());
    out << "\n";
    for (auto& s : v.subviews()) dumpInto(out, *s, depth + 1);
}
}  // namespace

std::string dumpViewTree(const View& root) {
    std::ostringstream out;
    dumpInto(out, root, 0);
    return out.str();
}

}  // namespace ui
