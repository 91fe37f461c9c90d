#pragma once
// A label whose text carries links: each link's range is underlined and a tap on it reports the
// link's text, as phone-number links are reported.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "UI/Label.h"

class AttributedLabel : public ui::Label {
public:
    struct Link {
        std::size_t start = 0;   // byte offset in the text
        std::size_t length = 0;  // bytes
        std::string phoneNumber;
    };
    // The tapped label and the link's text.
    using LinkHandler = std::function<void(AttributedLabel* label, const std::optional<std::string>& phoneNumber)>;

    AttributedLabel();
    std::string className() const override { return "AttributedLabel"; }

    void addLinkToPhoneNumber(const std::string& phoneNumber, std::size_t start, std::size_t length);
    const std::vector<Link>& links() const { return links_; }
    void setLinkHandler(LinkHandler handler) { handler_ = std::move(handler); }

    // The link under a point of the bounds, if any.
    const Link* linkAtPoint(ui::Point point) const;
    // The link's box on its line (the line it ends on, when it wraps).
    ui::Rect rectForLink(const Link& link) const;

    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
    void drawRect(ui::Painter& painter, const ui::Rect& rect) override;

private:
    bool linkStillMatches(const Link& link) const;
    std::vector<Link> links_;
    LinkHandler handler_;
    const Link* pressed_ = nullptr;
};
