#include "UI/Layer.h"

#include <algorithm>
#include <cmath>

#include "UI/Animation.h"
#include "UI/AnimationRunner.h"
#include "UI/Image.h"
#include "UI/Painter.h"

namespace ui {
namespace {

double rotationOf(const Transform& t) { return std::atan2(t.b, t.a); }
double scaleXOf(const Transform& t) { return std::hypot(t.a, t.b); }
double scaleYOf(const Transform& t) { return std::hypot(t.c, t.d); }

Transform compose(double sx, double sy, double rotation, double tx, double ty) {
    Transform t = Transform::scale(sx, sy).concat(Transform::rotation(rotation));
    t.tx = tx, t.ty = ty;
    return t;
}

}  // namespace

Rect LayerState::frame() const {
    Size s = bounds.size;
    Rect local(-anchorPoint.x * s.width, -anchorPoint.y * s.height, s.width, s.height);
    if (transform.isIdentity()) return local.offsetBy(position.x, position.y);
    return transform.apply(local).offsetBy(position.x, position.y);
}

std::optional<AnimValue> LayerState::value(const std::string& k) const {
    if (k == "opacity") return opacity;
    if (k == "position") return position;
    if (k == "position.x") return position.x;
    if (k == "position.y") return position.y;
    if (k == "bounds") return bounds;
    if (k == "bounds.size") return bounds.size;
    if (k == "bounds.origin") return bounds.origin;
    if (k == "bounds.size.width") return bounds.size.width;
    if (k == "bounds.size.height") return bounds.size.height;
    if (k == "anchorPoint") return anchorPoint;
    if (k == "transform" || k == "affineTransform") return transform;
    if (k == "transform.rotation" || k == "transform.rotation.z") return rotationOf(transform);
    if (k == "transform.scale" || k == "transform.scale.x") return scaleXOf(transform);
    if (k == "transform.scale.y") return scaleYOf(transform);
    if (k == "transform.translation.x") return transform.tx;
    if (k == "transform.translation.y") return transform.ty;
    if (k == "transform.translation") return Point{transform.tx, transform.ty};
    if (k == "backgroundColor") return backgroundColor;
    if (k == "cornerRadius") return cornerRadius;
    if (k == "borderWidth") return borderWidth;
    if (k == "borderColor") return borderColor;
    if (k == "shadowColor") return shadowColor;
    if (k == "shadowOpacity") return shadowOpacity;
    if (k == "shadowOffset") return shadowOffset;
    if (k == "shadowRadius") return shadowRadius;
    if (k == "contents") return contents;
    return std::nullopt;
}

bool LayerState::setValue(const std::string& k, const AnimValue& v) {
    auto d = std::get_if<double>(&v);
    auto p = std::get_if<Point>(&v);
    auto s = std::get_if<Size>(&v);
    auto r = std::get_if<Rect>(&v);
    auto t = std::get_if<Transform>(&v);
    auto c = std::get_if<Color>(&v);
    if (k == "opacity" && d) return opacity = *d, true;
    if (k == "position" && p) return position = *p, true;
    if (k == "position.x" && d) return position.x = *d, true;
    if (k == "position.y" && d) return position.y = *d, true;
    if (k == "bounds" && r) return bounds = *r, true;
    if (k == "bounds.size" && s) return bounds.size = *s, true;
    if (k == "bounds.origin" && p) return bounds.origin = *p, true;
    if (k == "bounds.size.width" && d) return bounds.size.width = *d, true;
    if (k == "bounds.size.height" && d) return bounds.size.height = *d, true;
    if (k == "anchorPoint" && p) return anchorPoint = *p, true;
    if ((k == "transform" || k == "affineTransform") && t) return transform = *t, true;
    const Transform& m = transform;
    if ((k == "transform.rotation" || k == "transform.rotation.z") && d)
        return transform = compose(scaleXOf(m), scaleYOf(m), *d, m.tx, m.ty), true;
    if (k == "transform.scale" && d) return transform = compose(*d, *d, rotationOf(m), m.tx, m.ty), true;
    if (k == "transform.scale.x" && d) return transform = compose(*d, scaleYOf(m), rotationOf(m), m.tx, m.ty), true;
    if (k == "transform.scale.y" && d) return transform = compose(scaleXOf(m), *d, rotationOf(m), m.tx, m.ty), true;
    if (k == "transform.translation.x" && d) return transform.tx = *d, true;
    if (k == "transform.translation.y" && d) return transform.ty = *d, true;
    if (k == "transform.translation" && p) return transform.tx = p->x, transform.ty = p->y, true;
    if (k == "backgroundColor" && c) return backgroundColor = *c, true;
    if (k == "cornerRadius" && d) return cornerRadius = *d, true;
    if (k == "borderWidth" && d) return borderWidth = *d, true;
    if (k == "borderColor" && c) return borderColor = *c, true;
    if (k == "shadowColor" && c) return shadowColor = *c, true;
    if (k == "shadowOpacity" && d) return shadowOpacity = *d, true;
    if (k == "shadowOffset" && s) return shadowOffset = *s, true;
    if (k == "shadowRadius" && d) return shadowRadius = *d, true;
    if (k == "contents") {
        if (auto i = std::get_if<std::shared_ptr<const Image>>(&v)) return contents = *i, true;
    }
    return false;
}

Layer::Layer() = default;

Layer::~Layer() {
    for (auto& l : sublayers_) l->superlayer_ = nullptr;
    for (auto& [key, a] : animations_) AnimationRunner::cancel(*a);
}

LayerState Layer::presentation() const { return presentationAt(currentMediaTime()); }

LayerState Layer::presentationAt(double now) const {
    if (animations_.empty()) return model_;
    LayerState state = model_;
    for (auto& [key, a] : animations_) AnimationRunner::applyAttached(*a, state, model_, now);
    return state;
}

void Layer::setModel(const std::string& keyPath, const AnimValue& from) {
    AnimationRunner::propertyChanged(*this, keyPath, from);
}

void Layer::setBounds(const Rect& r) {
    Rect old = model_.bounds;
    model_.bounds = r;
    if (!(old == r)) setModel("bounds", old);
}
void Layer::setPosition(Point p) {
    Point old = model_.position;
    model_.position = p;
    if (!(old == p)) setModel("position", old);
}
void Layer::setAnchorPoint(Point p) { model_.anchorPoint = p; }
void Layer::setFrame(const Rect& r) {
    Rect s = r.standardized();
    // The frame sets the size and the position through the anchor point, under the identity.
    setBounds(Rect(model_.bounds.origin, s.size));
    setPosition({s.x() + model_.anchorPoint.x * s.width(), s.y() + model_.anchorPoint.y * s.height()});
}
void Layer::setTransform(const Transform& t) {
    Transform old = model_.transform;
    model_.transform = t;
    if (!(old == t)) setModel("transform", old);
}
void Layer::setOpacity(double o) {
    double old = model_.opacity;
    model_.opacity = std::clamp(o, 0.0, 1.0);
    if (old != model_.opacity) setModel("opacity", old);
}
void Layer::setBackgroundColor(const Color& c) {
    Color old = model_.backgroundColor;
    model_.backgroundColor = c;
    if (!(old == c)) setModel("backgroundColor", old);
}
void Layer::setCornerRadius(double r) { model_.cornerRadius = r; }
void Layer::setBorderWidth(double w) { model_.borderWidth = w; }
void Layer::setBorderColor(const Color& c) { model_.borderColor = c; }
void Layer::setShadowColor(const Color& c) { model_.shadowColor = c; }
void Layer::setShadowOpacity(double o) { model_.shadowOpacity = std::clamp(o, 0.0, 1.0); }
void Layer::setShadowOffset(Size s) { model_.shadowOffset = s; }
void Layer::setShadowRadius(double r) { model_.shadowRadius = r; }
void Layer::setContents(std::shared_ptr<const Image> image) { model_.contents = std::move(image); }

bool Layer::setValueForKeyPath(const AnimValue& v, const std::string& keyPath) {
    auto old = model_.value(keyPath);
    if (!old || !model_.setValue(keyPath, v)) return false;
    setModel(keyPath, *old);
    return true;
}

void Layer::addSublayer(std::shared_ptr<Layer> layer) { insertSublayer(std::move(layer), sublayers_.size()); }

void Layer::insertSublayer(std::shared_ptr<Layer> layer, std::size_t index) {
    if (!layer || layer.get() == this) return;
    auto keep = layer;
    layer->removeFromSuperlayer();
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + std::ptrdiff_t(index), layer);
    layer->superlayer_ = this;
}

