#include "TrelvaneWorks/AttributedLabel.h"

#include <algorithm>

#include "UI/Painter.h"
#include "UI/Text.h"

namespace {
constexpr double kUnlimited = 1e7;

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

AttributedLabel::AttributedLabel() { setUserInteractionEnabled(true); }

void AttributedLabel::addLinkToPhoneNumber(const std::string& phoneNumber, std::size_t start, std::size_t length) {
    links_.push_back({start, length, phoneNumber});
    setNeedsDisplay();
}

bool AttributedLabel::linkStillMatches(const Link& link) const {
    // A text set later may no longer hold the link where it was.
    return link.start + link.length <= text().size() && link.length > 0;
}

ui::Rect AttributedLabel::rectForLink(const Link& link) const {
    const std::string& t = text();
    const double width = bounds().width();
    auto heightOf = [&](std::size_t bytes) {
        return bytes == 0 ? 0.0 : ui::sizeWithFont(t.substr(0, bytes), font(), {width, kUnlimited}, lineBreakMode()).height;
    };
    const std::size_t end = link.start + link.length;
    const double bottom = heightOf(end);
    // The line the link ends on starts after the longest prefix that still ends a line higher.
    std::size_t lo = 0, hi = end;
    while (lo < hi) {
        std::size_t mid = (lo + hi + 1) / 2;
        while (mid > lo && mid < t.size() && isContinuation(t[mid])) --mid;
        if (mid == lo) break;
        if (heightOf(mid) < bottom)
            lo = mid;
        else
            hi = mid - 1;
    }
    std::size_t lineStart = lo;
    while (lineStart < link.start && t[lineStart] == ' ') ++lineStart;
    const double lineHeight = ui::sizeWithFont("X", font()).height;
    const std::size_t from = std::max(lineStart, link.start);
    const double x = ui::sizeWithFont(t.substr(lineStart, from - lineStart), font()).width;
    const double w = ui::sizeWithFont(t.substr(from, end - from), font()).width;
    return ui::Rect(x, bottom - lineHeight, w, lineHeight);
}

const AttributedLabel::Link* AttributedLabel::linkAtPoint(ui::Point point) const {
    for (const Link& link : links_)
        if (linkStillMatches(link) && rectForLink(link).contains(point)) return &link;
    return nullptr;
}

void AttributedLabel::touchesBegan(const ui::TouchSet& touches, const ui::Event& event) {
    pressed_ = touches.empty() ? nullptr : linkAtPoint(touches.front()->locationInView(this));
    if (!pressed_) ui::Label::touchesBegan(touches, event);
}

void AttributedLabel::touchesEnded(const ui::TouchSet& touches, const ui::Event& event) {
    const Link* link = touches.empty() ? nullptr : linkAtPoint(touches.front()->locationInView(this));
    if (pressed_ && link == pressed_) {
        pressed_ = nullptr;
        if (handler_) handler_(this, link->phoneNumber);
        return;
    }
    pressed_ = nullptr;
    ui::Label::touchesEnded(touches, event);
}

void AttributedLabel::drawRect(ui::Painter& p, const ui::Rect& rect) {
    ui::Label::drawRect(p, rect);
    p.setStrokeColor(textColor());
    p.setLineWidth(1);
    const double underline = font().ascender() + 1.5;
    for (const Link& link : links_) {
        if (!linkStillMatches(link)) continue;
        const ui::Rect r = rectForLink(link);
        p.beginPath();
        p.moveTo({r.x(), r.y() + underline});
        p.lineTo({r.maxX(), r.y() + underline});
        p.strokePath();
    }
}
