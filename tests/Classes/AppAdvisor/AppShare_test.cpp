// The share of a recommended application: its default text, limit and download link, and its first
// screenshot as the picture.
#include "AdvisorTest.h"
#include "AppAdvisor/AppShareViewController.h"
#include "MicroblogShare/WeiboShareViewController.h"
#include "UI/Button.h"

namespace {

std::string repeated(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The fixture keeps the share screen alive, so a test can still examine its views after it has
// left the navigation stack.
class AppShare : public AdvisorTest {
protected:
    std::shared_ptr<AppShareViewController> open() {
        AppInfo info;
        info.app_id = 1012;
        info.name = "Transit Maps 公交通";
        info.url = "itms-apps://itunes.apple.com/app/id600001012";
        // The picture's address is on the loopback feed, so the thumbnail is really fetched.
        info.image = {feed.baseURL() + "/art/shot/1012-1.jpg"};
        share = std::make_shared<AppShareViewController>();
        share->setAppInfo(info);
        return push(share);
    }
    std::shared_ptr<AppShareViewController> share;
};

}  // namespace

TEST_F(AppShare, PostsTheDefaultTextWithTheDownloadLinkAndTheScreenshot) {
    open();
    ASSERT_TRUE(driver.tap("授权"));
    settle();
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    settle();
    // The link is not in the editor; it is added only when the text is posted.
    EXPECT_EQ(share->editor()->text(), "分享软件 Transit Maps 公交通，分享自iPhone版 @Halvern 的限免推荐，赶快来下载吧");
    ASSERT_TRUE(share->thumbnailPicture()) << "the screenshot came";
    EXPECT_FALSE(share->thumbnail()->isHidden());
    // A line break sends the post and does not become part of its text.
    share->editor()->insertText("\n");
    settle();
    ASSERT_EQ(microblog.posts().size(), 1u);
    EXPECT_EQ(microblog.posts()[0].text,
              "分享软件 Transit Maps 公交通，分享自iPhone版 @Halvern 的限免推荐，赶快来下载吧，下载链接：itms-apps://itunes.apple.com/app/id600001012");
    EXPECT_GT(microblog.posts()[0].pictureBytes, 0u);
    // Leaving takes the thumbnail out of the window.
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    settle();
    EXPECT_FALSE(share->thumbnail()->superview());
}

// The same texts against the two limits: the application's 109 and the text share's 125.
TEST_F(AppShare, CountsAgainstItsOwnLimit) {
    open();
    // Never pushed: it is here only to give the text share's limit.
    WeiboShareViewController text;
    // Two ASCII letters weigh as much as one Chinese character. 250 letters weigh 125, which
    // leaves 109 - 125 = -16 and 125 - 125 = 0.
    struct Case {
        std::string text;
        int appLeft, textLeft;
    } cases[] = {
        {std::string(250, 'a'), -16, 0},
        {repeated("中", 110), -1, 15},
        {repeated("中", 126), -17, -1},
    };
    for (const auto& c : cases) {
        share->editor()->setText(c.text);
        share->updateCounter();
        EXPECT_EQ(share->counterButton()->titleForState(ui::ControlStateNormal), std::to_string(c.appLeft));
        // The number is black down to zero. All three cases are below it, so another colour is
        // expected each time.
        EXPECT_EQ(share->counterButton()->titleColorForState(ui::ControlStateNormal) == ui::Color::black(), c.appLeft >= 0);
        EXPECT_EQ(text.limit() - MicroblogShareViewController::textWeight(c.text), c.textLeft);
    }
}
