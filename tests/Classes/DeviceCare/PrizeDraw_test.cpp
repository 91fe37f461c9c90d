// The prize draw: the request the client builds and the service checks, the answers it reads, the
// prize page (the service's page and its form, the built page, the masked prize code, addresses
// that are no web pages) and the winning records with their screens and their peer.
#include <fstream>

#include "AppShell/ServiceHosts.h"
#include "CareFixture.h"
#include "Crypto/Digest.h"
#include "DeviceCare/ActivityResultView.h"
#include "DeviceCare/DeviceCareFiles.h"
#include "DeviceCare/ShakeResponse.h"
#include "DeviceCare/WinningDetailViewController.h"
#include "DeviceCare/WinningHistoryViewController.h"
#include "DeviceCare/WinningRecords.h"
#include "Foundation/Base64.h"
#include "Foundation/FileManager.h"
#include "Foundation/PropertyList.h"
#include "Foundation/RunLoop.h"
#include "PrizeDraw/PrizeDrawService.h"
#include "UI/Button.h"
#include "UI/Label.h"
#include "support/Shell.h"

namespace {

// The pair wraps the inner digest in the token. startRequest() is given neither, so the client's
// own pair must equal this one or the service refuses its asks.
constexpr const char* kPrefix = "Lt#9vK2q!z";
constexpr const char* kSuffix = "@draw.13";

// Collects the three ways a draw can end. count() adds them up, so a wait for one answer ends
// whichever way it comes.
struct Answers : ShakeResponseDelegate {
    std::vector<WinningInfo> infos;
    int failed = 0, timedOut = 0;
    void shakeResponse(ShakeResponse&, const WinningInfo& info) override { infos.push_back(info); }
    void requestFailed() override { ++failed; }
    void requestTimeout() override { ++timedOut; }
    int count() const { return int(infos.size()) + failed + timedOut; }
};

// Keeps the presses in order, so a test can tell no press, one press and a repeated one apart.
struct PageButtons : ActivityResultViewDelegate {
    std::vector<int> pressed;
    void activityResultView(ActivityResultView&, int index) override { pressed.push_back(index); }
};

// Each test runs against its own local service, with the client's address pointed at it.
class Prize : public CareTest {
protected:
    void SetUp() override {
        CareTest::SetUp();
        // The service must be running before its address is handed to the client.
        ASSERT_TRUE(service.start());
        ServiceHosts::setBaseURL(ServiceHosts::Service::PrizeDraw, service.baseURL());
    }
    void TearDown() override {
        // The address is static and outlives the fixture; left set, it would lead later tests to a
        // service that is gone.
        ServiceHosts::setBaseURL(ServiceHosts::Service::PrizeDraw, "");
        CareTest::TearDown();
    }
    // Asks the service through the client and waits for its one answer.
    Answers ask() {
        // Declared before the client, which holds a pointer to it, so it is destroyed after the
        // client.
        Answers a;
        ShakeResponse client;
        client.setDelegate(&a);
        client.startRequest();
        // After 10 s without an answer the result comes back empty, which is why callers assert
        // the number of infos before reading one.
        fnd::RunLoop::main().runUntil([&] { return a.count() > 0; }, 10);
        return a;
    }
    // The prize page over the screen, showing an answer.
    std::shared_ptr<ActivityResultView> page(const WinningInfo& info) {
        auto p = std::make_shared<ActivityResultView>(ui::Rect(0, 0, 320, 480));
        // Set before the answer is shown, so that no press is missed while the page loads.
        p->setDelegate(&buttons);
        window->addSubview(p);
        p->setWinInfo(info);
        settle(*p);
        return p;
    }
    static void settle(ActivityResultView& p) {
        // Waits for the page to load and then lets the main loop finish what the loading queued.
        // Delayed steps of the page need a driver.wait() of their own.
        fnd::RunLoop::main().runUntil([&] { return !p.webView().isLoading(); }, 10);
        fnd::RunLoop::main().runUntilIdle();
    }
    // A missing `url` and an empty one are different cases: without one no page is shown, while an
    // empty one counts as a bad address and gives the built page.
    static WinningInfo answer(int code, const std::string& content, std::optional<std::string> url = std::nullopt) {
        WinningInfo w;
        w.retCode = code;
        w.title = "摇一摇幸运抽奖";
        w.status = "恭喜您中奖了！";
        w.content = content;
        w.url = std::move(url);
        return w;
    }