void Layer::removeFromSuperlayer() {
    if (!superlayer_) return;
    auto& list = superlayer_->sublayers_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& l) { return l.get() == this; });
    superlayer_ = nullptr;
    if (it != list.end()) list.erase(it);  // may destroy this layer: touch nothing after
}

void Layer::addAnimation(const std::shared_ptr<Animation>& animation, const std::string& key) {
    if (!animation) return;
    std::string k = key.empty() ? "__anim" + std::to_string(++nextKey_) : key;
    removeAnimationForKey(k);
    auto attached = AnimationRunner::attach(*this, animation->clone());
    animations_.emplace_back(k, attached);
}

std::shared_ptr<Animation> Layer::animationForKey(const std::string& key) const {
    for (auto& [k, a] : animations_)
        if (k == key) return AnimationRunner::animationOf(*a);
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (auto& [k, a] : animations_) keys.push_back(k);
    return keys;
}

void Layer::removeAnimationForKey(const std::string& key) {
    auto it = std::find_if(animations_.begin(), animations_.end(), [&](auto& e) { return e.first == key; });
    if (it == animations_.end()) return;
    auto attached = it->second;
    animations_.erase(it);
    AnimationRunner::stopped(*this, attached, false);
}

void Layer::removeAllAnimations() {
    auto all = std::move(animations_);
    animations_.clear();
    for (auto& [k, a] : all) AnimationRunner::stopped(*this, a, false);
}

