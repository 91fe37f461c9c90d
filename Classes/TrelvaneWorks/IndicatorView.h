#pragma once
// A small loading or result box a screen puts into its own view: a dark box with a white spinner
// (type 0), a plain line with a grey spinner (type 1) or a dark box with an image over its text
// (type 2).
#include <memory>
#include <string>

#include "UI/View.h"

namespace ui {
class ActivityIndicatorView;
class Image;
class ImageView;
class Label;
}  // namespace ui

class IndicatorView : public ui::View {
public:
    enum Type { DarkBoxWithSpinner = 0, LineWithSpinner = 1, DarkBoxWithImage = 2 };

    // An empty view of type 0 without parts.
    explicit IndicatorView(const ui::Rect& frame);
    IndicatorView(const ui::Rect& frame, int type);
    std::string className() const override { return "IndicatorView"; }

    // Sets the text and fits the box around it; types 0 and 1 run the spinner when animated.
    void setIndicator(const std::string& text, bool animated);
    void setImageViewFrame(const ui::Rect& frame);
    void setImg(std::shared_ptr<const ui::Image> image);
    void setActivityIndicatorFrame(const ui::Rect& frame);
    void startAnimation();
    void stopAnimation();

    int type() const { return type_; }
    const std::shared_ptr<ui::Label>& lblIndicator() const { return lblIndicator_; }
    void setLblIndicator(std::shared_ptr<ui::Label> label) { lblIndicator_ = std::move(label); }
    const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }
    const std::shared_ptr<ui::ImageView>& imgvIndicator() const { return imgvIndicator_; }

private:
    void setSpinnerText(const std::string& text, bool animated);
    void setImageText(const std::string& text);
    // Centres the box in its superview, or in `fallback` when it is in none.
    void centre(ui::Size fallback);

    int type_ = 0;
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicator_;
    std::shared_ptr<ui::Label> lblIndicator_;
    std::shared_ptr<ui::ImageView> imgvIndicator_;
};
