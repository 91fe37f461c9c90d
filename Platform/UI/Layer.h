#pragma once
// A view's layer (or a free layer added to one): geometry, look and the animations attached to it.
// Model values change at once; what is drawn is the presentation, which running animations derive
// from the model on the process clock.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "UI/Color.h"
#include "UI/Font.h"
#include "UI/Geometry.h"
#include "UI/Text.h"

namespace ui {

class Animation;
class Image;
class Painter;
class View;

using AnimValue = std::variant<double, Point, Size, Rect, Transform, Color, std::shared_ptr<const Image>>;

// Every animatable property of a layer.
struct LayerState {
    Rect bounds;
    Point position;
    Point anchorPoint{0.5, 0.5};
    Transform transform;
    double opacity = 1;
    Color backgroundColor;
    double cornerRadius = 0;
    double borderWidth = 0;
    Color borderColor = Color::black();
    Color shadowColor = Color::black();
    double shadowOpacity = 0;
    Size shadowOffset{0, -3};
    double shadowRadius = 3;
    std::shared_ptr<const Image> contents;

    // By key path ("opacity", "position.x", "bounds.size", "transform.rotation.z", "transform.scale",
    // "backgroundColor", ...); false / nullopt for an unknown path or a value of the wrong kind.
    std::optional<AnimValue> value(const std::string& keyPath) const;
    bool setValue(const std::string& keyPath, const AnimValue& v);
    // The frame: the bounds' size placed by position and anchor point, through the transform.
    Rect frame() const;
};

class Layer : public std::enable_shared_from_this<Layer> {
public:
    Layer();
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // The view whose layer this is (null for a free layer).
    View* delegateView() const { return view_; }

    const LayerState& model() const { return model_; }
    // The model with every running animation applied at the process clock's current time.
    LayerState presentation() const;
    LayerState presentationAt(double mediaTime) const;

    Rect bounds() const { return model_.bounds; }
    void setBounds(const Rect& r);
    Point position() const { return model_.position; }
    void setPosition(Point p);
    Point anchorPoint() const { return model_.anchorPoint; }
    void setAnchorPoint(Point p);
    Rect frame() const { return model_.frame(); }
    void setFrame(const Rect& r);
    Transform transform() const { return model_.transform; }
    void setTransform(const Transform& t);
    double opacity() const { return model_.opacity; }
    void setOpacity(double o);
    bool isHidden() const { return hidden_; }
    void setHidden(bool h) { hidden_ = h; }
    Color backgroundColor() const { return model_.backgroundColor; }
    void setBackgroundColor(const Color& c);
    double cornerRadius() const { return model_.cornerRadius; }
    void setCornerRadius(double r);
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool m) { masksToBounds_ = m; }
    double borderWidth() const { return model_.borderWidth; }
    void setBorderWidth(double w);
    Color borderColor() const { return model_.borderColor; }
    void setBorderColor(const Color& c);
    Color shadowColor() const { return model_.shadowColor; }
    void setShadowColor(const Color& c);
    double shadowOpacity() const { return model_.shadowOpacity; }
    void setShadowOpacity(double o);
    Size shadowOffset() const { return model_.shadowOffset; }
    void setShadowOffset(Size s);
    double shadowRadius() const { return model_.shadowRadius; }
    void setShadowRadius(double r);
    std::shared_ptr<const Image> contents() const { return model_.contents; }
    void setContents(std::shared_ptr<const Image> image);
    double contentsScale() const { return contentsScale_; }
    void setContentsScale(double s) { contentsScale_ = s; }
    std::string name() const { return name_; }
    void setName(const std::string& n) { name_ = n; }
    // Sets any animatable property by key path (as the phone's setValue:forKeyPath:).
    bool setValueForKeyPath(const AnimValue& v, const std::string& keyPath);

    // Free sublayers, drawn over the view's own content and subviews, in order.
    void addSublayer(std::shared_ptr<Layer> layer);
    void insertSublayer(std::shared_ptr<Layer> layer, std::size_t index);
    void removeFromSuperlayer();
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
    Layer* superlayer() const { return superlayer_; }

    // Animations. Adding copies the animation (as the phone does) and replaces one under the same key;
    // an empty key is given a unique one. The copy is returned by animationForKey.
    void addAnimation(const std::shared_ptr<Animation>& animation, const std::string& key);
    std::shared_ptr<Animation> animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    bool hasAnimations() const { return !animations_.empty(); }
    // Whether an animation that ends is still under way at `mediaTime`. One that repeats for ever,
    // such as a spinner's, or turns for longer than a minute, such as a slowly circling light,
    // never settles and is not counted.
    bool isMovingAt(double mediaTime) const;

    // Draws this layer's own content (free layers: text, shapes); the view's content comes from
    // its drawRect.
    virtual void drawInContext(Painter& painter, const LayerState& state);

private:
    friend class View;
    friend class AnimationRunner;
    struct Attached;
    void setModel(const std::string& keyPath, const AnimValue& from);
    void finished(const std::shared_ptr<Attached>& a, bool completed);

    View* view_ = nullptr;
    LayerState model_;
    bool hidden_ = false;
    bool masksToBounds_ = false;
    double contentsScale_ = 1;
    std::string name_;
    Layer* superlayer_ = nullptr;
    std::vector<std::shared_ptr<Layer>> sublayers_;
    std::vector<std::pair<std::string, std::shared_ptr<Attached>>> animations_;
    unsigned nextKey_ = 0;
};

// A free layer that draws text (the banner's text layer).
class TextLayer : public Layer {
public:
    std::string string;
    Font font = Font::systemFontOfSize(36);
    Color foregroundColor = Color::whiteColor();
    bool wrapped = false;
    LineBreakMode truncationMode = LineBreakMode::Clip;
    TextAlignment alignmentMode = TextAlignment::Left;
    void drawInContext(Painter& painter, const LayerState& state) override;
};

// A free layer that fills and strokes a polygon or an ellipse.
class ShapeLayer : public Layer {
public:
    std::vector<Point> points;  // closed polygon; empty with `ellipse` for an ellipse of the bounds
    bool ellipse = false;
    Color fillColor = Color::black();
    Color strokeColor;
    double lineWidth = 1;
    void drawInContext(Painter& painter, const LayerState& state) override;
};

// A free layer that paints a linear gradient over its bounds.
class GradientLayer : public Layer {
public:
    std::vector<Color> colors;
    std::vector<double> locations;
    Point startPoint{0.5, 0};  // unit coordinates of the bounds
    Point endPoint{0.5, 1};
    void drawInContext(Painter& painter, const LayerState& state) override;
};

}  // namespace ui