    svc::PrizeDrawService service{kPrefix, kSuffix, "http://www.halvern.example"};
    PageButtons buttons;
};

}  // namespace

TEST(PrizeDrawRequest, TheQueryOfADeviceAndItsToken) {
    const std::string q = ShakeResponse::queryText("abc", "3.2", "iPhone4,1_6.0", kPrefix, kSuffix);
    const std::string head = "Pdt=veltotrelvane&Id=abc&UiVer=102478&MyVer=3.2&MachineId=iPhone4,1_6.0&Token=";
    // The order of the fields is part of the format: decode() below refuses the same fields with
    // the first two swapped.
    ASSERT_EQ(q.rfind(head, 0), 0u) << q;
    // The inner digest of these five values is c4b5549892e5b654ffb65350a48598af; the token wraps it.
    EXPECT_EQ(q.substr(head.size()), crypto::md5Hex(std::string(kPrefix) + "c4b5549892e5b654ffb65350a48598af" + kSuffix));
    const auto ask = svc::PrizeDrawService::decode(fnd::base64Encode(q));
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->machineId, "iPhone4,1_6.0");
    // The service works the token out again from the decoded fields, so both sides' formulas are
    // held against each other as well as against the fixed digest above.
    EXPECT_EQ(ask->token, svc::PrizeDrawService::tokenOf(*ask, kPrefix, kSuffix));
    // Nothing at all, a single field, and all six fields in the wrong order.
    for (const char* bad : {"", "Pdt=x", "Id=abc&Pdt=veltotrelvane&UiVer=1&MyVer=1&MachineId=1&Token=1"})
        EXPECT_FALSE(svc::PrizeDrawService::decode(fnd::base64Encode(bad))) << bad;
}

TEST(PrizeDrawReply, AnyBodyReadsAsAnAnswer) {
    struct Case {
        const char* body;
        int code;
        std::optional<std::string> content;
    } cases[] = {
        {R"({"recode":100,"content":"a|b","status":"x|y|z"})", 100, "a<br/>b"},
        {R"({"recode":"1","content":7})", 1, std::nullopt},
        {R"({"title":"t"})", 0, std::nullopt},
        {R"({"recode":1e300})", 2147483647, std::nullopt},
        {R"([1,2])", 0, std::nullopt},
        {"<html>", 0, std::nullopt},
        {"", 0, std::nullopt},
    };
    // A code may be a number or a number in quotes, and 1e300 is held at the largest int instead
    // of overflowing. Content that is no string is dropped. A body without a code, or one that is
    // no JSON object, reads as code 0. Every bar becomes a line break, not just the first.
    for (const Case& c : cases) {
        const WinningInfo w = WinningInfo::fromReply(c.body, fnd::Date{42});
        EXPECT_EQ(w.retCode, c.code) << c.body;
        EXPECT_EQ(w.content, c.content) << c.body;
        // The date is the caller's and is set even when the body cannot be read.
        EXPECT_EQ(w.date.secondsSinceReference, 42);
    }
    EXPECT_EQ(WinningInfo::fromReply(R"({"status":"x|y|z"})", {}).status, "x<br/>y<br/>z");
}

