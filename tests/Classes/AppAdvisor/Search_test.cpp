// The search: the keyword sent, the log, pages of results and the error panel.
#include <functional>
#include <optional>

#include "AdvisorTest.h"
#include "AppAdvisor/SearchViewController.h"
#include "Device/AudioPlayer.h"
#include "Foundation/KeyedArchiver.h"
#include "Net/JSON.h"
#include "UI/Control.h"
#include "UI/Label.h"

namespace {

// Builds the JSON text of a reply with n apps. Numbering restarts at 6000 on each call, so two
// pages made this way share ids: a reply of 20 rows and one of 7 both hold 6000 to 6006.
std::string searchReply(int n) {
    fnd::Array rows;
    for (int i = 0; i < n; ++i) {
        fnd::Value row;
        row.set("app_id", 6000 + i);
        row.set("name", "Found " + std::to_string(i));
        row.set("icon", "list_icon_50.png");
        rows.push_back(row);
    }
    fnd::Value inner;
    inner.set("search_app_list", fnd::Value(std::move(rows)));
    fnd::Value v;
    v.set("get_search_app_list_response", inner);
    return net::JSON::stringify(v);
}

// Every test gets its own screen, pushed after the base fixture is set up. Tests that need exact
// replies switch to the programmed feed first and queue a reply before each search.
class Search : public AdvisorTest {
protected:
    void SetUp() override {
        AdvisorTest::SetUp();
        search = push(std::make_shared<SearchViewController>());
    }
    // Types the text into the bar and presses search.
    void find(const std::string& text) {
        search->searchBar().setText(text);
        // The bar's handler is called directly, and the settling that follows lets the answer
        // arrive, so callers can check the outcome at once. A test that needs a search still in
        // flight cannot use this helper.
        search->searchBarSearchButtonClicked(search->searchBar());
        settle();
    }
    // This pointer keeps the screen alive even after it has left the navigation stack.
    std::shared_ptr<SearchViewController> search;
};

}  // namespace

// Follows one keyword to two places: the log gets it trimmed and cut to 100 units, and the query
// gets that same text percent-encoded. Escaping comes after the cut, so "a&b=c d" is logged as
// typed but sent as "a%26b%3Dc%20d".
TEST_F(Search, TheKeywordIsTrimmedCutEscapedAndLogged) {
    useProgrammedFeed();
    struct Case {
        // The sent text ends with the "&" of the next parameter, so a keyword that was cut too
        // late would not match: 101 letters would put another "x" where the "&" is expected.
        std::string typed, logged, sent;
    } cases[] = {
        {"  maps  ", "maps", "keywords=maps&"},
        {"a&b=c d", "a&b=c d", "keywords=a%26b%3Dc%20d&"},
        {std::string(150, 'x'), std::string(100, 'x'), "keywords=" + std::string(100, 'x') + "&"},
        // The 100th unit would be the first half of "😀": the cut stops before the character.
        {std::string(99, 'y') + "😀z", std::string(99, 'y'), "keywords=" + std::string(99, 'y') + "&"},
    };
    for (const auto& c : cases) {
        // The reply has to be queued before the search, because find() already waits for the
        // answer.
        programmed.enqueueReply(svc::Reply::text(searchReply(1)));
        find(c.typed);
        EXPECT_EQ(search->keyWordLog().front(), c.logged);
        EXPECT_NE(lastQuery().find("action=search&" + c.sent + "page=1&count=20&device=iphone"), std::string::npos) << lastQuery();
    }
    // Reads the saved log, not the screen's list; four different keywords must have left four
    // entries.
    auto stored = SearchViewController::loadSearchLogData();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 4u);
}

// Blank input takes different ways, and none of them may send a request: spaces only vibrate,
// while tabs trim to nothing and lead back to the log.
TEST_F(Search, SpacesVibrateAndTabsTrimToTheLog) {
    dev::SystemSound::clearLog();
    // Taken before the first search, so that the last check covers all three attempts.
    const std::size_t asked = feed.feedRequestCount();
    find("   ");
    EXPECT_EQ(dev::SystemSound::played(), (std::vector<std::uint32_t>{dev::kSystemSoundID_Vibrate}));
    find("\t\t");
    EXPECT_EQ(search->viewState(), unsigned(SearchViewController::Log));
    // With no connection the same two tabs end at the error panel, so the missing connection
    // outweighs the empty keyword.
    net::Reachability::setTestStatus(net::Reachability::NotReachable);
    find("\t\t");
    EXPECT_EQ(search->viewState(), unsigned(SearchViewController::Error));
    EXPECT_EQ(feed.feedRequestCount(), asked);
}

