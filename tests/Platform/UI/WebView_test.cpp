// Web view: pages from strings, files and a loopback server, the history, the title, the
// delegate's veto, and addresses of other schemes handed to the system.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Foundation/Sandbox.h"
#include "Kit/LoopbackService.h"
#include "UITest.h"
#include "UI/Driver.h"
#include "UI/ScrollView.h"
#include "UI/TextField.h"
#include "UI/WebView.h"

using namespace ui;

namespace {

struct WebLog : WebViewDelegate {
    std::vector<std::string> calls;
    std::vector<std::string> refused;  // addresses the delegate stops
    std::optional<bool> shouldStartLoadWithRequest(WebView&, const net::URLRequest& r, WebViewNavigationType t) override {
        calls.push_back("should " + r.url() + (t == WebViewNavigationType::LinkClicked ? " link" : ""));
        if (std::find(refused.begin(), refused.end(), r.url()) != refused.end()) return false;
        return std::nullopt;
    }
    void webViewDidStartLoad(WebView&) override { calls.push_back("start"); }
    void webViewDidFinishLoad(WebView& w) override { calls.push_back("finish " + w.title()); }
    void didFailLoadWithError(WebView&, const net::Error&) override { calls.push_back("fail"); }
};

class WebViewTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        web = std::make_shared<WebView>(Rect(0, 0, 320, 400));
        web->setDelegate(&log);
        window->addSubview(web);
    }
    bool settle() {
        return fnd::RunLoop::main().runUntil([&] { return !web->isLoading(); }, 10);
    }
    std::shared_ptr<WebView> web;
    WebLog log;
};

TEST_F(WebViewTest, HTMLStringShowsItsTitleAndText) {
    web->loadHTMLString("<html><head><title>关于 &amp; Help</title><style>p{}</style></head>"
                        "<body><h1>Welcome</h1><p>Line&nbsp;one<br>Line two</p><script>x=1</script></body></html>",
                        "/bundle/");
    EXPECT_TRUE(web->isLoading());
    ASSERT_TRUE(settle());
    EXPECT_EQ(log.calls, (std::vector<std::string>{"should /bundle/", "start", "finish 关于 & Help"}));
    EXPECT_EQ(web->pageText(), "Welcome\nLine one\nLine two");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title;"), "关于 & Help");
    Driver d;
    EXPECT_TRUE(d.expect("Line two"));
}

TEST_F(WebViewTest, PagesOverHTTPKeepAHistory) {
    svc::LoopbackService service;
    ASSERT_TRUE(service.start());
    auto page = [](const std::string& title) {
        svc::Reply r = svc::Reply::text("<title>" + title + "</title><a href=\"b.html\">next</a>");
        r.contentType = "text/html";
        return r;
    };
    service.on("GET", "/a.html", [&](const svc::RecordedRequest&) { return page("A"); });
    service.on("GET", "/dir/b.html", [&](const svc::RecordedRequest&) { return page("B"); });
    service.on("GET", "/dir/a.html", [&](const svc::RecordedRequest&) { return page("DirA"); });

    web->loadRequest(net::URLRequest(service.baseURL() + "/dir/a.html"));
    ASSERT_TRUE(settle());
    web->clickLink("b.html");
    ASSERT_TRUE(settle());
    EXPECT_EQ(web->title(), "B");
    EXPECT_EQ(web->request().url(), service.baseURL() + "/dir/b.html");
    EXPECT_TRUE(web->canGoBack());
    EXPECT_FALSE(web->canGoForward());
    web->goBack();
    ASSERT_TRUE(settle());
    EXPECT_EQ(web->title(), "DirA");
    EXPECT_TRUE(web->canGoForward());
    // A new page drops the forward history.
    web->loadRequest(net::URLRequest(service.baseURL() + "/a.html"));
    ASSERT_TRUE(settle());
    EXPECT_FALSE(web->canGoForward());
    web->reload();
    ASSERT_TRUE(settle());
    EXPECT_EQ(web->title(), "A");
    EXPECT_EQ(service.requestCount(), 5u);

    // A connection refused ends in the failure call.
    int port = service.port();
    service.stop();
    log.calls.clear();
    web->loadRequest(net::URLRequest("http://127.0.0.1:" + std::to_string(port) + "/gone", net::CachePolicy::UseProtocolCachePolicy, 3));
    ASSERT_TRUE(settle());
    EXPECT_EQ(log.calls.back(), "fail");
    EXPECT_EQ(web->title(), "A");  // the last page stays
}

