#include "UI/WebView.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

#include "Foundation/Bundle.h"
#include "Foundation/RunLoop.h"
#include "Net/URLConnection.h"
#include "Net/URLEscape.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/Keyboard.h"
#include "UI/Label.h"
#include "UI/ScrollView.h"
#include "UI/TextField.h"

namespace ui {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The scheme of an absolute address ("http" of "http://..."), or "" for a relative one.
std::string schemeOf(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return {};
    for (std::size_t i = 1; i < colon; ++i) {
        char c = url[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
    }
    return lower(url.substr(0, colon));
}

bool loadsInPage(const std::string& scheme) {
    return scheme == "http" || scheme == "https" || scheme == "file" || scheme == "about" || scheme == "data";
}

std::string decodeEntities(const std::string& s) {
    static const std::pair<const char*, const char*> named[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"}, {"&nbsp;", " "}};
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == '&') {
            bool done = false;
            for (auto& [from, to] : named)
                if (s.compare(i, std::char_traits<char>::length(from), from) == 0) {
                    out += to;
                    i += std::char_traits<char>::length(from);
                    done = true;
                    break;
                }
            if (done) continue;
        }
        out += s[i++];
    }
    return out;
}

// A tag of the page: where it begins and where it ends (past its '>'), its name in lower case ("a",
// "/a", "input") and the text between its name and its '>'. The page is scanned by hand, not with
// regular expressions, whose matching recurses once a character and so overflows the stack on long
// pages.
struct Tag {
    std::size_t begin = 0, end = 0;
    std::string name, attributes;
};

// The next tag at or after `from`; none when no '<' followed by a letter, '/' or '!' is closed by a
// '>' (what is left is text).
std::optional<Tag> nextTag(const std::string& s, std::size_t from) {
    for (std::size_t at = s.find('<', from); at != std::string::npos; at = s.find('<', at + 1)) {
        const std::size_t nameAt = at + 1;
        if (nameAt >= s.size()) return std::nullopt;
        const unsigned char first = static_cast<unsigned char>(s[nameAt]);
        if (!std::isalpha(first) && first != '/' && first != '!') continue;
        std::size_t nameEnd = nameAt + 1;
        while (nameEnd < s.size() && (std::isalnum(static_cast<unsigned char>(s[nameEnd])) || s[nameEnd] == '-')) ++nameEnd;
        const std::size_t close = s.find('>', nameEnd);
        if (close == std::string::npos) return std::nullopt;
        return Tag{at, close + 1, lower(s.substr(nameAt, nameEnd - nameAt)), s.substr(nameEnd, close - nameEnd)};
    }
    return std::nullopt;
}

// The first tag named `name` at or after `from`.
std::optional<Tag> findTag(const std::string& s, std::size_t from, std::string_view name) {
    for (auto t = nextTag(s, from); t; t = nextTag(s, t->end))
        if (t->name == name) return t;
    return std::nullopt;
}

// The page without the elements whose content it does not show (scripts, styles, the head).
std::string withoutHiddenElements(const std::string& html) {
    std::string out;
    std::size_t from = 0;
    // Once a closing tag is missing to the end, later openings of that name need not look again.
    std::vector<std::string> unclosed;
    for (auto t = nextTag(html, 0); t; t = nextTag(html, t->end)) {
        if (t->name != "script" && t->name != "style" && t->name != "head") continue;
        if (std::find(unclosed.begin(), unclosed.end(), t->name) != unclosed.end()) continue;
        auto closing = findTag(html, t->end, "/" + t->name);
        if (!closing) {
            unclosed.push_back(t->name);
            continue;
        }
        out.append(html, from, t->begin - from);
        from = closing->end;
        t = closing;
    }
    out.append(html, from, std::string::npos);
    return out;
}

std::string collapse(const std::string& s) {
    std::string out;
    bool space = false;
    for (char c : s) {
        if (c == ' ' || c == '\t' || c == '\r') {
            space = true;
            continue;
        }
        if (c == '\n') {
            while (!out.empty() && out.back() == ' ') out.pop_back();
            if (!out.empty() && out.back() != '\n') out += '\n';
            space = false;
            continue;
        }
        if (space && !out.empty() && out.back() != '\n') out += ' ';
        space = false;
        out += c;
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

// An attribute of a tag's text, quoted, entities decoded; none when the tag has no such attribute.
std::optional<std::string> attributeOf(const std::string& tag, std::string_view name) {
    const std::string low = lower(tag);
    auto space = [&](std::size_t i) { return i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i])); };
    for (std::size_t at = low.find(name); at != std::string::npos; at = low.find(name, at + 1)) {
        if (at > 0 && !space(at - 1)) continue;
        std::size_t i = at + name.size();
        while (space(i)) ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (space(i)) ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
        const std::size_t close = tag.find(tag[i], i + 1);
        if (close == std::string::npos) continue;
        return decodeEntities(tag.substr(i + 1, close - i - 1));
    }
    return std::nullopt;
}

