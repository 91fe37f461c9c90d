#pragma once
// A key of the letters, digits and signs keyboard: while held it can show an enlarged pop-up of its
// character above itself, brought in front of the neighbouring keys.
#include <memory>

#include "UI/Button.h"

namespace ui {
class Image;
class ImageView;
class Label;
}  // namespace ui

class KeyboardButton : public ui::Button {
public:
    // What the keyboards use: bold Helvetica titles with a light shadow.
    KeyboardButton();
    // The Arial variant with a dark shadow.
    explicit KeyboardButton(const ui::Rect& frame);
    std::string className() const override { return "KeyboardButton"; }

    // The pop-up: it has only a highlighted image, so it shows only while the key is held.
    ui::ImageView& imgvSelected() const { return *imgvSelected_; }
    ui::Label& lblTitle() const { return *lblTitle_; }
    bool showExtraSelectedImage() const { return showExtra_; }
    void setShowExtraSelectedImage(bool show) { showExtra_ = show; }

    // The pop-up's image; the pop-up is placed centred above the key with the image's size.
    void setHighlightedImg(std::shared_ptr<const ui::Image> image);
    void setHighlighted(bool highlighted) override;

private:
    void build(const std::string& fontName, const ui::Color& titleShadow);
    std::shared_ptr<ui::ImageView> imgvSelected_;
    std::shared_ptr<ui::Label> lblTitle_;
    bool showExtra_ = false;
};
