// The feed's records, reply readers, request forms, cache files, price texts and download ping.
#include <gtest/gtest.h>

#include <cstdio>
#include <chrono>
#include <cstdlib>

#include "AppAdvisor/Dotting.h"
#include "AppAdvisor/FeedRequests.h"
#include "AppAdvisor/RecommendDefaultData.h"
#include "AppAdvisor/TBInterface.h"
#include "AppShell/Configuration.h"
#include "AppShell/ServiceHosts.h"
#include "AppShell/SysUtils.h"
#include "Foundation/Bundle.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/FileManager.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"
#include "Foundation/Text.h"
#include "Statistics/StatisticsService.h"
#include "support/Shell.h"

namespace {

// What a list reader made of a reply: "failed", "marker" or the number of records.
template <class T>
std::string outcome(const ListReply<T>& r) {
    // The marker is itself a list, so it has to be recognised before the size is taken, or it
    // would pass for a number of records.
    if (!r) return "failed";
    if (TBInterface::isEmptyMarker(*r)) return "marker";
    return std::to_string(r->size());
}

}  // namespace

// The three outcomes depend on where the error stands and how it is written. The text "-1" at the
// top level is a failure, the number -1 there is ignored, and the text inside the response gives
// the marker. An empty array is a real list of 0, while a missing or wrongly typed one gives the
// marker. Entries that are not objects are skipped, so four entries with two objects count 2.
TEST(FeedReplies, ListReadersTellFailureEmptinessAndRecordsApart) {
    struct Case {
        const char* body;
        const char* expected;
    } cases[] = {
        {R"({"error_no":"-1","get_app_list_response":{"app_list":[{"app_id":1}]}})", "failed"},
        {R"({"error_no":-1,"get_app_list_response":{"app_list":[{"app_id":1}]}})", "1"},
        {R"({"get_app_list_response":{"error_no":"-1","app_list":[{"app_id":1}]}})", "marker"},
        {R"({"get_app_list_response":{"app_list":[]}})", "0"},
        {R"({"get_app_list_response":{}})", "marker"},
        {R"({"get_app_list_response":{"app_list":{"app_id":1}}})", "marker"},
        {R"({"other":{}})", "marker"},
        {"not json", "marker"},
        {"[1,2]", "marker"},
        {R"({"get_app_list_response":{"app_list":[{"app_id":1},"text",null,{"app_id":2}]}})", "2"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(TBInterface::AnalysisJsonForGetAppList(c.body)), c.expected) << c.body;
    // An object without fields still makes a record, so the count is 1.
    EXPECT_EQ(outcome(TBInterface::AnalysisJsonForGetSearchAppList(R"({"get_search_app_list_response":{"search_app_list":[{}]}})")), "1");
    EXPECT_EQ(outcome(TBInterface::AnalysisJsonForGetCategoryList(R"({"get_cat_list_response":{"error_no":"-1"}})")), "marker");
    auto hot = TBInterface::AnalysisJsonForGetHotWordsList(R"({"get_hot_word_list_response":{"hot_word_list":["maps",3]}})");
    ASSERT_TRUE(hot);
    // Hot words stay plain values and are not turned into records, so the number 3 is kept beside
    // the text.
    EXPECT_EQ(*hot, (fnd::Array{"maps", 3}));
}

TEST(FeedReplies, FieldsAreReadByTheirKind) {
    // Holds both cat_id and cate_id with different values, so the test shows which of them is
    // read: 102 and not 9.
    auto list = TBInterface::AnalysisJsonForGetAppInfoList(R"({"get_daily_recommend_list_response":{"daily_recommend_list":[
        {"app_id":"42","name":"地图","score":7,"cat_id":102,"cate_id":9,"feetype":"2","download":12345,"price":null,
         "recommend_date":"2013-05-31","recommend_img":"http://x/p.jpg","recommend_order":"3","recommend_comment":["x"]}]}})");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    const AppInfoList& r = *list->front();
    EXPECT_EQ(r.app_id, 42) << "a decimal text";
    EXPECT_EQ(r.cate_id, 102) << "list replies spell it cat_id";
    EXPECT_EQ(r.feetype, 2);
    EXPECT_EQ(r.download, "12345") << "a number in a text field";
    EXPECT_EQ(r.price, "");
    // The reply's names differ from the record's: recommend_date fills recommend_time, and
    // recommend_order fills recommend_num, here from the text "3".
    EXPECT_EQ(r.recommend_time, "2013-05-31");
    EXPECT_EQ(r.recommend_num, 3);
    EXPECT_EQ(r.recommend_comment, "") << "a list in a text field";
}