// Whether the tag carries the attribute at all, with a value or bare ("<input checked>").
bool hasAttribute(const std::string& tag, std::string_view name) {
    const std::string low = lower(tag);
    auto space = [&](std::size_t i) { return i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i])); };
    for (std::size_t at = low.find(name); at != std::string::npos; at = low.find(name, at + 1)) {
        if (at > 0 && !space(at - 1)) continue;
        const std::size_t after = at + name.size();
        if (after == tag.size() || space(after) || tag[after] == '=' || tag[after] == '/') return true;
    }
    return false;
}

// Room enough under a page for any keyboard: the Chinese one with its candidate bar.
constexpr double kTallestKeyboard = 252;

// Inputs that take typed text, as a browser shows them.
bool takesText(const std::string& type) {
    return type == "text" || type == "tel" || type == "email" || type == "number" || type == "password" ||
           type == "search" || type == "url";
}

}  // namespace

WebView::WebView() : WebView(Rect()) {}

WebView::WebView(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::whiteColor());
    scroll_ = std::make_shared<ScrollView>(bounds());
    scroll_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addSubview(scroll_);
}

WebView::~WebView() {
    if (task_) fnd::RunLoop::main().cancel(task_);
}

void WebView::layoutSubviews() {
    Rect b = bounds();
    scroll_->setFrame(b);
    const double w = std::max(0.0, b.width() - 16);
    double y = 8;
    for (auto& block : blocks_) {
        const bool button = dynamic_cast<Button*>(block.get()) != nullptr;
        const bool field = dynamic_cast<TextField*>(block.get()) != nullptr;
        const double h = button ? 44 : field ? 32 : block->sizeThatFits({w, 100000}).height;
        block->setFrame(Rect(8, y, w, h));
        y += h + (button ? 0 : 4);
    }
    const Size content{b.width(), std::max(b.height(), y + 8) + keyboardRoom_};
    scroll_->setContentSize(content);
    const double bottom = std::max(0.0, content.height - b.height());
    if (scroll_->contentOffset().y > bottom) scroll_->setContentOffset({0, bottom});
}

void WebView::revealField(TextField& field) {
    keyboardRoom_ = std::max(kTallestKeyboard, Keyboard::shared().height());
    layoutSubviews();
    const double bottom = std::max(0.0, scroll_->contentSize().height - bounds().height());
    scroll_->setContentOffset({0, std::clamp(field.frame().y() - 8, 0.0, bottom)});
}

void WebView::loadRequest(const net::URLRequest& request) {
    Entry e;
    e.request = request;
    navigate(e, WebViewNavigationType::Other, true);
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
    Entry e;
    e.request = net::URLRequest(baseURL.empty() ? "about:blank" : baseURL);
    e.html = html;
    e.baseURL = baseURL;
    e.fromString = true;
    navigate(e, WebViewNavigationType::Other, true);
}

void WebView::clickLink(const std::string& href) {
    std::string base = request_.url();
    if (!baseURL_.empty() && (base.empty() || base == "about:blank")) base = baseURL_;
    Entry e;
    e.request = net::URLRequest(resolveURL(base, href));
    navigate(e, WebViewNavigationType::LinkClicked, true);
}

