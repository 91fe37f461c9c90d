#include "CallIntercepter/CIBlockStatisticBarView.h"

#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/Painter.h"

namespace {
constexpr const char* kCaptions[] = {"全部", "黑名单", "陌生人", "联系人"};
const ui::Color kCountColours[] = {ui::Color::rgb255(77, 160, 40), ui::Color::rgb255(60, 60, 60),
                                   ui::Color::rgb255(205, 107, 27), ui::Color::rgb255(40, 120, 200)};
}  // namespace

CIBlockStatisticBarView::CIBlockStatisticBarView() : CIBlockStatisticBarView(ui::Rect(0, 0, 320, 80)) {}

CIBlockStatisticBarView::CIBlockStatisticBarView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::clear());
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        auto b = std::make_shared<ui::Button>(ui::Rect(80.0 * double(i), 0, 80, 80));
        b->setTag(kAll + int(i));
        b->setTitle(kCaptions[i]);
        b->setTitleColor(ui::Color::rgb255(100, 105, 112));  // (120, 126, 134) darkened to 4.5:1
        b->setTitleColor(ui::Color::black(), ui::ControlStateHighlighted);
        b->titleLabel().setFont(ui::Font::systemFontOfSize(12));
        b->setTitleEdgeInsets({40, 0, 0, 0});
        b->addTarget(this, [this](ui::Control& c, const ui::Event*) { btnTapped(static_cast<ui::Button&>(c)); },
                     ui::ControlEventTouchUpInside);
        auto count = std::make_shared<ui::Label>(ui::Rect(0, 14, 80, 30));
        count->setBackgroundColor(ui::Color::clear());
        count->setFont(ui::Font::boldSystemFontOfSize(24));
        count->setTextColor(kCountColours[i]);
        count->setTextAlignment(ui::TextAlignment::Center);
        count->setUserInteractionEnabled(false);
        count->setText("0");
        b->addSubview(count);
        addSubview(b);
        buttons_[i] = b;
        counts_[i] = count;
    }
}

void CIBlockStatisticBarView::setTimes(std::size_t i, unsigned n) {
    times_[i] = n;
    counts_[i]->setText(std::to_string(n));
}

void CIBlockStatisticBarView::btnTapped(ui::Button& button) {
    if (delegate_) delegate_->blockStatisticBarTappedAtIndex(*this, button.tag());
}

void CIBlockStatisticBarView::drawRect(ui::Painter& p, const ui::Rect&) {
    const ui::Rect b = bounds();
    p.save();
    p.clipToRect(b);
    p.drawLinearGradient({ui::Color::whiteColor(), ui::Color::rgb255(236, 241, 243)}, {0, 1}, {0, 0}, {0, b.height()});
    p.restore();
    p.setFillColor(ui::Color::rgb255(214, 220, 224));
    for (int i = 1; i < 4; ++i) p.fillRect(ui::Rect(80.0 * i, 14, 1, b.height() - 28));
    p.fillRect(ui::Rect(0, b.height() - 1, b.width(), 1));
}