TEST_F(Search, TheLogKeepsTheLastEightNewestFirst) {
    // Nine keywords go into a log of eight, so k1, the oldest, drops out.
    for (int k = 1; k <= 9; ++k) search->appendSearchLogAndSave("k" + std::to_string(k));
    EXPECT_EQ(search->keyWordLog(), (std::vector<std::string>{"k9", "k8", "k7", "k6", "k5", "k4", "k3", "k2"}));
    // A keyword that is already logged moves to the front and is not added twice: k5 leaves its
    // fifth place, the others keep their order, and the count stays at eight.
    search->appendSearchLogAndSave("k5");
    EXPECT_EQ(search->keyWordLog(), (std::vector<std::string>{"k5", "k9", "k8", "k7", "k6", "k4", "k3", "k2"}));
    // Clearing it, after the question.
    search->searchLoglistView().reloadData();
    // Eight keywords and the clearing row make nine.
    EXPECT_EQ(search->numberOfRowsInSection(search->searchLoglistView(), 0), 9);
    // Rows count from zero, so keywords fill 0 to 7 and row 8 is the clearing one.
    search->didSelectRowAtIndexPath(search->searchLoglistView(), ui::IndexPath{0, 8});
    ASSERT_TRUE(popups::alert("确定要清除所有搜索记录吗？"));
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    EXPECT_TRUE(search->keyWordLog().empty());
    EXPECT_EQ(search->numberOfRowsInSection(search->searchLoglistView(), 0), 0) << "no rows, not even the clearing one";
    // Clearing leaves a readable log with no entries, so the load still yields a value here.
    EXPECT_TRUE(SearchViewController::loadSearchLogData()->empty());
}

