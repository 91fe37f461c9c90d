/*
 * Builds a row of picture-and-title buttons and keeps one of them marked by its colour, its
 * picture and a sliding line. The setters store their value and ask for a layout; layoutSubviews
 * then does the placing, colouring and picture choice from selectedIndex_, so a change of
 * selection needs no drawing code of its own. A touch sets selectedIndex_ and tells the delegate,
 * while setSelectedIndex changes it silently.
 */
#include "AppAdvisor/RZTabBar.h"

#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"

namespace {

// One row for each tab in order, the selected picture first and the normal one second;
// setupTabImage picks the column.
const char* const kTabPictures[5][2] = {{"tabar_meiri_click.png", "tabar_meiri_normal.png"},
                                        {"tabar_xianmian_click.png", "tabar_xianmian_normal.png"},
                                        {"tabar_jingpin_click.png", "tabar_jingpin_normal.png"},
                                        {"tabar_zhuangji_click.png", "tabar_zhuangji_normal.png"},
                                        {"tabar_shoucang_click.png", "tabar_shoucang_normal.png"}};

// The design's tab grey and greens, the selected one darkened to read on the bar.
ui::Color tabGrey() { return ui::Color::white(0.4); }
ui::Color tabGreen() { return ui::Color::rgb255(30, 120, 10); }
ui::Color underlineGreen() { return ui::Color::rgb255(100, 194, 0); }

// A tab's button: its picture above its title, both centred (the picture 30 points high, the
// title under it).
class RZTabButton : public ui::Button {
public:
    RZTabButton() : ui::Button(ui::ButtonType::Custom) {}
    std::string className() const override { return "RZTabButton"; }
    void layoutSubviews() override {
        // The base must lay out first, so that the frames set below replace its own placement. The
        // title ends at 32 + 15 = 47, inside the bar's 49 points.
        ui::Button::layoutSubviews();
        const ui::Rect b = bounds();
        imageView().setFrame(ui::Rect(0, 3, b.width(), 30));
        titleLabel().setFrame(ui::Rect(0, 32, b.width(), 15));
        titleLabel().setTextAlignment(ui::TextAlignment::Center);
    }
};

}  // namespace

RZTabBar::RZTabBar(const ui::Rect& frame) : ui::View(frame) {
    background_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 320, kHeight));
    background_->setImage(ui::Image::imageNamed("tabar_bg_normal.png"));
    addSubview(background_);
}

void RZTabBar::setTabNum(std::uint32_t n) {
    // Buttons are dropped from the end, so those that stay keep tags that match their positions.
    while (tabButtonArray_.size() > n) {
        tabButtonArray_.back()->removeFromSuperview();
        tabButtonArray_.pop_back();
    }
    while (tabButtonArray_.size() < n) {
        auto b = std::make_shared<RZTabButton>();
        b->setBackgroundColor(ui::Color::clear());
        b->titleLabel().setFont(ui::Font::systemFontOfSize(11));
        b->setTitleColor(tabGrey());
        b->setTitleColor(tabGreen(), ui::ControlStateHighlighted);
        b->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Center;
        b->reversesTitleShadowWhenHighlighted = true;
        // The tag carries the index: the third button is made when the array holds two, gets 102,
        // and tabTouched turns that back into 2.
        b->setTag(100 + int(tabButtonArray_.size()));
        b->showsTouchWhenHighlighted = true;
        // The handler takes a plain pointer because a shared one, stored in the button's own
        // target, would keep the button alive for good.
        ui::Button* raw = b.get();
        b->addTarget(this, [this, raw] { tabTouched(*raw); }, ui::ControlEventTouchDown);
        addSubview(b);
        tabButtonArray_.push_back(std::move(b));
    }
    if (!bottomView_) {
        bottomView_ = std::make_shared<ui::View>(ui::Rect(0, frame().height() - 4, tabWidth_, 2));
        addSubview(bottomView_);
    }
    // With no tabs layoutSubviews leaves the line where it was, so it has to be hidden here.
    bottomView_->setHidden(n == 0);
    setNeedsLayout();
}

void RZTabBar::setTabOrigin(double x) {
    tabOrigin_ = x;
    setNeedsLayout();
}

void RZTabBar::setTabWidth(double w) {
    tabWidth_ = w;
    setNeedsLayout();
}

void RZTabBar::setTabDistance(double d) {
    tabDistance_ = d;
    setNeedsLayout();
}

// The index is stored before the delegate is called, so a delegate that answers with
// setSelectedIndex for the same tab returns at once. Without a delegate a touch changes nothing.
void RZTabBar::tabTouched(ui::Button& button) {
    if (!delegate_) return;
    selectedIndex_ = std::uint32_t(button.tag() - 100);
    delegate_->tabBarDidSelectTabAtIndex(*this, selectedIndex_);
    setNeedsLayout();
}

// An index that is current, out of range or kNone is ignored. The second argument has no effect:
// the line slides in layoutSubviews either way.
void RZTabBar::setSelectedIndex(std::uint32_t index, bool) {
    if (index == selectedIndex_ || std::int32_t(index) < 0 || index >= tabButtonArray_.size()) return;
    selectedIndex_ = index;
    setNeedsLayout();
}

void RZTabBar::layoutSubviews() {
    const double h = frame().height();
    for (std::size_t i = 0; i < tabButtonArray_.size(); ++i) {
        auto& b = *tabButtonArray_[i];
        // With three tabs 101.3 wide and 8 apart, the buttons start at 0, 109.3 and 218.7.
        b.setFrame(ui::Rect(tabOrigin_ + double(i) * (tabWidth_ + tabDistance_), 0, tabWidth_, h));
        b.setTitleColor(i == selectedIndex_ ? tabGreen() : tabGrey());
        b.setTitleColor(tabGreen(), ui::ControlStateHighlighted);
    }
    // While selectedIndex_ is kNone this test fails and the line stays put.
    if (bottomView_ && selectedIndex_ < tabButtonArray_.size()) {
        bottomView_->setBackgroundColor(underlineGreen());
        const ui::Rect f = tabButtonArray_[selectedIndex_]->frame();
        auto line = bottomView_;
        ui::View::animate(0.2, [&] { line->setFrame(ui::Rect(f.x(), h - 2, f.width(), 2)); });
    }
    setupTabImage();
}

void RZTabBar::setupTabImage() {
    // The picture table has five rows, so a sixth tab would get a title but no picture.
    for (std::size_t i = 0; i < tabButtonArray_.size() && i < 5; ++i) {
        auto& b = *tabButtonArray_[i];
        b.setImage(ui::Image::imageNamed(kTabPictures[i][i == selectedIndex_ ? 0 : 1]));
        b.setImage(ui::Image::imageNamed(kTabPictures[i][0]), ui::ControlStateHighlighted);
        b.imageView().setContentMode(ui::ContentMode::Center);
        b.setImageEdgeInsets(ui::EdgeInsets{-15, 10, 0, -35});
    }
}
