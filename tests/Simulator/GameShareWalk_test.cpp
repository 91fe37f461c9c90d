// The shake-ball game's score shared on the microblog: the board's share button opens the share
// screen with the game's text and a picture of the board, the service's authorisation page is
// allowed, and the post is sent.
#include "SimWalk.h"

TEST(GameShareWalk, TheScoreBoardSharesTheScoreOnTheMicroblog) {
    for (const int height : kScreenHeights) {
        SCOPED_TRACE(height);
        const std::string home = fnd::Sandbox::tmp() + "/phone" + std::to_string(height);
        SimRun r = runWalk(home, std::string(kFirstRunWalk) + R"walk(alert "Allow"
prize none
shake
wait 12
tap "分享"
wait 2
expect "应用请求读取你的公开资料，并以你的名义发布微博。"
tap "授权"
wait 2
alert "确定"
wait 1
expect "摇一摇，帮您养成经常保养手机和锻炼身体的好习惯"
type "\n"
wait 2
expect "微博发送成功！"
)walk", height, {}, kSim, true);
        EXPECT_EQ(r.status, 0) << r.err;
    }
}
