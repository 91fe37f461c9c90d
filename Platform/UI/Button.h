#pragma once
// A button: per-state titles, title colours and shadows, images and backgrounds, with insets; the
// title and image are a label and an image view that layout places.
#include <map>
#include <memory>

#include "UI/Control.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

namespace ui {

enum class ButtonType { Custom, RoundedRect, DetailDisclosure, InfoLight, InfoDark, ContactAdd };

class Button : public Control {
public:
    explicit Button(ButtonType type = ButtonType::Custom);
    explicit Button(const Rect& frame, ButtonType type = ButtonType::Custom);
    static std::shared_ptr<Button> buttonWithType(ButtonType type);
    std::string className() const override { return "Button"; }
    std::string displayText() const override { return currentTitle(); }

    ButtonType buttonType() const { return type_; }

    // Per state; a state without its own value shows the normal state's.
    void setTitle(const std::string& title, unsigned state = ControlStateNormal);
    void setTitleColor(const Color& color, unsigned state = ControlStateNormal);
    void setTitleShadowColor(const Color& color, unsigned state = ControlStateNormal);
    void setImage(std::shared_ptr<const Image> image, unsigned state = ControlStateNormal);
    void setBackgroundImage(std::shared_ptr<const Image> image, unsigned state = ControlStateNormal);
    std::string titleForState(unsigned state) const;
    Color titleColorForState(unsigned state) const;
    Color titleShadowColorForState(unsigned state) const;
    std::shared_ptr<const Image> imageForState(unsigned state) const;
    std::shared_ptr<const Image> backgroundImageForState(unsigned state) const;

    std::string currentTitle() const { return titleForState(state()); }
    Color currentTitleColor() const { return titleColorForState(state()); }
    std::shared_ptr<const Image> currentImage() const { return imageForState(state()); }
    std::shared_ptr<const Image> currentBackgroundImage() const { return backgroundImageForState(state()); }

    Label& titleLabel() { return *titleLabel_; }
    ImageView& imageView() { return *imageView_; }
    std::shared_ptr<Label> titleLabelPtr() const { return titleLabel_; }
    std::shared_ptr<ImageView> imageViewPtr() const { return imageView_; }

    EdgeInsets contentEdgeInsets, titleEdgeInsets, imageEdgeInsets;
    void setContentEdgeInsets(EdgeInsets i) { contentEdgeInsets = i, setNeedsLayout(); }
    void setTitleEdgeInsets(EdgeInsets i) { titleEdgeInsets = i, setNeedsLayout(); }
    void setImageEdgeInsets(EdgeInsets i) { imageEdgeInsets = i, setNeedsLayout(); }
    bool adjustsImageWhenHighlighted = true;
    bool adjustsImageWhenDisabled = true;
    bool showsTouchWhenHighlighted = false;
    bool reversesTitleShadowWhenHighlighted = false;

    Rect contentRectForBounds(const Rect& bounds) const;
    Rect titleRectForContentRect(const Rect& content) const;
    Rect imageRectForContentRect(const Rect& content) const;

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;
    void drawRect(Painter& painter, const Rect& rect) override;

protected:
    void stateChanged() override;

private:
    void update();
    template <class T>
    static T lookup(const std::map<unsigned, T>& m, unsigned state, const T& none);
    ButtonType type_;
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, Color> titleColors_, shadowColors_;
    std::map<unsigned, std::shared_ptr<const Image>> images_, backgrounds_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
};

}  // namespace ui