TEST(FeedReplies, DetailsReaderAndItsSplitter) {
    // Unlike the list readers, which answer unreadable text with the marker, this one reports a
    // failure. An app_info without fields is a failure as well.
    EXPECT_FALSE(TBInterface::AnalysisJsonForGetAppInfo("not json"));
    EXPECT_FALSE(TBInterface::AnalysisJsonForGetAppInfo(R"({"error_no":"-1","get_app_info_response":{"app_info":{"app_id":1}}})"));
    EXPECT_FALSE(TBInterface::AnalysisJsonForGetAppInfo(R"({"get_app_info_response":{"app_info":{}}})"));
    // The result has two levels. An empty optional is a failed read, and an optional holding a
    // null pointer is a reply without data, so a caller has to test both before using the record.
    auto none = TBInterface::AnalysisJsonForGetAppInfo(R"({"get_app_info_response":{"error_no":"-1"}})");
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none) << "the null object: no data";
    auto info = TBInterface::AnalysisJsonForGetAppInfo(
        R"({"get_app_info_response":{"app_info":{"app_id":5,"score":"7","permission":"1,2","image":"http://h/a b.jpg,http://h/c.jpg,"}}})");
    ASSERT_TRUE(info && *info);
    EXPECT_EQ((*info)->permission, (std::vector<std::string>{"1", "2"}));
    // The space in the first address becomes %20, and the comma at the end leaves an empty last
    // piece. Code that goes through the images must expect empty texts.
    EXPECT_EQ((*info)->image, (std::vector<std::string>{"http://h/a%20b.jpg", "http://h/c.jpg", ""}));
    // Empty pieces are kept, so positions in the result match those in the text, and a text
    // without a comma gives one piece.
    EXPECT_EQ(AppInfo::cutString("a,,b"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(AppInfo::cutString("one"), (std::vector<std::string>{"one"}));
    auto bare = TBInterface::AnalysisJsonForGetAppInfo(R"({"get_app_info_response":{"app_info":{"app_id":5,"image":3}}})");
    ASSERT_TRUE(bare && *bare);
    EXPECT_TRUE((*bare)->image.empty()) << "no text to split: no screenshots";
}

TEST(FeedRecords, CacheFilesKeepFieldsButNotTheFavouriteMark) {
    auto item = std::make_shared<AppInfoList>();
    item->setAppInfoList(fnd::Value(fnd::Dictionary{{"app_id", 7}, {"cat_id", 102}, {"name", "Maps"}, {"recommend_date", "2013-05-01"}}));
    // Both records are marked before writing, so the unmarked record read back shows that the file
    // leaves the mark out.
    item->isCollected = true;
    auto plain = std::make_shared<AppList>();
    plain->app_id = 8;
    plain->isCollected = true;
    // One list holds a daily record and a plain one, so the file has to keep the kind of each
    // record for the cast below to succeed.
    Records<AppList> list{item, plain};
    const std::string path = fnd::Sandbox::tmp() + "/list.plist";
    ASSERT_TRUE(TBInterface::WriteDataToFile(list, path, "0_new"));
    auto back = TBInterface::ReadListFromFile<AppList>(path, "0_new");
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2u);
    auto daily = std::dynamic_pointer_cast<AppInfoList>((*back)[0]);
    ASSERT_TRUE(daily) << "a daily record stays one";
    EXPECT_EQ(daily->cate_id, 102);
    EXPECT_EQ(daily->recommend_time, "2013-05-01");
    EXPECT_FALSE(daily->isCollected);
    // The key used for writing is needed for reading. A wrong key gives nothing, not an empty
    // list.
    EXPECT_FALSE(TBInterface::ReadListFromFile<AppList>(path, "other key"));
    EXPECT_FALSE(TBInterface::ReadListFromFile<CatList>(path, "0_new")) << "a list of another kind";

    // Copying keeps the mark for daily records only.
    EXPECT_TRUE(item->copy()->isCollected);
    // The mark is lost on a plain record's copy, so code that copies one has to set it again if it
    // needs it.
    EXPECT_FALSE(plain->copy()->isCollected);
    EXPECT_EQ(std::dynamic_pointer_cast<AppInfoList>(item->copy())->recommend_time, "2013-05-01");

    // A single record is no list, and a damaged file reads as nothing.
    AppInfo info;
    info.app_id = 3;
    // The empty second text must come back too, since the comparison below covers the whole
    // vector.
    info.image = {"a", ""};
    ASSERT_TRUE(TBInterface::WriteDataToFile(info, path, "detail3"));
    EXPECT_FALSE(TBInterface::ReadListFromFile<AppList>(path, "detail3"));
    auto detail = TBInterface::ReadDataFromFile<AppInfo>(path, "detail3");
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->image, info.image);
    // The text starts with the signature of a binary property list, so a check of the first bytes
    // alone would accept it. The reader has to notice that the rest does not parse.
    ASSERT_TRUE(fnd::FileManager::writeFile(path, std::string_view("bplist00garbage")));
    EXPECT_FALSE(TBInterface::ReadDataFromFile<AppInfo>(path, "detail3"));
}

