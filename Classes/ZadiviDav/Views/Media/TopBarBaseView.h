#pragma once
// A translucent 44-point top bar with Back, Cancel and Done buttons (all hidden until a screen
// shows them) and a centred title.
#include <functional>
#include <memory>
#include <string>

#include "UI/Color.h"
#include "UI/Font.h"
#include "UI/View.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

class TopBarBaseView : public ui::View {
public:
    explicit TopBarBaseView(const ui::Rect& frame);
    std::string className() const override { return "TopBarBaseView"; }

    // The title label is made on first use; later calls change its text, font and colour.
    void setUpTitle(const std::string& title, const ui::Font& font, const ui::Color& textColor);
    void addBtnBackTarget(const void* owner, std::function<void()> action, unsigned events);
    void addBtnDoneTarget(const void* owner, std::function<void()> action, unsigned events);

    ui::ImageView& imageTopBar() const { return *imageTopBar_; }
    ui::Button& btnCancel() const { return *btnCancel_; }
    ui::Button& btnBack() const { return *btnBack_; }
    ui::Button& btnDone() const { return *btnDone_; }
    ui::Label* titleLabel() const { return title_.get(); }

private:
    std::shared_ptr<ui::ImageView> imageTopBar_;
    std::shared_ptr<ui::Button> btnCancel_, btnBack_, btnDone_;
    std::shared_ptr<ui::Label> title_;
};
