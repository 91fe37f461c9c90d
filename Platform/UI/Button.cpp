#include "UI/Button.h"

#include <algorithm>

#include "UI/Painter.h"

namespace ui {

Button::Button(ButtonType type) : Button(Rect(), type) {}

Button::Button(const Rect& frame, ButtonType type)
    : Control(frame), type_(type), titleLabel_(std::make_shared<Label>()), imageView_(std::make_shared<ImageView>()) {
    setOpaque(false);
    titleLabel_->setBackgroundColor(Color::clear());
    titleLabel_->setFont(Font::boldSystemFontOfSize(15));
    titleLabel_->setLineBreakMode(LineBreakMode::MiddleTruncation);
    titleLabel_->setShadowOffset({0, 0});
    titleColors_[ControlStateNormal] =
        type == ButtonType::RoundedRect ? Color(0.196, 0.31, 0.522) : Color::whiteColor();
    titleColors_[ControlStateHighlighted] = Color::whiteColor();
    if (type == ButtonType::RoundedRect) {
        setBackgroundColor(Color::clear());
        layer().setCornerRadius(9);
    }
    if (type == ButtonType::DetailDisclosure || type == ButtonType::InfoLight || type == ButtonType::InfoDark ||
        type == ButtonType::ContactAdd) {
        View::setFrame(Rect(frame.origin, frame.size.width > 0 ? frame.size : Size{29, 31}));
        showsTouchWhenHighlighted = true;
    }
    addSubview(imageView_);
    addSubview(titleLabel_);
    update();
}

std::shared_ptr<Button> Button::buttonWithType(ButtonType type) { return std::make_shared<Button>(type); }

template <class T>
T Button::lookup(const std::map<unsigned, T>& m, unsigned state, const T& none) {
    auto it = m.find(state);
    if (it != m.end()) return it->second;
    // Selected and highlighted together fall back to selected, then to normal.
    if (state & ControlStateSelected) {
        it = m.find(ControlStateSelected);
        if (it != m.end()) return it->second;
    }
    it = m.find(ControlStateNormal);
    return it != m.end() ? it->second : none;
}

void Button::setTitle(const std::string& t, unsigned s) {
    titles_[s] = t;
    update();
}
void Button::setTitleColor(const Color& c, unsigned s) {
    titleColors_[s] = c;
    update();
}
void Button::setTitleShadowColor(const Color& c, unsigned s) {
    shadowColors_[s] = c;
    update();
}
void Button::setImage(std::shared_ptr<const Image> i, unsigned s) {
    images_[s] = std::move(i);
    update();
}
void Button::setBackgroundImage(std::shared_ptr<const Image> i, unsigned s) {
    backgrounds_[s] = std::move(i);
    update();
}

std::string Button::titleForState(unsigned s) const { return lookup(titles_, s, std::string()); }
Color Button::titleColorForState(unsigned s) const { return lookup(titleColors_, s, Color::whiteColor()); }
Color Button::titleShadowColorForState(unsigned s) const { return lookup(shadowColors_, s, Color()); }
std::shared_ptr<const Image> Button::imageForState(unsigned s) const {
    return lookup(images_, s, std::shared_ptr<const Image>());
}
std::shared_ptr<const Image> Button::backgroundImageForState(unsigned s) const {
    return lookup(backgrounds_, s, std::shared_ptr<const Image>());
}

void Button::stateChanged() {
    update();
    Control::stateChanged();
}

void Button::update() {
    titleLabel_->setText(currentTitle());
    titleLabel_->setTextColor(currentTitleColor());
    titleLabel_->setShadowColor(titleShadowColorForState(state()));
    imageView_->setImage(currentImage());
    titleLabel_->setHidden(currentTitle().empty());
    imageView_->setHidden(!currentImage());
    setNeedsLayout();
    setNeedsDisplay();
}

Rect Button::contentRectForBounds(const Rect& b) const { return contentEdgeInsets.inset(b); }

namespace {
struct Parts {
    Size image, title;
};
}  // namespace

static Parts partSizes(const Button& b, const Rect& content) {
    Parts p;
    if (auto img = b.currentImage()) p.image = img->size();
    std::string t = b.currentTitle();
    if (!t.empty()) p.title = sizeWithFont(t, const_cast<Button&>(b).titleLabel().font());
    p.image.width = std::min(p.image.width, content.width());
    p.image.height = std::min(p.image.height, content.height());
    p.title.width = std::min(p.title.width, std::max(0.0, content.width() - p.image.width));
    p.title.height = std::min(p.title.height, content.height());
    return p;
}

static double placeX(ContentHorizontalAlignment a, const Rect& r, double total, double offset) {
    switch (a) {
    case ContentHorizontalAlignment::Left: return r.x() + offset;
    case ContentHorizontalAlignment::Right: return r.maxX() - total + offset;
    default: return r.x() + (r.width() - total) / 2 + offset;
    }
}

static double placeY(ContentVerticalAlignment a, const Rect& r, double h) {
    switch (a) {
    case ContentVerticalAlignment::Top: return r.y();
    case ContentVerticalAlignment::Bottom: return r.maxY() - h;
    default: return r.y() + (r.height() - h) / 2;
    }
}

Rect Button::imageRectForContentRect(const Rect& content) const {
    Parts p = partSizes(*this, content);
    Rect r = imageEdgeInsets.inset(content);
    if (contentHorizontalAlignment == ContentHorizontalAlignment::Fill) return r;
    double total = p.image.width + p.title.width;
    double x = placeX(contentHorizontalAlignment, r, total, 0);
    double h = contentVerticalAlignment == ContentVerticalAlignment::Fill ? r.height() : p.image.height;
    return Rect(x, placeY(contentVerticalAlignment, r, h), p.image.width, h);
}

Rect Button::titleRectForContentRect(const Rect& content) const {
    Parts p = partSizes(*this, content);
    Rect r = titleEdgeInsets.inset(content);
    double total = p.image.width + p.title.width;
    double x = placeX(contentHorizontalAlignment, r, total, p.image.width);
    double h = contentVerticalAlignment == ContentVerticalAlignment::Fill ? r.height() : p.title.height;
    return Rect(x, placeY(contentVerticalAlignment, r, h), p.title.width, h);
}

void Button::layoutSubviews() {
    Rect content = contentRectForBounds(bounds());
    imageView_->setFrame(imageRectForContentRect(content));
    titleLabel_->setFrame(titleRectForContentRect(content));
}

Size Button::sizeThatFits(Size) const {
    Size image = currentImage() ? currentImage()->size() : Size{};
    Size title = currentTitle().empty() ? Size{} : sizeWithFont(currentTitle(), titleLabel_->font());
    Size bg = currentBackgroundImage() ? currentBackgroundImage()->size() : Size{};
    double w = image.width + title.width + contentEdgeInsets.left + contentEdgeInsets.right;
    double h = std::max(image.height, title.height) + contentEdgeInsets.top + contentEdgeInsets.bottom;
    return {std::max(w, bg.width), std::max(h, bg.height)};
}

void Button::drawRect(Painter& p, const Rect& rect) {
    if (type_ == ButtonType::RoundedRect && !currentBackgroundImage()) {
        p.setFillColor(isHighlighted() ? Color(0.2, 0.4, 0.9) : Color::whiteColor());
        p.beginPath();
        p.addRoundedRect(rect.insetBy(0.5, 0.5), 9);
        p.fillPath();
        p.setStrokeColor(Color(0.5, 0.5, 0.55));
        p.setLineWidth(1);
        p.beginPath();
        p.addRoundedRect(rect.insetBy(0.5, 0.5), 9);
        p.strokePath();
    }
    if (auto bg = currentBackgroundImage()) p.drawImage(*bg, rect, isEnabled() || !adjustsImageWhenDisabled ? 1.0 : 0.5);
    if ((type_ == ButtonType::InfoDark || type_ == ButtonType::InfoLight) && !currentImage()) {
        // The system's information mark: an "i" in a ring, dark grey or white.
        const Color ink = type_ == ButtonType::InfoDark ? Color(0.3, 0.33, 0.36) : Color::whiteColor();
        const Point c(rect.midX(), rect.midY());
        p.setStrokeColor(ink);
        p.setLineWidth(1.8);
        p.strokeEllipse(Rect(c.x - 9, c.y - 9, 18, 18));
        p.setFillColor(ink);
        p.fillEllipse(Rect(c.x - 1.4, c.y - 6, 2.8, 2.8));
        p.fillRect(Rect(c.x - 1.1, c.y - 1.5, 2.2, 7));
    }
    if (isHighlighted() && showsTouchWhenHighlighted) {
        p.setFillColor(Color(1, 1, 1, 0.5));
        p.fillEllipse(Rect(rect.midX() - 20, rect.midY() - 20, 40, 40));
    }
}

}  // namespace ui