// plistutil, the peer, converts each kind of file the advisor keeps.
TEST(FeedRecords, PlistutilConvertsEveryCacheFavouriteAndLogFile) {
    // The tool is an outside program, so a machine without it skips the test instead of failing.
    if (std::system("which plistutil >/dev/null 2>&1") != 0) GTEST_SKIP() << "no plistutil";
    auto app = std::make_shared<AppList>();
    app->name = "收藏";
    auto daily = std::make_shared<AppInfoList>();
    daily->recommend_comment = "每日";
    auto cat = std::make_shared<CatList>();
    cat->appnum = "12";
    AppInfo info;
    info.desc = "详情";
    const std::string dir = fnd::Sandbox::tmp();
    // The four cache files use their name without the extension as the key. The favourites and the
    // search log have keys of their own, unrelated to the file name.
    ASSERT_TRUE(TBInterface::WriteDataToFile(Records<AppList>{app}, dir + "/10_Velto.plist", "10_Velto"));
    ASSERT_TRUE(TBInterface::WriteDataToFile(Records<CatList>{cat}, dir + "/3_Velto.plist", "3_Velto"));
    ASSERT_TRUE(TBInterface::WriteDataToFile(Records<AppInfoList>{daily}, dir + "/recommend_delay.plist", "recommend_delay"));
    ASSERT_TRUE(TBInterface::WriteDataToFile(info, dir + "/detail5.plist", "detail5"));
    ASSERT_TRUE(TBInterface::WriteDataToFile(Records<AppList>{app}, dir + "/TabMyFavorites.db", "myfavorites"));
    ASSERT_TRUE(TBInterface::WriteDataToFile(fnd::Value(fnd::Array{"maps", "地图"}), dir + "/SearchLog.db", "searchlog"));
    // Each file is paired with a text that must appear in its XML. Most are Chinese, which also
    // shows that text outside ASCII survives; for the favourites the archive's key is looked for.
    const std::pair<const char*, const char*> files[] = {{"10_Velto.plist", "收藏"}, {"3_Velto.plist", "<string>12</string>"},
                                                         {"recommend_delay.plist", "每日"}, {"detail5.plist", "详情"},
                                                         {"TabMyFavorites.db", "myfavorites"}, {"SearchLog.db", "地图"}};
    for (const auto& [file, expected] : files) {
        // Error output is joined to the result, so a failed conversion shows the tool's own
        // message in the test's output.
        const std::string xml = shell::output("plistutil -i '" + dir + "/" + file + "' -f xml 2>&1");
        // A keyed archive names its archiver, so this tells one from an ordinary property list.
        EXPECT_NE(xml.find("NSKeyedArchiver"), std::string::npos) << file << ": " << xml;
        EXPECT_NE(xml.find(expected), std::string::npos) << file << ": " << xml;
    }
}

