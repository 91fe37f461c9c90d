// The app advisor walked as a user walks it on the served page: a daily card collected and found
// in the favourites, a search, a result shared to the microblog service after its authorisation,
// and a download that opens the store page; every screen on the way passes the screen check at both
// heights.
#include "SimWalk.h"

namespace {

const char* kAdvisorWalk = R"walk(alert "Allow"
tap "应用推荐"
wait 2
expect "今日推荐"
expect "下载"
tap "收藏"
expect "已收藏"
tap "我的收藏"
wait 1
expect "Lumo 手电筒"
tap "每日推荐"
tap "搜索"
type "maps\n"
wait 2
tap "Transit Maps 公交通"
wait 2
tap "分享"
wait 2
expect "应用请求读取你的公开资料，并以你的名义发布微博。"
tap "授权"
wait 2
alert "确定"
type " 真好用\n"
wait 2
expect "微博发送成功！"
alert "确定"
wait 1
tap "下载"
opened "itms-apps://itunes.apple.com/app/id600001012"
back
back
wait 1
)walk";

}  // namespace

TEST(HalvernSim, AdvisorWalkCollectsSearchesSharesAndDownloads) {
    for (const char* height : {"480", "568"}) {
        const std::string home = fnd::Sandbox::tmp() + "/phone" + height;
        const std::string shot = fnd::Sandbox::tmp() + "/advisor" + height + ".png";
        SimRun r = runWalk(home, std::string(kFirstRunWalk) + kAdvisorWalk + "shot " + shot + "\n", std::stoi(height),
                           "--start 2013-05-31T10:00:00 --tz Asia/Shanghai", kSim, true);
        ASSERT_EQ(r.status, 0) << height << ": " << r.err;
        EXPECT_EQ(r.err.find("missing image"), std::string::npos) << r.err;
        EXPECT_TRUE(fs::exists(shot));
        // The favourite and the search stay in the home folder for the next run.
        EXPECT_TRUE(fs::exists(home + "/Library/Configuration/TabMyFavorites.db"));
        EXPECT_TRUE(fs::exists(home + "/Library/Configuration/SearchLog.db"));
        EXPECT_TRUE(fs::exists(home + "/Library/RecommendApp/recommend_delay.plist"));
    }
}

// A failing feed falls back to what the phone keeps; a failing microblog says so and keeps the text.
TEST(HalvernSim, AdvisorWalkThroughFailingServices) {
    for (const int height : kScreenHeights) {
        SCOPED_TRACE(height);
        const std::string home = fnd::Sandbox::tmp() + "/phone" + std::to_string(height);
        SimRun r = runWalk(home, std::string(kFirstRunWalk) + R"walk(alert "Allow"
servicefail feed noreply
tap "应用推荐"
wait 2
expect "昨日推荐"
tap "精品分类"
wait 1
servicefail feed 1
tap "每日推荐"
tap "搜索"
type "maps\n"
wait 2
expect "网络连接失败"
tap "网络连接失败"
wait 2
tap "Pathlet Maps 离线地图"
wait 2
tap "分享"
wait 2
tap "授权"
wait 2
alert "确定"
servicefail microblog 20019
type "\n"
wait 2
expect "这条微博已经发送过了"
alert "确定"
servicefail microblog 21327
type "\n"
wait 2
expect "授权已过期，请重新授权！"
alert "确定"
wait 1
expect "软件详情"
)walk", height, "--start 2013-05-31T10:00:00 --tz Asia/Shanghai", kSim, true);
        EXPECT_EQ(r.status, 0) << r.err;
    }
}

TEST(HalvernSim, ServicefailNamesEveryFailableService) {
    SimRun r = runScript(fnd::Sandbox::tmp() + "/phone", "servicefail nosuch 1\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("servicefail takes account|backup|feed|microblog|urlsafety CODE|noreply|corrupt [REQUEST]"), std::string::npos) << r.err;
    r = runScript(fnd::Sandbox::tmp() + "/phone", "servicefail feed 1\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the app feed is not running"), std::string::npos) << r.err;
}
