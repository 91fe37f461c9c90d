// The microblog share of a text: the weight and limit, the authorisation in the service's page,
// posting with the suffix and the picture, and the service's answers.
#include <gtest/gtest.h>

#include "AppShell/Configuration.h"
#include "AppShell/FeatureCount.h"
#include "AppShell/ServiceHosts.h"
#include "Foundation/Clock.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/FileManager.h"
#include "Microblog/MicroblogService.h"
#include "MicroblogShare/MicroblogAuthorizeViewController.h"
#include "MicroblogShare/WeiboShareViewController.h"
#include "Net/Reachability.h"
#include "Platform/UI/Touches.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "support/AppScreens.h"
#include "support/Popups.h"

#include <sys/stat.h>

namespace {

// Runs the microblog share against a local service that plays the microblog side, from
// authorisation through posting to logging out. A test opens the share screen, acts on it as a
// user would, and compares the alert on the screen with what the service recorded. The
// authorisation is kept in a file and not in the screen, so a share opened later in the same test
// needs no new one. Answers arrive through queued work, which is why settle() follows the steps
// that cause a request.
class WeiboShare : public testing::Test {
protected:
    void SetUp() override {
        fnd::Clock::useVirtual(fnd::Date{400000000});
        ASSERT_TRUE(service.start());
        ServiceHosts::setBaseURL(ServiceHosts::Service::Microblog, service.baseURL());
        appscreens::show(window, nav, driver);
    }
    // Closing the screens can leave work queued; it is run off while the service's address is
    // still set.
    void TearDown() override {
        appscreens::close(window, nav, driver);
        settle();
        ServiceHosts::setBaseURL(ServiceHosts::Service::Microblog, "");
    }
    // Finished work may queue more, so the queue is drained three times, with a turn of the driver
    // after each, and the wait of 0 asks for no time to pass.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            fnd::DispatchQueue::drain();
            driver.wait(0);
        }
    }
    // The share screen of a score with its picture and link, pushed.
    std::shared_ptr<WeiboShareViewController> open(bool picture = true) {
        share = std::make_shared<WeiboShareViewController>();
        share->setStrMessage("我的手机健康分：95分");
        if (picture) share->setImgShare(ui::Image::placeholder("board", {120, 180}));
        share->setStrHidden(" http://halvern.example/ball");
        share->setShareType(1);
        nav->pushViewController(share, false);
        settle();
        return share;
    }
    // Authorises through the service's page, as the user does.
    void authorise() {
        ASSERT_TRUE(driver.tap("授权")) << driver.lastError();
        settle();
        ASSERT_TRUE(driver.pressAlertButton("确定")) << "微博授权成功！";
    }
    // Types into the editor, then the return key that posts.
    void post(const std::string& text) {
        // Setting the text from code does not notify the delegate, so the change is reported by
        // hand; the return key inserted afterwards is what posts.
        share->editor()->setText(text);
        share->textViewDidChange(*share->editor());
        share->editor()->insertText("\n");
        settle();
    }
    std::string alertMessage() {
        auto a = popups::alert();
        return a ? a->message() : std::string();
    }

    // The service is given the same key, secret and redirect address that the application's bundle
    // holds, so both sides agree.
    svc::MicroblogService service{fnd::Bundle::main().settingString("MicroblogAppKey"), fnd::Bundle::main().settingString("MicroblogAppSecret"),
                                  fnd::Bundle::main().settingString("MicroblogRedirectURI")};
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<NavigationController> nav;
    ui::Driver driver;
    std::shared_ptr<WeiboShareViewController> share;
};

}  // namespace

TEST(MicroblogWeight, HalvesForNarrowUnitsWholesForWideOnes) {
    // Two narrow characters weigh 1 and a half left over is rounded up: "abc" is 1.5 and gives 2,
    // "中a" is 1 + 0.5 and also gives 2.
    const std::pair<std::string, int> cases[] = {
        {"", 0}, {"a", 1}, {"ab", 1}, {"abc", 2}, {"中", 1}, {"中a", 2}, {"é", 1}, {"😀", 1}, {std::string(250, 'x'), 125},
    };
    for (const auto& [text, weight] : cases) EXPECT_EQ(MicroblogShareViewController::textWeight(text), weight) << text;
}

// Opened without an authorisation, the page comes over the app at once; closing it closes the share.
TEST_F(WeiboShare, WithoutAnAuthorisationThePageComesAndClosingItLeaves) {
    open();
    ASSERT_TRUE(share->client()->authorizePage());
    EXPECT_TRUE(driver.expect("应用请求读取你的公开资料，并以你的名义发布微博。"));
    ASSERT_TRUE(driver.tap("关闭"));
    settle();
    EXPECT_NE(nav->topViewController(), share.get()) << "the share screen was popped";
    // A refusal does the same.
    open();
    ASSERT_TRUE(driver.tap("取消"));
    settle();
    EXPECT_NE(nav->topViewController(), share.get());
    // A page that does not load says so, and leaves.
    service.failNext({svc::Failure::Kind::NoReply, 0});
    open();
    settle();
    EXPECT_EQ(alertMessage(), "未能连接授权服务器");
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    settle();
    EXPECT_NE(nav->topViewController(), share.get());
}