// A log file that cannot be read now is left as it is whatever is searched meanwhile, and the next
// screen that reads it finds its keywords; a damaged one is kept aside and a new log begins.
TEST_F(Search, ALogThatDoesNotReadIsNeverWrittenOver) {
    const std::string file = SearchViewController::getSearchLogFilePath();
    const std::string aside = SearchViewController::getConfigDirectory() + "/SearchLog1.db";
    const struct {
        const char* what;
        // Has three states: false fails the first read only, true fails every read, and no value
        // means that the bytes themselves are spoiled.
        std::optional<bool> everyReadFailing;  // none: the file is damaged
        std::function<std::string(const std::string& log)> damage;
    } rows[] = {
        {"its first read failing", false, nullptr},
        {"every read failing", true, nullptr},
        {"cut short", std::nullopt, [](const std::string& log) { return log.substr(0, log.size() / 2); }},
        {"other bytes", std::nullopt, [](const std::string&) { return std::string("\x01\x02 no archive \xFF", 15); }},
        {"an archive of something else",
         std::nullopt,
         [](const std::string&) {
             // The archive is well formed and made with the log's own key, but it holds a number
             // where the keywords should be, so only its content is wrong.
             fnd::KeyedArchiver a;
             a.encodeInt32(3, SearchViewController::kKey);
             const fnd::Data bytes = a.finishEncoding();
             return std::string(bytes.begin(), bytes.end());
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The aside copy of an earlier row must go, or the next damaged log could not take the
        // same name.
        fnd::FileManager::removeItem(aside);
        fnd::FileManager::createDirectory(SearchViewController::getConfigDirectory());
        ASSERT_TRUE(TBInterface::WriteDataToFile(fnd::Value(fnd::Array{"maps", "地图"}), file, SearchViewController::kKey));
        if (row.damage) {
            ASSERT_TRUE(fnd::FileManager::writeFile(file, row.damage(fnd::FileManager::readText(file).value_or(""))));
        }
        // Taken after the damage, so the later comparisons are with the bytes the screen really
        // met.
        const auto before = fnd::FileManager::readText(file);
        // This asks whether a value is present, not whether it is true: the "first read" row holds
        // false and must set a fault as well.
        if (row.everyReadFailing) {
            ASSERT_TRUE(fnd::setReadFault(file, *row.everyReadFailing));
        }
        auto screen = push(std::make_shared<SearchViewController>());
        EXPECT_TRUE(screen->keyWordLog().empty());
        // Appending is the risky moment. In the first row later reads would work again, yet the
        // keywords not read at the start must not be replaced by this single one.
        screen->appendSearchLogAndSave("新闻");
        // The fault has to be lifted first, since the checks below read the same file.
        fnd::clearReadFault();
        if (row.everyReadFailing) {
            EXPECT_EQ(fnd::FileManager::readText(file), before);
            EXPECT_EQ(push(std::make_shared<SearchViewController>())->keyWordLog(), (std::vector<std::string>{"maps", "地图"}));
        } else {
            EXPECT_EQ(fnd::FileManager::readText(aside), before);
            EXPECT_EQ(push(std::make_shared<SearchViewController>())->keyWordLog(), std::vector<std::string>{"新闻"});
        }
    }
}

// A page is 20 rows. A full page means that more may follow and shows the footer; a shorter one is
// the last and hides it.
TEST_F(Search, ResultsComeInPagesWithTheFooterOnFullOnes) {
    useProgrammedFeed();
    programmed.enqueueReply(svc::Reply::text(searchReply(20)));
    find("maps");
    EXPECT_EQ(search->viewState(), unsigned(SearchViewController::Results));
    EXPECT_TRUE(search->appListTableView().tableFooterView());
    programmed.enqueueReply(svc::Reply::text(searchReply(7)));
    search->loadMoreData();
    settle();
    EXPECT_NE(lastQuery().find("&page=2&"), std::string::npos);
    // The second page is added to the first: 20 + 7 = 27.
    EXPECT_EQ(search->listData().size(), 27u);
    EXPECT_FALSE(search->appListTableView().tableFooterView());

    // One row short of a full page is the boundary case, and the footer must already be gone.
    programmed.enqueueReply(svc::Reply::text(searchReply(19)));
    find("maps");
    EXPECT_FALSE(search->appListTableView().tableFooterView());
    // A reply marked empty shows one "NoData" row.
    programmed.enqueueReply(svc::Reply::text(R"({"get_search_app_list_response":{"error_no":"-1"}})"));
    find("nothing");
    EXPECT_EQ(search->numberOfRowsInSection(search->appListTableView(), 0), 1);
    EXPECT_TRUE(driver.expect("暂无数据"));
}

TEST_F(Search, AFailedSearchShowsThePanelWhoseTouchSearchesAgain) {
    // Only the next request fails, so the search started from the panel gets the feed's ordinary
    // answer.
    feed.failNext({svc::Failure::Kind::NoReply, 0});
    find("maps");
    EXPECT_EQ(search->viewState(), unsigned(SearchViewController::Error));
    // Nothing is typed again: touching the panel's text repeats the search with the keyword
    // already there.
    ASSERT_TRUE(driver.tap("网络连接失败"));
    settle();
    EXPECT_EQ(search->viewState(), unsigned(SearchViewController::Results));
    EXPECT_EQ(search->listData().size(), 3u);
    // The field's clear button brings the log back.
    search->searchBar().textField().clear();
    EXPECT_EQ(search->viewState(), unsigned(SearchViewController::Log));
}

// The status bar's network spinner runs while a search is under way and stops whatever the answer,
// and also when the screen goes with a search still under way.
TEST_F(Search, TheNetworkSpinnerStopsWhateverTheAnswer) {
    useProgrammedFeed();
    auto& app = ui::Application::sharedApplication();
    struct Case {
        const char* name;
        std::optional<svc::Reply> reply;  // none: no answer
        unsigned state;
    } cases[] = {
        {"results", svc::Reply::text(searchReply(3)), SearchViewController::Results},
        {"an empty list", svc::Reply::text(R"({"get_search_app_list_response":{"error_no":"-1"}})"), SearchViewController::Results},
        {"a reply that does not read (the list readers take it as the empty list)", svc::Reply::text("<html>"), SearchViewController::Results},
        {"an error status", svc::Reply::text("", 500), SearchViewController::Error},
    };
    for (const Case& c : cases) {
        programmed.enqueueReply(*c.reply);
        find("maps");
        EXPECT_EQ(search->viewState(), c.state) << c.name;
        EXPECT_FALSE(app.isNetworkActivityIndicatorVisible()) << c.name;
    }
    // Leaving the screen while a search waits for its answer.
    programmed.enqueueReply(svc::Reply::text(searchReply(3)));
    search->searchBar().setText("maps");
    // The request is started directly because find() would settle and let the answer in.
    search->request();
    EXPECT_TRUE(app.isNetworkActivityIndicatorVisible());
    nav->popViewControllerAnimated(false);
    // Popping alone is not enough, since the fixture still holds the screen. Only after this reset
    // can it go away, with its search unanswered.
    search.reset();
    settle();
    EXPECT_FALSE(app.isNetworkActivityIndicatorVisible());
}