bool WebView::submitForm() {
    const auto form = findTag(html_, 0, "form");
    if (!form) return false;
    const auto formEnd = findTag(html_, form->end, "/form");
    if (!formEnd) return false;
    std::string query;
    for (auto t = findTag(html_, form->end, "input"); t && t->begin < formEnd->begin; t = findTag(html_, t->end, "input")) {
        const auto name = attributeOf(t->attributes, "name");
        if (!name || name->empty()) continue;
        std::string value = attributeOf(t->attributes, "value").value_or("");
        const std::string type = lower(attributeOf(t->attributes, "type").value_or("text"));
        if (type == "checkbox" || type == "radio") {
            // As a browser sends them: only when ticked, as "on" when the box names no value.
            if (!hasAttribute(t->attributes, "checked")) continue;
            value = attributeOf(t->attributes, "value").value_or("on");
        }
        if (auto field = formField(*name)) value = field->text();
        query += (query.empty() ? "" : "&") + net::percentEscapeComponent(*name) + "=" + net::percentEscapeComponent(value);
    }
    std::string base = request_.url();
    if (!baseURL_.empty() && (base.empty() || base == "about:blank")) base = baseURL_;
    std::string action = resolveURL(base, attributeOf(form->attributes, "action").value_or(""));
    action = action.substr(0, action.find('#'));
    Entry e;
    e.request = net::URLRequest(action + (action.find('?') == std::string::npos ? "?" : "&") + query);
    navigate(e, WebViewNavigationType::FormSubmitted, true);
    return true;
}

std::shared_ptr<TextField> WebView::formField(const std::string& name) const {
    for (const auto& [n, field] : fields_)
        if (n == name) return field;
    return nullptr;
}

void WebView::navigate(const Entry& entry, WebViewNavigationType type, bool addToHistory) {
    const std::string& url = entry.request.url();
    if (delegate_ && delegate_->shouldStartLoadWithRequest(*this, entry.request, type) == std::optional<bool>(false)) return;
    std::string scheme = schemeOf(url);
    if (!entry.fromString && !loadsInPage(scheme)) {
        // Not a page: the system opens it (a call, a message, a mail, an installation).
        Application::sharedApplication().openURL(url);
        return;
    }
    stopLoading();
    if (addToHistory) {
        history_.erase(history_.begin() + (index_ + 1), history_.end());
        history_.push_back(entry);
        index_ = int(history_.size()) - 1;
    }
    loading_ = true;
    request_ = entry.request;
    std::uint64_t gen = ++generation_;
    std::weak_ptr<View> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<WebView>(weak.lock()); };
    if (delegate_) delegate_->webViewDidStartLoad(*this);
    if (gen != generation_) return;  // the delegate started another load or stopped this one

    if (entry.fromString || scheme == "about") {
        std::string html = entry.html, base = entry.baseURL;
        task_ = fnd::RunLoop::main().post([self, gen, html, base] {
            if (auto w = self()) w->baseURL_ = base, w->finish(gen, html, "");
        });
        return;
    }
    if (scheme == "file") {
        std::string path = url.substr(5);
        if (path.rfind("//", 0) == 0) path = path.substr(2);
        std::ifstream in(path, std::ios::binary);
        std::string html;
        bool ok = bool(in);
        if (ok) html.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::string folder = path.substr(0, path.rfind('/') + 1);
        task_ = fnd::RunLoop::main().post([self, gen, html, ok, path, folder] {
            auto w = self();
            if (!w) return;
            if (!ok) return w->fail(gen, net::Error{net::Error::Unknown, "The file \"" + path + "\" could not be read."});
            w->baseURL_ = folder;
            w->finish(gen, html, "");
        });
        return;
    }
    if (scheme == "data") {
        // data:[type][;base64],text — only plain text data is shown.
        auto comma = url.find(',');
        std::string html = comma == std::string::npos ? std::string() : url.substr(comma + 1);
        task_ = fnd::RunLoop::main().post([self, gen, html] {
            if (auto w = self()) w->finish(gen, html, "");
        });
        return;
    }
    net::URLConnection::sendAsynchronousRequest(
        entry.request, [self, gen](const net::URLResponse& response, const std::optional<fnd::Data>& data, const net::Error* error) {
            auto w = self();
            if (!w) return;
            if (!data) return w->fail(gen, error ? *error : net::Error{});
            w->baseURL_.clear();
            w->finish(gen, std::string(data->begin(), data->end()), response.url);
        });
}

void WebView::finish(std::uint64_t generation, const std::string& html, const std::string& url) {
    if (generation != generation_) return;
    task_ = 0;
    loading_ = false;
    html_ = html;
    title_ = titleOfHTML(html);
    showPage(html);
    if (!url.empty()) request_.setURL(url);
    setNeedsLayout();
    if (delegate_) delegate_->webViewDidFinishLoad(*this);
}

