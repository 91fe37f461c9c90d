#pragma once
// The web view stand-in: loads HTML strings, files and http(s) pages (over the URL loading
// library), keeps a history with back, forward, reload and stop, takes the title from <title> and
// shows the page's text, its links and its form's text fields and submit button. Addresses of other schemes (tel:, sms:, mailto:, itms-services: ...) go
// to the application's openURL, as the phone hands them to the system.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Net/URLRequest.h"
#include "Net/URLResponse.h"
#include "UI/View.h"

namespace ui {

class Label;
class ScrollView;
class TextField;
class WebView;

enum class WebViewNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

// Data detector kinds (bit set).
enum DataDetectorTypes : unsigned { DataDetectorNone = 0, DataDetectorPhoneNumber = 1, DataDetectorLink = 2, DataDetectorAll = ~0u };

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    // nullopt (not answered) and true let the load go ahead.
    virtual std::optional<bool> shouldStartLoadWithRequest(WebView&, const net::URLRequest&, WebViewNavigationType) {
        return std::nullopt;
    }
    virtual void webViewDidStartLoad(WebView&) {}
    virtual void webViewDidFinishLoad(WebView&) {}
    virtual void didFailLoadWithError(WebView&, const net::Error&) {}
};

class WebView : public View {
public:
    WebView();
    explicit WebView(const Rect& frame);
    ~WebView() override;
    std::string className() const override { return "WebView"; }

    WebViewDelegate* delegate() const { return delegate_; }
    void setDelegate(WebViewDelegate* d) { delegate_ = d; }  // not owned

    void loadRequest(const net::URLRequest& request);
    // `baseURL` resolves the page's relative addresses (a folder path or a file: URL).
    void loadHTMLString(const std::string& html, const std::string& baseURL = {});
    void stopLoading();
    void reload();
    void goBack();
    void goForward();
    bool canGoBack() const { return index_ > 0; }
    bool canGoForward() const { return index_ + 1 < int(history_.size()); }
    bool isLoading() const { return loading_; }
    // The request of the page shown (or loading).
    const net::URLRequest& request() const { return request_; }
    // The page's <title>, its HTML and its text as shown.
    const std::string& title() const { return title_; }
    const std::string& html() const { return html_; }
    std::string pageText() const;
    // The page's links in order (their text and address as written); each shows as a button of its
    // own below the text before it, so a tap on it, or on its text, follows it.
    struct Link {
        std::string text, href;
    };
    const std::vector<Link>& links() const { return links_; }
    // Only "document.title" and "document.documentElement.innerHTML" are understood; else "".
    std::string stringByEvaluatingJavaScriptFromString(const std::string& script) const;

    // A tap on a link of the page (tests and the simulator): resolved against the page's address.
    void clickLink(const std::string& href);
    // Sends the page's first form by GET with its fields' values: what the user typed into its
    // text fields, else the values the page wrote (the user pressed its submit button); false when
    // the page has no form.
    bool submitForm();
    // The text fields the page shows for its inputs, by their name: a tap gives one the keyboard,
    // as on the phone, and the return key puts the keyboard away.
    std::shared_ptr<TextField> formField(const std::string& name) const;

    bool scalesPageToFit = false;
    unsigned dataDetectorTypes = DataDetectorAll;
    ScrollView& scrollView() { return *scroll_; }

    void layoutSubviews() override;

    // The title inside <title>, entities decoded; the text of the body with tags removed.
    static std::string titleOfHTML(const std::string& html);
    // An <input> of the page: its type ("text" when the page names none), name, value and
    // placeholder as written, entities decoded.
    struct Input {
        std::string type, name, value, placeholder;
    };
    // The body cut into runs of text, links and the inputs a person sees (hidden ones are left
    // out), in order.
    struct Block {
        std::string text;  // a submit button's title
        std::optional<std::string> href;  // a link's address
        std::optional<Input> input;
    };
    static std::vector<Block> blocksOfHTML(const std::string& html);
    static std::string textOfHTML(const std::string& html);
    // Resolves `href` against `base` (an absolute address or a folder path).
    static std::string resolveURL(const std::string& base, const std::string& href);

private:
    struct Entry {
        net::URLRequest request;
        std::string html;  // for pages loaded from a string
        std::string baseURL;
        bool fromString = false;
    };
    void navigate(const Entry& entry, WebViewNavigationType type, bool addToHistory);
    void showPage(const std::string& html);
    void finish(std::uint64_t generation, const std::string& html, const std::string& url);
    void fail(std::uint64_t generation, const net::Error& error);
    void revealField(TextField& field);

    WebViewDelegate* delegate_ = nullptr;
    std::shared_ptr<ScrollView> scroll_;
    // The page as shown: runs of text and the links between them, top to bottom.
    std::vector<std::shared_ptr<View>> blocks_;
    std::string pageText_;
    std::vector<Link> links_;
    std::vector<std::pair<std::string, std::shared_ptr<TextField>>> fields_;  // by the input's name
    net::URLRequest request_;
    std::string html_, title_, baseURL_;
    std::vector<Entry> history_;
    int index_ = -1;
    bool loading_ = false;
    double keyboardRoom_ = 0;  // below the page while one of its fields has the keyboard
    std::uint64_t generation_ = 0;
    std::uint64_t task_ = 0;
};

}  // namespace ui
