/*
 * Lays out a fixed numeric pad in code and turns a touch on any key into one delegate call. The
 * key's tag carries its meaning from setUpLayout to btnClick, and setLeftBtnTitle finds its key by
 * the same tag, so the tags must stay in step in all three.
 */
#include "ZadiviDav/Views/Base/NumericKeyBoard.h"

#include "TrelvaneWorks/KitSupport.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"

NumericKeyBoard::NumericKeyBoard(NumericKeyBoardDelegate* delegate)
    : ui::View(ui::Rect(0, 264, 320, 216)), delegate_(delegate) {
    setBackgroundColor(ui::Color::rgb255(33, 33, 33));
    setUpLayout();
}

NumericKeyBoard::~NumericKeyBoard() {
    // The key handlers capture this, so they are detached in case a button is still held elsewhere
    // after the pad is gone. The cast passes over the separator lines.
    for (auto& v : subviews())
        if (auto* b = dynamic_cast<ui::Button*>(v.get())) b->removeTarget(this, ui::ControlEventAllEvents);
}

void NumericKeyBoard::setUpLayout() {
    const double columnX[] = {1, 108, 215};
    const double columnWidth[] = {105, 105, 107};
    auto pressed = ui::Image::imageNamed("num_click.png");
    // Keys are 52 high on a 54-point pitch, which leaves 2-point gaps for the separator lines.
    auto key = [&](int row, int column, int tag) {
        auto b = std::make_shared<ui::Button>(ui::Rect(columnX[column], 2 + 54 * row, columnWidth[column], 52));
        b->titleLabel().setFont(ui::Font::fontWithName("Arial-BoldMT", 24));
        b->setTitleColor(ui::Color::whiteColor());
        b->setBackgroundImage(pressed, ui::ControlStateHighlighted);
        b->setTag(tag);
        b->addTarget(this, [this](ui::Control& sender, const ui::Event*) { btnClick(static_cast<ui::Button&>(sender)); },
                     ui::ControlEventTouchUpInside);
        addSubview(b);
        return b;
    };
    // For n = 6 this gives row 1, column 2 and tag 106: a key at (215, 56) that reports 6.
    for (int n = 1; n <= 9; ++n) key((n - 1) / 3, (n - 1) % 3, 100 + n)->setTitle(std::to_string(n));
    auto cancel = key(3, 0, 110);
    cancel->setTitle("取消");
    cancel->titleLabel().setFont(ui::Font::fontWithName("STHeitiSC-Medium", 15));
    key(3, 1, 100)->setTitle("0");
    key(3, 2, 112)->setImage(ui::Image::imageNamed("keyboarddelete.png"));

    auto horizontal = kit::stretchable(ui::Image::imageNamed("horizontalline.png"), 1, 0);
    for (double y : {54.0, 108.0, 162.0}) {
        auto line = std::make_shared<ui::ImageView>(ui::Rect(0, y, 320, 2));
        line->setImage(horizontal);
        addSubview(line);
    }
    auto vertical = kit::stretchable(ui::Image::imageNamed("verticalline.png"), 0, 1);
    for (double x : {105.0, 212.0}) {
        auto line = std::make_shared<ui::ImageView>(ui::Rect(x, 0, 2, 216));
        line->setImage(vertical);
        addSubview(line);
    }
}

void NumericKeyBoard::setLeftBtnTitle(const std::string& title) {
    if (auto* b = dynamic_cast<ui::Button*>(viewWithTag(110))) b->setTitle(title);
}

void NumericKeyBoard::btnClick(ui::Button& sender) {
    // The delegate is a raw pointer that is not owned, so it must be reset before its object dies.
    if (delegate_) delegate_->clickedNumericKey(sender.tag() - 100, *this);
}