TEST_F(Prize, TheServiceAnswersTheDevicesAskAndRefusesAnyOther) {
    service.setAnswer(svc::PrizeDrawService::Answer::Win, "ABC123");
    Answers a = ask();
    ASSERT_EQ(a.infos.size(), 1u);
    const WinningInfo& w = a.infos[0];
    EXPECT_EQ(w.retCode, WinningInfo::kWon);
    EXPECT_EQ(w.content, "您的兑奖码：<c>ABC123</c><br/>凭兑奖码领取奖品");
    ASSERT_TRUE(w.url);
    EXPECT_EQ(w.url->rfind(service.baseURL() + "/lottery/page?", 0), 0u);
    ASSERT_EQ(service.asks().size(), 1u);
    // The client sends the identifier in lower case, so the expected value is lowered too.
    std::string id = SysUtils::uniqueIdentifier();
    std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    EXPECT_EQ(service.asks()[0].id, id);

    service.setAnswer(svc::PrizeDrawService::Answer::None);
    a = ask();
    ASSERT_EQ(a.infos.size(), 1u);
    // No prize is still an answer: it arrives as an info with code 0, not as a failure.
    EXPECT_EQ(a.infos[0].retCode, 0);

    // A request the service refuses has no body: the draw failed.
    ShakeResponse client;
    Answers refused;
    client.setDelegate(&refused);
    // All six fields are present and in order, so only the token can be the reason for the
    // refusal.
    client.requestShakeResult(fnd::base64Encode("Pdt=veltotrelvane&Id=abc&UiVer=102478&MyVer=1&MachineId=x&Token=0"));
    fnd::RunLoop::main().runUntil([&] { return refused.count() > 0; }, 10);
    EXPECT_EQ(refused.failed, 1);
    // Exactly one: the two asks made through the client were accepted.
    EXPECT_EQ(service.refusedCount(), 1u);
}

TEST_F(Prize, ASilentServiceTimesOutAfterTenSeconds) {
    service.setAnswer(svc::PrizeDrawService::Answer::Silent);
    Answers a;
    ShakeResponse client;
    client.setDelegate(&a);
    client.startRequest();
    EXPECT_TRUE(client.isConneting());
    // The two waits bracket the limit: nothing at 9.9 s, the timeout by 10.1 s.
    driver.wait(9.9);
    EXPECT_EQ(a.count(), 0);
    driver.wait(0.2);
    EXPECT_EQ(a.timedOut, 1);
    EXPECT_FALSE(client.isConneting());
}

TEST(PrizeDrawAddress, TheTestServerWhenAskedFor) {
    for (bool test : {false, true}) {
        // The setting is read at each call, so a change takes effect without a restart.
        Configuration::setObject(test, "KeyUseTestServer");
        EXPECT_EQ(ShakeResponse::baseAddress(),
                  test ? "http://lottery-test.halvern.example/lottery/" : "http://lottery.halvern.example/lottery/");
    }
}

TEST(PrizeCode, OnlyTheContentsCodeIsMasked) {
    // The code is what stands between the markers, and it is then masked wherever it occurs in the
    // text. In the second case the code is "a", a letter the inserted span tag also holds, so text
    // already replaced must not be searched again. An empty code, missing markers or markers in
    // the wrong order leave the content as it was.
    struct Case {
        const char* content;
        const char* masked;
    } cases[] = {
        {"您的兑奖码：<c>ABC123</c>，再说一次 ABC123", "您的兑奖码：<c><span>****</span></c>，再说一次 <span>****</span>"},
        // A code that is also a letter of the markup masks only text.
        {"<b>a</b> code <c>a</c>", "<b><span>****</span></b> code <c><span>****</span></c>"},
        {"nothing <c></c> to hide", "nothing <c></c> to hide"},
        {"no markers ABC123", "no markers ABC123"},
        {"</c>ABC<c>", "</c>ABC<c>"},
    };
    for (const Case& c : cases) EXPECT_EQ(ActivityResultView::maskedContent(c.content), c.masked) << c.content;
}