TEST_F(WebViewTest, OtherSchemesGoToTheSystemAndTheDelegateCanRefuse) {
    auto& app = Application::sharedApplication();
    std::size_t opened = app.openedURLs().size();
    for (const char* url : {"tel://10086", "sms:10086", "mailto:a@b.c", "itms-services://?action=download"}) {
        web->loadRequest(net::URLRequest(url));
        EXPECT_FALSE(web->isLoading()) << url;
    }
    ASSERT_EQ(app.openedURLs().size(), opened + 4);
    EXPECT_EQ(app.openedURLs()[opened], "tel://10086");

    log.refused = {"http://127.0.0.1:1/never"};
    web->loadRequest(net::URLRequest("http://127.0.0.1:1/never"));
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(log.calls.back(), "should http://127.0.0.1:1/never");

    // A file page resolves its relative links inside its folder; a missing file fails.
    std::string folder = fnd::Sandbox::tmp();
    std::ofstream(folder + "/help.html") << "<title>Help</title>";
    web->loadRequest(net::URLRequest("file://" + folder + "/help.html"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(web->title(), "Help");
    web->clickLink("missing.html");
    ASSERT_TRUE(settle());
    EXPECT_EQ(log.calls.back(), "fail");
}

TEST_F(WebViewTest, AFormIsSentWithItsFieldsByGet) {
    web->loadHTMLString("<p>no form</p>", "http://127.0.0.1:9/page");
    ASSERT_TRUE(settle());
    EXPECT_FALSE(web->submitForm());
    web->loadHTMLString("<form action=\"/lottery/success\" method=\"get\"><input type=\"hidden\" name=\"id\" value=\"a&amp;b\">"
                        "<p>姓名 <input name=\"name\" value=\"张三\"></p><input type=\"submit\" value=\"提交\"></form>",
                        "http://127.0.0.1:9/lottery/page?r=win");
    ASSERT_TRUE(settle());
    log.calls.clear();
    log.refused = {"http://127.0.0.1:9/lottery/success?id=a%26b&name=%E5%BC%A0%E4%B8%89"};
    EXPECT_TRUE(web->submitForm());
    EXPECT_EQ(log.calls, (std::vector<std::string>{"should " + log.refused[0]}));
}

// A box or a round choice goes with the form only when the page ticks it, as a browser sends it.
TEST_F(WebViewTest, AFormSendsOnlyTheTickedBoxes) {
    struct Case {
        const char* inputs;
        const char* query;
    } cases[] = {
        {"<input type='checkbox' name='agree' value='1'>", "a=x"},
        {"<input type='checkbox' name='agree' value='1' checked>", "a=x&agree=1"},
        {"<input type=\"CHECKBOX\" name=\"agree\" checked=\"checked\">", "a=x&agree=on"},
        {"<input checked type='checkbox' name='agree'/>", "a=x&agree=on"},
        {"<input type='checkbox' name='agree' value='checked'>", "a=x"},
        {"<input type='radio' name='size' value='s'><input type='radio' name='size' value='m' checked>", "a=x&size=m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inputs);
        web->loadHTMLString(std::string("<form action='/go'><input type='hidden' name='a' value='x'>") + c.inputs +
                                "<input type='submit'></form>",
                            "http://127.0.0.1:9/page");
        ASSERT_TRUE(settle());
        log.calls.clear();
        log.refused = {std::string("http://127.0.0.1:9/go?") + c.query};
        EXPECT_TRUE(web->submitForm());
        EXPECT_EQ(log.calls, (std::vector<std::string>{"should " + log.refused[0]}));
    }
}

// The page's inputs are fields a person types into and a button that sends them: what was typed
// goes with the form, the values the page wrote with the fields it hides; the keyboard's return
// key puts the keyboard away, and the field being edited comes above the keyboard.
TEST_F(WebViewTest, AFormsFieldsAreTypedIntoAndItsButtonSendsThem) {
    web->setFrame(Rect(0, 200, 320, 200));
    web->loadHTMLString("<form action='/lottery/success'><input type='hidden' name='id' value='7'>"
                        "<p>姓名 <input name='name' placeholder='请填写姓名'></p><p>手机 <input type=tel name='phone' value='138'></p>"
                        "<input type='submit'></form>",
                        "http://127.0.0.1:9/lottery/page");
    ASSERT_TRUE(settle());
    ASSERT_TRUE(web->formField("name") && web->formField("phone"));
    EXPECT_FALSE(web->formField("id"));
    EXPECT_EQ(web->formField("phone")->text(), "138");
    Driver d;
    d.settleTime = 0;
    EXPECT_TRUE(d.expect("提交")) << "a submit button without a value takes the phone's word";
    ASSERT_TRUE(d.tap("手机")) << d.lastError();  // the label is text, not the field
    EXPECT_FALSE(web->formField("phone")->isFirstResponder());
    ASSERT_TRUE(d.tap("138")) << d.lastError();
    EXPECT_TRUE(web->formField("phone")->isFirstResponder());
    EXPECT_GT(web->scrollView().contentOffset().y, 0) << "the field comes up, above the keyboard";
    ASSERT_TRUE(d.type("0\n"));
    EXPECT_FALSE(web->formField("phone")->isFirstResponder());
    EXPECT_EQ(web->scrollView().contentOffset().y, 0) << "the room for the keyboard goes with it";
    ASSERT_TRUE(d.tap("请填写姓名")) << d.lastError();
    ASSERT_TRUE(d.type("李 四\n")) << d.lastError();
    log.calls.clear();
    log.refused = {"http://127.0.0.1:9/lottery/success?id=7&name=%E6%9D%8E%20%E5%9B%9B&phone=1380"};
    ASSERT_TRUE(d.tap("提交")) << d.lastError();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"should " + log.refused[0]}));
}

