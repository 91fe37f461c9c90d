#pragma once
// The microblog service's authorisation page, over the app in a window of its own (the screen
// under it stays on screen and keeps hearing its client): a bar with the page's title and a close
// button, and the service's page, whose navigation to the client's redirect address ends it.
#include <memory>
#include <string>

#include "UI/ViewController.h"
#include "UI/WebView.h"

namespace ui {
class Button;
class Label;
class Window;
}  // namespace ui
class MicroblogClient;

class MicroblogAuthorizeViewController : public ui::ViewController, public ui::WebViewDelegate {
public:
    explicit MicroblogAuthorizeViewController(MicroblogClient* client);
    ~MicroblogAuthorizeViewController() override;
    std::string className() const override { return "MicroblogAuthorizeViewController"; }

    void loadView() override;
    void viewDidLoad() override;
    // Puts the page over the app, and takes it away again.
    void show();
    void close();
    ui::Window* window() const { return window_.get(); }
    // The client lets go of the page (it is closing).
    void detach() { client_ = nullptr; }

    std::optional<bool> shouldStartLoadWithRequest(ui::WebView&, const net::URLRequest&, ui::WebViewNavigationType) override;
    void didFailLoadWithError(ui::WebView&, const net::Error&) override;

    ui::WebView& webView() const { return *webView_; }

private:
    MicroblogClient* client_;
    std::shared_ptr<ui::WebView> webView_;
    std::shared_ptr<ui::Button> close_;
    std::shared_ptr<ui::Label> title_;
    std::shared_ptr<ui::Window> window_;
};