bool Layer::isMovingAt(double now) const {
    for (auto& [key, a] : animations_)
        if (!a->stopped && a->end - a->begin <= 60 && now < a->end) return true;
    return false;
}

void Layer::finished(const std::shared_ptr<Attached>& a, bool completed) {
    auto it = std::find_if(animations_.begin(), animations_.end(), [&](auto& e) { return e.second == a; });
    if (it != animations_.end() && AnimationRunner::animationOf(*a)->removedOnCompletion) animations_.erase(it);
    AnimationRunner::stopped(*this, a, completed);
}

void Layer::drawInContext(Painter&, const LayerState&) {}

void TextLayer::drawInContext(Painter& p, const LayerState& s) {
    p.setFillColor(foregroundColor);
    Rect r({0, 0}, s.bounds.size);
    p.drawText(string, r, font, wrapped ? (truncationMode == LineBreakMode::Clip ? LineBreakMode::WordWrap : truncationMode)
                                        : truncationMode,
               alignmentMode, wrapped ? 0 : 1);
}

void ShapeLayer::drawInContext(Painter& p, const LayerState& s) {
    p.beginPath();
    if (ellipse) p.addEllipse(Rect({0, 0}, s.bounds.size));
    else if (!points.empty()) {
        p.moveTo(points[0]);
        for (size_t i = 1; i < points.size(); ++i) p.lineTo(points[i]);
        p.closePath();
    }
    if (!fillColor.isClear()) {
        p.setFillColor(fillColor);
        p.save();
        p.fillPath();
        p.restore();
    }
    if (!strokeColor.isClear() && lineWidth > 0) {
        p.beginPath();
        if (ellipse) p.addEllipse(Rect({0, 0}, s.bounds.size));
        else if (!points.empty()) {
            p.moveTo(points[0]);
            for (size_t i = 1; i < points.size(); ++i) p.lineTo(points[i]);
            p.closePath();
        }
        p.setStrokeColor(strokeColor);
        p.setLineWidth(lineWidth);
        p.strokePath();
    }
}

void GradientLayer::drawInContext(Painter& p, const LayerState& s) {
    Size sz = s.bounds.size;
    p.save();
    p.clipToRect(Rect({0, 0}, sz));
    p.drawLinearGradient(colors, locations, {startPoint.x * sz.width, startPoint.y * sz.height},
                         {endPoint.x * sz.width, endPoint.y * sz.height});
    p.restore();
}

}  // namespace ui