TEST_F(Prize, AWinsPageWaitsForItsFormAndSharesWithTheCodeMasked) {
    service.setAnswer(svc::PrizeDrawService::Answer::Win, "ABC123");
    Answers a = ask();
    ASSERT_EQ(a.infos.size(), 1u);
    auto p = page(a.infos[0]);
    // The winner's own page shows the code in full; masking comes only with sharing.
    EXPECT_NE(p->webView().pageText().find("ABC123"), std::string::npos);
    EXPECT_FALSE(p->bErrUrl());
    EXPECT_TRUE(p->shareButton().isHidden());
    // Without the button row the page has 241 points; once the buttons show, 48 of them go to the
    // row and 193 are left.
    EXPECT_EQ(p->webView().frame().height(), 241);
    EXPECT_TRUE(p->recordsButton().isHidden());

    // Sent: the page's own success address brings the built page back with close and share.
    ASSERT_TRUE(p->webView().submitForm());
    // The switch to the built page is delayed: nothing has changed at 0.1 s, and it is done by
    // 0.25 s.
    driver.wait(0.1);
    EXPECT_TRUE(p->shareButton().isHidden());
    driver.wait(0.15);
    settle(*p);
    EXPECT_FALSE(p->shareButton().isHidden());
    EXPECT_EQ(p->webView().frame().height(), 193);
    EXPECT_NE(p->webView().html().find("zhongjiang_gift.png"), std::string::npos);

    // Sharing first reloads the page with the code masked and tells the delegate only a moment
    // after the load. Told earlier, the delegate could share a page that still shows the code.
    p->btnShareWeibo();
    settle(*p);
    EXPECT_TRUE(buttons.pressed.empty());
    driver.wait(0.06);
    EXPECT_EQ(buttons.pressed, std::vector<int>{ActivityResultView::kShare});
    EXPECT_NE(p->webView().html().find("<span>****</span>"), std::string::npos);
    // The plain code must be gone from the whole markup, not only from the place between the
    // markers.
    EXPECT_EQ(p->webView().html().find("ABC123"), std::string::npos);
    render();
}

TEST_F(Prize, AnAddressThatIsNoWebPageGivesTheBuiltPage) {
    // A local file, an empty text and another scheme: each is replaced by the built page and never
    // loaded.
    for (const char* url : {"file:///etc/passwd", "", "ftp://127.0.0.1/x"}) {
        auto p = page(answer(WinningInfo::kWon, "码<c>XYZ</c>", std::string(url)));
        EXPECT_TRUE(p->bErrUrl()) << url;
        // The local file's text must not appear in the page.
        EXPECT_EQ(p->webView().html().find("root:"), std::string::npos);
        EXPECT_NE(p->webView().html().find("zhongjiang_gift.png"), std::string::npos);
        EXPECT_FALSE(p->shareButton().isHidden()) << url;
        // Taken off the window so that the next page does not lie over this one.
        p->removeFromSuperview();
    }
    // No address at all: no page.
    auto none = page(answer(WinningInfo::kNotWon, "明天再来"));
    EXPECT_TRUE(none->webView().html().empty());
}

TEST_F(Prize, AnErrorAddressClosesThePageAtTheNextStep) {
    auto p = page(answer(WinningInfo::kNotWon, "x", std::string("file:///nowhere")));
    // The error address is only remembered here; the delegate hears nothing yet.
    p->webView().clickLink(service.baseURL() + "/lottery/error");
    settle(*p);
    EXPECT_TRUE(buttons.pressed.empty());
    // The next step closes the page even though this address is a good one. No settle is needed,
    // as the press is reported during the click itself.
    p->webView().clickLink(service.baseURL() + "/lottery/page?r=lose");
    EXPECT_EQ(buttons.pressed, std::vector<int>{ActivityResultView::kClose});
}

