// Screens the check once judged wrongly though every text on them reads: the edit menu laid over a
// contact form's field, and a message composer whose text runs over more than one line.
#include "SimWalk.h"

namespace {

class ScreenCheckWalk : public ::testing::TestWithParam<int> {};

// A long press on the black list's form: the menu lies over the number field's hint above, as a
// layer over the screen that a touch takes away, and its paste lands in the field pressed.
TEST_P(ScreenCheckWalk, TheEditMenuOverAContactFieldIsALayer) {
    const std::string shot = fnd::Sandbox::tmp() + "/menu.png";
    SimRun r = runWalk(fnd::Sandbox::tmp() + "/phone", std::string(kFirstRunWalk) + R"(alert "Allow"
tap "骚扰拦截"
alert "添加"
alert "手动输入"
wait 1
tap "备注（可不填）"
type "快递"
pasteboard "13912345678"
longpress "快递"
wait 1
expect "粘贴"
shot )" + shot + R"(
tap "Paste"
wait 1
expect "快递13912345678"
)",
                       GetParam());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(shot));
}

// A note longer than a line shared by text message: the composer shows the whole message in a
// text view that scrolls, which the check takes as read, not cut.
TEST_P(ScreenCheckWalk, AComposersMessageOfSeveralLinesReadsWhole) {
    const std::string shot = fnd::Sandbox::tmp() + "/message.png";
    SimRun r = runWalk(fnd::Sandbox::tmp() + "/phone", std::string(kFirstRunWalk) + kVaultRegistration + R"(tap "笔记"
wait 1
tap "添加笔记"
wait 1
tap 160 109
type "Shopping"
tap 160 250
type "Milk, bread, eggs, apples, rice, green tea and a bag of oranges for the weekend"
tap "保存"
wait 1
alert "我知道了"
wait 1
tap "Shopping"
wait 1
tap "分享"
wait 1
alert "短信发送"
wait 1
expect "Shopping Milk, bread, eggs, apples, rice, green tea and a bag of oranges for the weekend"
shot )" + shot + R"(
tap "Cancel"
wait 1
)",
                       GetParam());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(shot));
}

INSTANTIATE_TEST_SUITE_P(Heights, ScreenCheckWalk, ::testing::ValuesIn(kScreenHeights));

}  // namespace
