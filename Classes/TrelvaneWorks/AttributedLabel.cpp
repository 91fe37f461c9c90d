#include "TrelvaneWorks/AttributedLabel.h"

#include "UI/Painter.h"
#include "UI/Text.h"

AttributedLabel::AttributedLabel() { setUserInteractionEnabled(true); }

void AttributedLabel::addLinkToPhoneNumber(const std::string& phoneNumber, std::size_t start, std::size_t length) {
    links_.push_back({start, length, phoneNumber, {}});
    setNeedsDisplay();
}

void AttributedLabel::addLinkToURL(const std::string& url, std::size_t start, std::size_t length) {
    links_.push_back({start, length, {}, url});
    setNeedsDisplay();
}

bool AttributedLabel::linkStillMatches(const Link& link) const {
    // A text set later may no longer hold the link where it was.
    return link.start + link.length <= text().size() && link.length > 0;
}

std::vector<ui::Rect> AttributedLabel::rectsForLink(const Link& link) const {
    // Laid out as the label draws its text: within its width, vertically centred.
    const ui::Rect textRect = textRectForBounds(bounds());
    ui::LineBreakMode mode = lineBreakMode();
    if (numberOfLines() == 1 && (mode == ui::LineBreakMode::WordWrap || mode == ui::LineBreakMode::CharacterWrap))
        mode = ui::LineBreakMode::Clip;
    std::vector<ui::Rect> rects = ui::rectsForTextRange(text(), effectiveFont(), textRect.width(), numberOfLines(), mode,
                                                        textAlignment(), link.start, link.length);
    for (ui::Rect& r : rects) r = r.offsetBy(textRect.x(), textRect.y());
    return rects;
}

ui::Rect AttributedLabel::rectForLink(const Link& link) const {
    const std::vector<ui::Rect> rects = rectsForLink(link);
    return rects.empty() ? ui::Rect() : rects.back();
}

const AttributedLabel::Link* AttributedLabel::linkAtPoint(ui::Point point) const {
    for (const Link& link : links_) {
        if (!linkStillMatches(link)) continue;
        for (const ui::Rect& r : rectsForLink(link))
            if (r.contains(point)) return &link;
    }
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
        if (!link->url.empty()) {
            if (urlHandler_) urlHandler_(this, link->url);
        } else if (handler_) {
            handler_(this, link->phoneNumber);
        }
        return;
    }
    pressed_ = nullptr;
    ui::Label::touchesEnded(touches, event);
}

void AttributedLabel::drawRect(ui::Painter& p, const ui::Rect& rect) {
    ui::Label::drawRect(p, rect);
    p.setStrokeColor(textColor());
    p.setLineWidth(1);
    const double underline = effectiveFont().ascender() + 1.5;
    for (const Link& link : links_) {
        if (!linkStillMatches(link)) continue;
        for (const ui::Rect& r : rectsForLink(link)) {
            p.beginPath();
            p.moveTo({r.x(), r.y() + underline});
            p.lineTo({r.maxX(), r.y() + underline});
            p.strokePath();
        }
    }
}
