#pragma once
// A pop-up tip over everything: a dark backdrop the size of the screen with a panel of a title, a
// text and a "知道了" button that closes it. It lies on the key window from the moment it is made.
#include <memory>
#include <string>

#include "UI/View.h"

namespace ui {
class Button;
class Image;
class ImageView;
class Label;
}  // namespace ui

class TipView : public ui::View {
public:
    // Makes the tip and adds it to the key window; the image is not shown.
    static std::shared_ptr<TipView> initWithTitle(const std::string& title, const std::string& content,
                                                  const std::shared_ptr<const ui::Image>& image = nullptr);
    std::string className() const override { return "TipView"; }

    // The panel pops in.
    void showTip();
    // The panel fades out, then the tip leaves its window.
    void closeTip();

    ui::View& tipPanel() const { return *tipView_; }
    ui::Button& closeButton() const { return *button_; }

private:
    TipView();
    void build(const std::string& title, const std::string& content);

    std::shared_ptr<ui::View> tipView_;
    std::shared_ptr<ui::ImageView> upImageView_, downImageView_;
    std::shared_ptr<ui::Button> button_;
};