TEST_F(WeiboShare, PostsTheTextWithItsSuffixAndPicture) {
    Configuration::setObject(fnd::Value(true), "KeyJoinUserExperience");
    open();
    authorise();
    // The token is the user's alone.
    struct stat st {};
    ASSERT_EQ(::stat(MicroblogClient::authorizationPath().c_str(), &st), 0);
    // The mask leaves the permission bits; 0600 is read and write for the owner and nothing for
    // anyone else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(share->editor()->text(), "我的手机健康分：95分");
    // Nine wide characters and two digits weigh 9 + 1 = 10, which leaves 115 of the 125.
    EXPECT_EQ(share->counterButton()->titleForState(ui::ControlStateNormal), std::to_string(125 - 10));
    // The counter is shared by the whole process, so only the difference made by this post is
    // compared.
    const int before = FeatureCount::sharedFetureCount().counts()[std::size_t(FeatureCount::slotOf(7012))];
    post(share->editor()->text());
    EXPECT_EQ(alertMessage(), "微博发送成功！");
    auto posts = service.posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].text, "我的手机健康分：95分 http://halvern.example/ball") << "the suffix, not counted and not checked";
    EXPECT_GT(posts[0].pictureBytes, 0u);
    EXPECT_EQ(FeatureCount::sharedFetureCount().counts()[std::size_t(FeatureCount::slotOf(7012))], before + 1);
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    settle();
    EXPECT_NE(nav->topViewController(), share.get()) << "a post ends the screen";
    Configuration::removeObjectForKey("KeyJoinUserExperience");
}

TEST_F(WeiboShare, RefusesWhatCannotBePostedAndSaysWhatTheServiceAnswered) {
    open();
    authorise();
    struct Case {
        std::string text, alert;
    } cases[] = {
        {"", "请输入微博内容"},
        {std::string(252, 'x'), "对不起，您输入的字符数超出了限制，请重新编辑！"},
        {"看 HTTP://x.example", "请去掉内容中的网址后再发送，谢谢合作 :)"},
        {"https://x", "请去掉内容中的网址后再发送，谢谢合作 :)"},
    };
    for (const auto& c : cases) {
        // The 252 letters weigh 126, one more than the limit of 125, and the address check ignores
        // upper and lower case. Each refusal has to be closed before the next text is tried, as
        // alertMessage() reads the alert that is up.
        post(c.text);
        EXPECT_EQ(alertMessage(), c.alert) << c.text;
        ASSERT_TRUE(driver.pressAlertButton("确定")) << c.text << ": " << driver.lastError();
    }
    // 250 letters leave 0, black.
    share->editor()->setText(std::string(250, 'a'));
    share->updateCounter();
    EXPECT_EQ(share->counterButton()->titleForState(ui::ControlStateNormal), "0");
    EXPECT_EQ(share->counterButton()->titleColorForState(ui::ControlStateNormal), ui::Color::black());

    post("again");
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    settle();
    // The first post ended its screen, so the repeat needs a new one; the authorisation still
    // holds and is not asked for again.
    open();
    post("again");
    EXPECT_EQ(alertMessage(), "这条微博已经发送过了") << "the service's repeat";
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    EXPECT_EQ(nav->topViewController(), share.get()) << "the screen stays";
    EXPECT_EQ(share->editor()->text(), "again");
    service.expireTokens();
    // The text is new, so the refusal comes from the expired token and not from the repeat check.
    post("later");
    EXPECT_EQ(alertMessage(), "授权已过期，请重新授权！");
}

// A long press on the small picture offers its removal; the post then goes without it.
TEST_F(WeiboShare, TheRemovedPictureIsNotPosted) {
    open();
    authorise();
    nav->popViewControllerAnimated(false);
    open();  // authorised from the start: the long press is there
    ASSERT_FALSE(share->thumbnail()->isHidden());
    // The finger stays down while the clock moves half a second, which makes the touch a long
    // press.
    auto t = touches::down(share->thumbnail()->convertPointToView({20, 30}, nullptr));
    fnd::Clock::advance(0.5);
    touches::up(t);
    settle();
    // The control that removes the picture is reached as the last subview, the one on top.
    ASSERT_TRUE(driver.tap(*share->thumbnail()->subviews().back()));
    EXPECT_TRUE(share->thumbnail()->isHidden());
    post("没有图");
    ASSERT_EQ(service.posts().size(), 1u);
    EXPECT_EQ(service.posts()[0].pictureBytes, 0u);
}

TEST_F(WeiboShare, LoggingOutWithdrawsTheAuthorisation) {
    open();
    authorise();
    ASSERT_EQ(service.validTokenCount(), 1u);
    ASSERT_TRUE(driver.tap("注销"));
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    settle();
    EXPECT_EQ(alertMessage(), "解除授权成功！");
    // The token is withdrawn on the service and the stored file is gone as well, so neither side
    // still holds the authorisation.
    EXPECT_EQ(service.validTokenCount(), 0u);
    EXPECT_FALSE(fnd::FileManager::fileExists(MicroblogClient::authorizationPath()));
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    settle();
    EXPECT_NE(nav->topViewController(), share.get());
}