void WebView::fail(std::uint64_t generation, const net::Error& error) {
    if (generation != generation_) return;
    task_ = 0;
    loading_ = false;
    if (delegate_) delegate_->didFailLoadWithError(*this, error);
}

void WebView::stopLoading() {
    if (!loading_) return;
    ++generation_;  // an answer still on its way is dropped
    if (task_) fnd::RunLoop::main().cancel(task_);
    task_ = 0;
    loading_ = false;
}

void WebView::reload() {
    if (index_ >= 0) navigate(history_[std::size_t(index_)], WebViewNavigationType::Reload, false);
}

void WebView::goBack() {
    if (!canGoBack()) return;
    --index_;
    navigate(history_[std::size_t(index_)], WebViewNavigationType::BackForward, false);
}

void WebView::goForward() {
    if (!canGoForward()) return;
    ++index_;
    navigate(history_[std::size_t(index_)], WebViewNavigationType::BackForward, false);
}

std::string WebView::pageText() const { return pageText_; }

void WebView::showPage(const std::string& html) {
    for (auto& block : blocks_) block->removeFromSuperview();
    blocks_.clear();
    links_.clear();
    fields_.clear();
    pageText_ = textOfHTML(html);
    std::weak_ptr<View> weak = weak_from_this();
    for (const Block& b : blocksOfHTML(html)) {
        if (b.input && takesText(b.input->type)) {
            auto field = std::make_shared<TextField>();
            field->setBorderStyle(TextBorderStyle::RoundedRect);
            field->setFont(Font::systemFontOfSize(16));
            field->contentVerticalAlignment = ContentVerticalAlignment::Center;
            field->setText(b.input->value);
            field->setPlaceholder(b.input->placeholder);
            field->setSecureTextEntry(b.input->type == "password");
            if (b.input->type == "tel" || b.input->type == "number") field->setKeyboardType(KeyboardType::NumberPad);
            // The return key puts the keyboard away.
            field->addTarget(this, [] {}, ControlEventEditingDidEndOnExit);
            // As a browser does, the page makes room for the keyboard and brings the field being
            // edited to the top of the view, above the keyboard; the room goes with the keyboard.
            std::weak_ptr<TextField> weakField = field;
            field->addTarget(this, [weak, weakField] {
                auto w = std::static_pointer_cast<WebView>(weak.lock());
                auto f = weakField.lock();
                if (w && f) w->revealField(*f);
            }, ControlEventEditingDidBegin);
            field->addTarget(this, [weak] {
                if (auto w = std::static_pointer_cast<WebView>(weak.lock())) w->keyboardRoom_ = 0, w->layoutSubviews();
            }, ControlEventEditingDidEnd);
            if (!b.input->name.empty()) fields_.emplace_back(b.input->name, field);
            blocks_.push_back(field);
        } else if (b.input) {
            auto button = std::make_shared<Button>(ButtonType::Custom);
            button->setTitle(b.text);
            button->setTitleColor(Color::whiteColor());
            button->titleLabel().setFont(Font::systemFontOfSize(16));
            button->setBackgroundColor(Color(0, 0.33, 0.8));
            button->layer().setCornerRadius(6);
            button->addTarget(this, [weak] {
                if (auto w = std::static_pointer_cast<WebView>(weak.lock())) w->submitForm();
            }, ControlEventTouchUpInside);
            blocks_.push_back(button);
        } else if (b.href) {
            links_.push_back({b.text, *b.href});
            auto button = std::make_shared<Button>(ButtonType::Custom);
            button->setTitle(b.text);
            button->setTitleColor(Color(0, 0.33, 0.8));
            button->setTitleColor(Color(0, 0.2, 0.5), ControlStateHighlighted);
            button->titleLabel().setFont(Font::systemFontOfSize(16));
            button->contentHorizontalAlignment = ContentHorizontalAlignment::Left;
            const std::string href = *b.href;
            button->addTarget(this, [weak, href] {
                if (auto w = std::static_pointer_cast<WebView>(weak.lock())) w->clickLink(href);
            }, ControlEventTouchUpInside);
            blocks_.push_back(button);
        } else {
            auto label = std::make_shared<Label>();
            label->setNumberOfLines(0);
            label->setLineBreakMode(LineBreakMode::WordWrap);
            label->setFont(Font::systemFontOfSize(16));
            label->setBackgroundColor(Color::clear());
            label->setText(b.text);
            blocks_.push_back(label);
        }
        scroll_->addSubview(blocks_.back());
    }
}

