// The vault's name entry walked as a user meets it: a recording renamed from the recordings list
// in edit mode, an empty name refused first.
#include "SimWalk.h"

TEST(HalvernSim, ARecordingIsRenamedInEditModeAndAnEmptyNameIsRefused) {
    for (int height : kScreenHeights) {
        SCOPED_TRACE(height);
        const std::string home = fnd::Sandbox::tmp() + "/phone" + std::to_string(height);
        SimRun r = runWalk(home, std::string(kFirstRunWalk) + kVaultRegistration + kVaultRecordingWalk + R"(tap "编辑"
wait 1
tap "录音1"
wait 1
tap "重命名"
wait 1
expect "输入新的录音名称"
type "\n"
wait 1
expect "录音名称不能为空。"
alert "确定"
wait 1
type "Meeting\n"
wait 1
expect "Meeting"
expectnot "录音1"
tap "完成"
wait 1
back
wait 1
tap "录音"
wait 1
expect "Meeting"
)",
                           height, "--start 2023-06-01T10:00:00 --tz Asia/Shanghai");
        EXPECT_EQ(r.status, 0) << r.err;
    }
}
