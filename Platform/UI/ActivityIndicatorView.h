#pragma once
// The spinning wheel; hidden while stopped unless told otherwise.
#include "UI/View.h"

namespace ui {

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
    std::string className() const override { return "ActivityIndicatorView"; }

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool h);
    ActivityIndicatorStyle style() const { return style_; }
    void setActivityIndicatorViewStyle(ActivityIndicatorStyle s);
    Color color;  // clear: by style
    Size sizeThatFits(Size size) const override;
    void drawRect(Painter& painter, const Rect& rect) override;

private:
    ActivityIndicatorStyle style_;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
};

}  // namespace ui