TEST(WebViewURL, ResolvesRelativeAddresses) {
    struct Case {
        const char *base, *href, *expected;
    } cases[] = {
        {"http://h.com/a/b.html?x=1", "c.html", "http://h.com/a/c.html"},
        {"http://h.com/a/b.html", "/c.html", "http://h.com/c.html"},
        {"http://h.com", "c.html", "http://h.com/c.html"},
        {"https://h.com/a/", "//cdn.com/x.js", "https://cdn.com/x.js"},
        {"http://h.com/a/", "tel:10086", "tel:10086"},
        {"/bundle/Resources", "img.png", "/bundle/Resources/img.png"},
    };
    for (auto& c : cases) EXPECT_EQ(WebView::resolveURL(c.base, c.href), c.expected) << c.base << " + " << c.href;
}

}  // namespace

// A page's links are buttons of their own: the driver's tap on a link's text follows it, as a
// finger on it does.
TEST_F(WebViewTest, ALinkIsFollowedByATapOnItsText) {
    web->loadHTMLString("<p>Allow the app?</p><a href='ok.html'>Allow</a> or <A HREF=\"no.html?x=1&amp;y=2\">Cancel\nnow</A>", "http://h.test/auth/");
    ASSERT_TRUE(settle());
    ASSERT_EQ(web->links().size(), 2u);
    EXPECT_EQ(web->links()[1].text, "Cancel now");
    EXPECT_EQ(web->links()[1].href, "no.html?x=1&y=2");
    EXPECT_EQ(web->pageText(), "Allow the app?\nAllow or Cancel\nnow");
    log.calls.clear();
    Driver d;
    d.settleTime = 0;
    ASSERT_TRUE(d.tap("Cancel now")) << d.lastError();
    ASSERT_FALSE(log.calls.empty());
    EXPECT_EQ(log.calls[0], "should http://h.test/auth/no.html?x=1&y=2 link");
}
