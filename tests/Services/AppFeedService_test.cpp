#include <gtest/gtest.h>

#include "AppFeed/AppFeedService.h"
#include "AppFeed/FeedCatalogue.h"
#include "Net/JSON.h"
#include "Net/URLConnection.h"

namespace {

class AppFeed : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(feed.start()); }
    fnd::Value ask(const std::string& query) {
        auto text = feed.answer(query, "http://feed.test");
        auto v = net::JSON::parse(text);
        EXPECT_TRUE(v) << text;
        return v.value_or(fnd::Value());
    }
    std::optional<fnd::Data> get(const std::string& path, int* status = nullptr) {
        net::URLResponse r;
        auto body = net::URLConnection::sendSynchronousRequest(net::URLRequest(feed.baseURL() + path), &r);
        if (status) *status = r.statusCode;
        return body;
    }
    svc::AppFeedService feed;
};

// What a reply amounts to, as the app's readers tell it apart.
std::string outcome(const fnd::Value& v, const std::string& object, const std::string& list) {
    if (v["error_no"] == fnd::Value("-1")) return "failed";
    if (v[object]["error_no"] == fnd::Value("-1")) return "empty";
    return std::to_string(v[object][list].size()) + " rows";
}

}  // namespace

TEST_F(AppFeed, ListsPageThroughTheCatalogue) {
    const std::string list = "get_app_list_response";
    struct Case {
        std::string query, expected;
    } cases[] = {
        {"action=getRecommendApps&cate_id=10&page=1&count=20&mode=Velto&device=iphone", "20 rows"},
        {"action=getRecommendApps&cate_id=10&page=3&count=20&mode=Velto&device=iphone", "4 rows"},
        {"action=getRecommendApps&cate_id=10&page=4&count=20&mode=Velto&device=iphone", "0 rows"},
        {"action=getAppList&cate_id=0&page=3&count=20&mode=hot&feetype=4&device=iphone", "5 rows"},
        {"action=getRecommendApps&cate_id=102&page=1&count=20&mode=Velto&device=iphone", "10 rows"},
        {"action=getRecommendApps&cate_id=999&page=1&count=20&mode=Velto&device=iphone", "empty"},
        {"action=getRecommendApps&cate_id=10&page=0&count=20&mode=Velto&device=iphone", "failed"},
        {"action=getRecommendApps&cate_id=10&page=1&count=20&mode=Velto", "failed"},
        {"action=getRecommendApps&cate_id=x&page=1&count=20&mode=Velto&device=iphone", "failed"},
        {"action=noSuchAction&device=iphone", "failed"},
        {"action=getAppList&cate_id=0&page=1&count=20&mode=new&feetype=4&device=iphone&bad=%G0", "failed"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(ask(c.query), list, "app_list"), c.expected) << c.query;
    // "new" and "hot" are two orders of the same 45 applications.
    auto newest = ask("action=getAppList&cate_id=0&page=1&count=20&mode=new&feetype=4&device=iphone")[list]["app_list"];
    auto hottest = ask("action=getAppList&cate_id=0&page=1&count=20&mode=hot&feetype=4&device=iphone")[list]["app_list"];
    EXPECT_NE(newest[0]["app_id"], hottest[0]["app_id"]);
    EXPECT_EQ(newest[0]["icon"].asString().rfind("http://feed.test/art/icon/", 0), 0u);
    EXPECT_TRUE(newest[0]["cat_id"].isInteger());
    EXPECT_GE(newest[0]["release_time"].asString(), newest[1]["release_time"].asString());
    EXPECT_EQ(outcome(ask("action=getCategoryList&cate_id=3&device=iphone"), "get_cat_list_response", "cate_list"), "6 rows");
}

TEST_F(AppFeed, DailyPicksCoverFortyFiveDaysUpToToday) {
    feed.setToday("2013-05-31");
    std::vector<std::string> days;
    std::size_t rows = 0;
    for (int page = 1; page <= 4; ++page) {
        auto v = ask("action=getDailyRecommend&page=" + std::to_string(page) + "&count=20&device=iphone");
        for (const auto& pick : v["get_daily_recommend_list_response"]["daily_recommend_list"].asArray()) {
            ++rows;
            if (days.empty() || days.back() != pick["recommend_date"].asString()) days.push_back(pick["recommend_date"].asString());
            EXPECT_TRUE(pick["recommend_img"].asString().find("/art/pick/") != std::string::npos);
        }
    }
    EXPECT_EQ(rows, svc::feedPicks().size());
    ASSERT_EQ(days.size(), 45u);
    EXPECT_EQ(days.front(), "2013-05-31");
    EXPECT_EQ(days[1], "2013-05-30");
    EXPECT_EQ(days.back(), "2013-04-17");
}

TEST_F(AppFeed, DetailsAndSearch) {
    auto info = ask("action=getAppInfo&app_id=1012&device=iphone")["get_app_info_response"]["app_info"];
    EXPECT_EQ(info["name"], fnd::Value("Transit Maps 公交通"));
    EXPECT_EQ(info["image"].asString(), "http://feed.test/art/shot/1012-1.jpg,http://feed.test/art/shot/1012-2.jpg,"
                                        "http://feed.test/art/shot/1012-3.jpg,http://feed.test/art/shot/1012-4.jpg,"
                                        "http://feed.test/art/shot/1012-5.jpg");
    EXPECT_TRUE(info["score"].isString());
    EXPECT_EQ(outcome(ask("action=getAppInfo&app_id=42&device=iphone"), "get_app_info_response", "app_info"), "empty");
    const std::string s = "get_search_app_list_response";
    EXPECT_EQ(outcome(ask("action=search&keywords=MAPS&page=1&count=20&device=iphone"), s, "search_app_list"), "3 rows");
    EXPECT_EQ(outcome(ask("action=search&keywords=%E5%9C%B0%E5%9B%BE&page=1&count=20&device=iphone"), s, "search_app_list"),
              "3 rows");  // 地图
    EXPECT_EQ(outcome(ask("action=search&keywords=zzz&page=1&count=20&device=iphone"), s, "search_app_list"), "empty");
}

TEST_F(AppFeed, PicturesAndFailuresOverHTTP) {
    int status = 0;
    auto icon = get("/art/icon/1001.png", &status);
    ASSERT_EQ(status, 200);
    ASSERT_TRUE(icon && icon->size() > 4);
    EXPECT_EQ(fnd::Data(icon->begin(), icon->begin() + 4), (fnd::Data{0x89, 'P', 'N', 'G'}));
    for (const char* path : {"/art/icon/..%2F..%2Fstamp", "/art/icon/", "/art/other/1001.png", "/art/../stamp"}) {
        get(path, &status);
        EXPECT_EQ(status, 404) << path;
    }
    const std::string query = "/intf/ios/?action=getCategoryList&cate_id=3&device=iphone";
    feed.failNext({svc::Failure::Kind::Code, 1});
    auto body = get(query);
    ASSERT_TRUE(body);
    EXPECT_EQ(net::JSON::parse(fnd::textOf(*body)).value()["error_no"], fnd::Value("-1"));
    feed.failNext({svc::Failure::Kind::NoReply, 0});
    EXPECT_FALSE(get(query)) << "the transfer breaks off";
    feed.failNext({svc::Failure::Kind::Corrupt, 0});
    body = get(query);
    ASSERT_TRUE(body);
    EXPECT_FALSE(net::JSON::parse(fnd::textOf(*body)));
    EXPECT_TRUE(get(query)) << "a failure is for one request";
}

// A failure that names its kind of request waits for that one: requests of other kinds in flight
// first are answered as usual, so the same request fails whatever the order they come in.
TEST_F(AppFeed, AFailureNamingItsRequestHitsThatKindOnly) {
    const std::string daily = "/intf/ios/?action=getDailyRecommend&page=1&count=3&device=iphone";
    const std::string list = "/intf/ios/?action=getAppList&cate_id=0&mode=hot&page=1&count=3&device=iphone";
    const std::string hot = "/intf/ios/?action=getHotWords&device=iphone";
    auto parses = [&](const std::string& q) {
        auto body = get(q);
        return body && net::JSON::parse(fnd::textOf(*body)).has_value();
    };
    feed.failNext({svc::Failure::Kind::Corrupt, 0, "daily"});
    EXPECT_TRUE(parses(list));
    EXPECT_TRUE(parses(hot));
    EXPECT_FALSE(parses(daily));
    EXPECT_TRUE(parses(daily)) << "a failure is for one request";
    feed.failNext({svc::Failure::Kind::Corrupt, 0, "hotwords"});
    EXPECT_TRUE(parses(daily));
    EXPECT_FALSE(parses(hot));
    const auto& names = svc::AppFeedService::requestNames();
    EXPECT_EQ(names, (std::vector<std::string>{"list", "categories", "daily", "app", "search", "hotwords"}));
}