std::vector<WebView::Block> WebView::blocksOfHTML(const std::string& html) {
    const std::string body = withoutHiddenElements(html);
    std::vector<Block> out;
    auto addText = [&](std::size_t from, std::size_t to) {
        std::string t = textOfHTML(body.substr(from, to - from));
        if (!t.empty()) out.push_back({std::move(t), std::nullopt, std::nullopt});
    };
    std::size_t from = 0;
    bool unclosedLinks = false;
    for (auto t = nextTag(body, 0); t; t = nextTag(body, t->end)) {
        if (t->name == "input") {
            addText(from, t->begin);
            from = t->end;
            Input in{lower(attributeOf(t->attributes, "type").value_or("text")), attributeOf(t->attributes, "name").value_or(""),
                     attributeOf(t->attributes, "value").value_or(""), attributeOf(t->attributes, "placeholder").value_or("")};
            if (in.type.empty()) in.type = "text";
            if (takesText(in.type)) {
                out.push_back({{}, std::nullopt, std::move(in)});
            } else if (in.type == "submit") {
                // A browser titles a submit button without a value in the phone's language.
                std::string title = in.value.empty() ? fnd::localizedString("Submit") : in.value;
                out.push_back({std::move(title), std::nullopt, std::move(in)});
            }
            continue;  // hidden fields and other kinds show nothing
        }
        if (t->name != "a" || unclosedLinks) continue;
        const auto href = attributeOf(t->attributes, "href");
        if (!href) continue;
        const auto closing = findTag(body, t->end, "/a");
        if (!closing) {
            unclosedLinks = true;  // no "</a>" to the end: no later link has one either
            continue;
        }
        addText(from, t->begin);
        std::string text = textOfHTML(body.substr(t->end, closing->begin - t->end));
        std::replace(text.begin(), text.end(), '\n', ' ');
        if (!text.empty()) out.push_back({std::move(text), *href, std::nullopt});
        from = closing->end;
        t = closing;
    }
    addText(from, body.size());
    return out;
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) const {
    std::string s = script;
    s.erase(std::remove_if(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) || c == ';'; }), s.end());
    if (s == "document.title") return title_;
    if (s == "document.documentElement.innerHTML") return html_;
    return {};
}

std::string WebView::titleOfHTML(const std::string& html) {
    const auto title = findTag(html, 0, "title");
    const auto closing = title ? findTag(html, title->end, "/title") : std::nullopt;
    if (!closing) return {};
    std::string t = collapse(decodeEntities(html.substr(title->end, closing->begin - title->end)));
    std::replace(t.begin(), t.end(), '\n', ' ');
    return t;
}

std::string WebView::textOfHTML(const std::string& html) {
    static const std::string_view breaks[] = {"br", "/p", "/div", "/li", "/h1", "/h2", "/h3", "/h4", "/h5", "/h6", "/tr", "/title"};
    const std::string s = withoutHiddenElements(html);
    std::string out;
    std::size_t from = 0;
    for (auto t = nextTag(s, 0); t; t = nextTag(s, t->end)) {
        out.append(s, from, t->begin - from);
        if (std::find(std::begin(breaks), std::end(breaks), t->name) != std::end(breaks)) out += '\n';
        from = t->end;
    }
    out.append(s, from, std::string::npos);
    return collapse(decodeEntities(out));
}

std::string WebView::resolveURL(const std::string& base, const std::string& href) {
    if (href.empty()) return base;
    if (!schemeOf(href).empty() || base.empty()) return href;
    std::string scheme = schemeOf(base);
    if (href.rfind("//", 0) == 0) return scheme.empty() ? href : scheme + ":" + href;
    auto hostStart = base.find("://");
    if (hostStart == std::string::npos) {
        // A folder path: the page's files lie in it.
        return base.back() == '/' ? base + href : base + "/" + href;
    }
    auto pathStart = base.find('/', hostStart + 3);
    std::string origin = pathStart == std::string::npos ? base : base.substr(0, pathStart);
    if (href[0] == '/') return origin + href;
    if (pathStart == std::string::npos) return origin + "/" + href;
    std::string path = base.substr(0, base.find_first_of("?#", pathStart));
    return path.substr(0, path.rfind('/') + 1) + href;
}

}  // namespace ui
