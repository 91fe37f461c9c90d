#pragma once
// A label whose text carries links: each link's range is underlined and a tap on it reports the
// link: a phone number's text to the link handler, a web address to the URL handler.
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
        std::string url;  // a web address link's
    };
    // The tapped label and the link's text.
    using LinkHandler = std::function<void(AttributedLabel* label, const std::optional<std::string>& phoneNumber)>;
    using URLHandler = std::function<void(AttributedLabel* label, const std::string& url)>;

    AttributedLabel();
    std::string className() const override { return "AttributedLabel"; }

    void addLinkToPhoneNumber(const std::string& phoneNumber, std::size_t start, std::size_t length);
    void addLinkToURL(const std::string& url, std::size_t start, std::size_t length);
    const std::vector<Link>& links() const { return links_; }
    void setLinkHandler(LinkHandler handler) { handler_ = std::move(handler); }
    void setURLHandler(URLHandler handler) { urlHandler_ = std::move(handler); }

    // The link under a point of the bounds, if any.
    const Link* linkAtPoint(ui::Point point) const;
    // The link's boxes in the bounds, one a line it falls on.
    std::vector<ui::Rect> rectsForLink(const Link& link) const;
    // The link's box on its line (the line it ends on, when it wraps).
    ui::Rect rectForLink(const Link& link) const;

    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
    void drawRect(ui::Painter& painter, const ui::Rect& rect) override;

private:
    bool linkStillMatches(const Link& link) const;
    std::vector<Link> links_;
    LinkHandler handler_;
    URLHandler urlHandler_;
    const Link* pressed_ = nullptr;
};