// The prefix is matched in either case. Only CNY amounts gain decimals, and only without a point:
// 12 becomes 12.00, while 12.5 stays and EUR3 becomes €3. A prefix without an amount gives the
// bare sign. Whatever is not recognised gets a dollar sign in front, even JPY100 or an empty text,
// but a price that already starts with one is not given a second.
TEST(FeedPrices, CurrencyPrefixesBecomeSigns) {
    const std::pair<const char*, const char*> cases[] = {
        {"CNY6", "￥6.00"}, {"cny0.99", "￥0.99"}, {"CNY12.5", "￥12.5"}, {"CNY12", "￥12.00"}, {"EUR3", "€3"}, {"GBP", "£"},
        {"USD1.99", "$1.99"}, {"$0.99", "$0.99"}, {"0.99", "$0.99"}, {"AB", "$AB"}, {"", "$"}, {"JPY100", "$JPY100"},
    };
    for (const auto& [price, shown] : cases) EXPECT_EQ(TBInterface::GetPrice(price), shown) << price;
}

TEST(FeedRequestForms, ActionsAndTheirParametersInOrder) {
    ServiceHosts::setBaseURL(ServiceHosts::Service::AppFeed, "http://feed.test");
    // Whole addresses are compared, so the order of the parameters is fixed along with their
    // values.
    const std::string base = "http://feed.test/intf/ios/?action=";
    // The mode selects more than its own field: Velto uses getRecommendApps, while hot uses
    // getAppList and adds feetype=4.
    EXPECT_EQ(advisor::appListURL(10, 2, advisor::ModeVelto), base + "getRecommendApps&cate_id=10&page=2&count=20&mode=Velto&device=iphone");
    EXPECT_EQ(advisor::appListURL(0, 1, advisor::ModeHot), base + "getAppList&cate_id=0&page=1&count=20&mode=hot&feetype=4&device=iphone");
    EXPECT_EQ(advisor::categoryListURL(3), base + "getCategoryList&cate_id=3&device=iphone");
    EXPECT_EQ(advisor::dailyRecommendURL(3), base + "getDailyRecommend&page=3&count=20&device=iphone");
    EXPECT_EQ(advisor::appInfoURL(42), base + "getAppInfo&app_id=42&device=iphone");
    // Letters, digits and - _ . ~ stay as they are. Other characters are escaped byte by byte in
    // UTF-8, so the two characters of 地图 become six escapes, and a space becomes %20, not a plus
    // sign.
    const std::pair<const char*, const char*> keywords[] = {
        {"a&b=c d", "a%26b%3Dc%20d"}, {"a&b", "a%26b"}, {"地图", "%E5%9C%B0%E5%9B%BE"}, {"x;/?:@+$,!'()*", "x%3B%2F%3F%3A%40%2B%24%2C%21%27%28%29%2A"},
        {"100%", "100%25"}, {"c#", "c%23"}, {"[a]", "%5Ba%5D"}, {"a-b_c.d~e", "a-b_c.d~e"}, {"\"<>\\^`{|}", "%22%3C%3E%5C%5E%60%7B%7C%7D"},
    };
    for (const auto& [k, escaped] : keywords) EXPECT_EQ(advisor::escapeKeyword(k), escaped) << k;
    EXPECT_EQ(advisor::searchURL("maps", 1), base + "search&keywords=maps&page=1&count=20&device=iphone");
    // "#" escaped keeps the page, count and device fields in the query the service reads.
    EXPECT_EQ(advisor::searchURL(advisor::escapeKeyword("c#"), 2), base + "search&keywords=c%23&page=2&count=20&device=iphone");
    // The address set at the start is held for the whole process, so it is replaced before other
    // tests run.
    ServiceHosts::setBaseURL(ServiceHosts::Service::AppFeed, "");
}