TEST_F(Prize, RecordsKeepTheCodeAndTheDetailShowsItPlain) {
    WinningInfo w = answer(WinningInfo::kWon, "兑奖码：<c>ABC123</c><br/>凭码领奖");
    w.date = fnd::Clock::now();
    WinningRecords::addWinningInfo(w);
    auto stored = WinningRecords::getAllWinningRecords();
    ASSERT_EQ(stored.size(), 1u);
    // The record keeps the markers around the code; they are taken out only for display.
    EXPECT_EQ(stored[0].content, w.content);
    // An address that was never set must come back as none, not as an empty text.
    EXPECT_EQ(stored[0].url, std::nullopt);

    auto history = push(std::make_shared<WinningHistoryViewController>());
    ASSERT_EQ(history->records().size(), 1u);
    history->didSelectRowAtIndexPath(history->tableView(), ui::IndexPath::indexPathForRow(0, 0));
    // Gives the push of the detail screen time to finish, so that it is the top one below.
    driver.wait(0.5);
    auto* detail = dynamic_cast<WinningDetailViewController*>(nav->topViewController());
    ASSERT_TRUE(detail);
    // The screen's copy has lost the markers but keeps the line break tag, which becomes a real
    // new line only in the label.
    EXPECT_EQ(detail->winningInfo().content, "兑奖码：ABC123<br/>凭码领奖");
    EXPECT_EQ(detail->detailLabel().text(), "兑奖码：ABC123\n凭码领奖");
    render();
}

TEST_F(Prize, AnEarlierRecordsFileMovesInAndADamagedOneIsKeptAside) {
    const std::string older = fnd::Sandbox::documents() + "/WinningRecords.plist";
    fnd::FileManager::createDirectory(fnd::Sandbox::documents(), true);
    ASSERT_TRUE(fnd::plist::writeXmlFile(older, fnd::Value(fnd::Array{fnd::Value(answer(100, "old").dictionary())})));
    // Asking for the number is enough to bring the earlier file in, after which it is gone from
    // its old place and cannot be taken in twice.
    EXPECT_EQ(WinningRecords::numberOfWinningRecords(), 1);
    EXPECT_FALSE(fnd::FileManager::fileExists(older));

    // A fresh root, so that the record moved in above is not counted again.
    fnd::Sandbox::setRoot(fnd::Sandbox::makeTemporaryRoot("halvern-records"));
    // The stream below creates no folders; without this one nothing would be written and the test
    // would see a missing file instead of a damaged one.
    fnd::FileManager::createDirectory(devicecare::bounceBallFolder(), true);
    std::ofstream(WinningRecords::filePath()) << "<plist><array><dict>";
    EXPECT_EQ(WinningRecords::numberOfWinningRecords(), 0);
    // The damaged text is kept byte for byte under another name, so a record added later cannot
    // overwrite it.
    EXPECT_EQ(fnd::FileManager::readText(WinningRecords::filePath() + ".unreadable").value_or(""), "<plist><array><dict>");
}

TEST_F(Prize, APeerReadsTheRecordsAndTheDaysPlayed) {
    WinningInfo w = answer(WinningInfo::kWon, "<c>ABC123</c>");
    w.date = fnd::Clock::now();
    WinningRecords::addWinningInfo(w);
    // An outside tool reads the file, so a mistake shared by the program's own writer and reader
    // would still show.
    const std::string records = shell::output("plistutil -i '" + WinningRecords::filePath() + "' -f xml -o -");
    // Empty output is taken to mean that the tool is missing. The check of the backup flag at the
    // end is then skipped too.
    if (records.empty()) GTEST_SKIP() << "no plistutil";
    EXPECT_NE(records.find("<key>recode</key>\n\t\t<integer>100</integer>"), std::string::npos) << records;
    EXPECT_NE(records.find("<date>2024-05-06T04:00:00Z</date>"), std::string::npos) << records;
    // The markers are stored as escaped text, since raw tags would become part of the XML.
    EXPECT_NE(records.find("&lt;c&gt;ABC123&lt;/c&gt;"), std::string::npos) << records;
    EXPECT_TRUE(fnd::FileManager::isExcludedFromBackup(WinningRecords::filePath()));
}