TEST(DownloadPing, NamesTheApplicationAndGoesToTheChosenServer) {
    // The percent sign before the number is part of the ping's text and not the start of an
    // escape.
    EXPECT_TRUE(fnd::text::hasSuffix(Dotting::pingText(42), "&Data=%42,1"));
    // The identifier and the version depend on the machine and the bundle, so they are asked for
    // here and not written out.
    EXPECT_EQ(Dotting::pingText(42), "Action=rera&Imei=" + SysUtils::uniqueIdentifier() + "&UiVersion=10008&Channel=102478&MyVersion=" +
                                         fnd::Bundle::main().shortVersionString() + "&Data=%42,1");
    EXPECT_EQ(Dotting::decodeBase64(Dotting::encodeBase64("中文")), "中文");
    // rfind with position 0 can match only at the start, so this compares the beginning of the
    // address and leaves the encoded parameter aside.
    EXPECT_EQ(Dotting::pingURL(42).rfind("http://stat.halvern.example/index.php?para=", 0), 0u);
    // The setting is looked up when the address is built, so it takes effect at once. It is
    // removed afterwards so that the pings below are not affected by it.
    Configuration::setObject(fnd::Value(true), "KeyUseTestServer");
    EXPECT_EQ(Dotting::pingURL(42).rfind("http://stat-test.halvern.example/index.php?para=", 0), 0u);
    Configuration::removeObjectForKey("KeyUseTestServer");

    // The ping reaches the statistics service without the calling thread waiting for it, and is
    // given up when the service does not answer: this one holds its reply far longer than the
    // drain below waits, so the drain ends only if the client stopped waiting on its own.
    svc::StatisticsService stats;
    ASSERT_TRUE(stats.start());
    ServiceHosts::setBaseURL(ServiceHosts::Service::Statistics, stats.baseURL());
    svc::LoopbackService slow;
    ASSERT_TRUE(slow.start());
    // The reply is held for ten minutes against a drain of 60 seconds, a gap wide enough that a
    // slow machine does not blur the result.
    slow.setDefaultReply([] {
        svc::Reply r = svc::Reply::text("ok");
        r.delay = std::chrono::minutes(10);
        return r;
    }());
    ServiceHosts::setBaseURL(ServiceHosts::Service::Statistics, slow.baseURL());
    Dotting::dot(7);
    // A drain of 0 does not wait, so false means that work is still queued or running.
    EXPECT_FALSE(fnd::DispatchQueue::drain(0)) << "the ping is still out when dot returns";
    // Waiting for the request first proves that the ping was really sent. Otherwise the drain
    // could succeed for a ping that had not reached the service.
    ASSERT_TRUE(slow.waitForRequests(1, std::chrono::seconds(60)));
    ASSERT_TRUE(fnd::DispatchQueue::drain(60)) << "the ping waits for the reply";
    ServiceHosts::setBaseURL(ServiceHosts::Service::Statistics, stats.baseURL());
    Dotting::dot(42);
    ASSERT_TRUE(stats.waitForRequests(1));
    ASSERT_TRUE(fnd::DispatchQueue::drain());
    // The ping for 7 went to the slow service, so this one holds a single ping, the one for 42.
    ASSERT_EQ(stats.downloadPings().size(), 1u);
    EXPECT_EQ(stats.downloadPings()[0].appId, 42);
    // The same number as the Channel field in the ping's text, now read back by the service after
    // decoding.
    EXPECT_EQ(stats.downloadPings()[0].channel, 102478);
    ServiceHosts::setBaseURL(ServiceHosts::Service::Statistics, "");
}

TEST(DefaultLists, TheBundleHoldsTheThreeLists) {
    RecommendDefaultData d;
    auto news = d.getRecommendDefaultData();
    ASSERT_TRUE(news);
    EXPECT_EQ(news->size(), 10u);
    // The same ten entries must also be available through arrayRecommend once the list has been
    // asked for.
    EXPECT_EQ(d.arrayRecommend().size(), 10u);
    ASSERT_TRUE(d.getCateRecommendDefaultData());
    EXPECT_EQ(d.getCateRecommendDefaultData()->size(), 6u);
    auto daily = d.getDelayRecommendDefaultData();
    ASSERT_TRUE(daily);
    AppInfoList r;
    // The bundled entry goes through the same reader as a reply from the feed. If its keys were
    // spelled differently, the date and the picture would stay empty and the checks below would
    // fail.
    r.setAppInfoList(daily->front());
    EXPECT_FALSE(r.recommend_time.empty());
    EXPECT_FALSE(r.recommend_image.empty());
}
