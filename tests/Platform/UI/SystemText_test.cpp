// The phone's own texts in its language: controls and system alerts read in the language whose
// table is installed (English without one), and scripts still name their buttons by the English
// words.
#include <gtest/gtest.h>

#include "Foundation/Bundle.h"
#include "UI/AlertView.h"
#include "UI/BarButtonItem.h"
#include "UI/Driver.h"
#include "UI/MenuController.h"
#include "UI/Pasteboard.h"
#include "UI/Switch.h"
#include "UI/SystemText.h"
#include "UI/TextField.h"
#include "UITest.h"

using namespace ui;

namespace {

fnd::Dictionary chinese() {
    return fnd::parseStringTable(R"("ON" = "开"; "OFF" = "关"; "Allow" = "好"; "Don't Allow" = "不允许";
                                    "Done" = "完成"; "Copy" = "拷贝"; "Cut" = "剪切"; "Select" = "选择";
                                    "Select All" = "全选"; "Paste" = "粘贴";)");
}

class SystemTextTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        d.settleTime = 0;
        fnd::Bundle::resetMissingTexts();
    }
    void TearDown() override {
        setSystemTexts({});
        PopupView::dismissAllSilently();
        fnd::Bundle::resetMissingTexts();
        UITest::TearDown();
    }
    Driver d;
};

struct LocationAnswer : AlertViewDelegate {
    int clicked = -1;
    void alertViewClickedButtonAtIndex(AlertView&, int i) override { clicked = i; }
};

TEST_F(SystemTextTest, TextsComeFromTheLanguagesTableAndOneItLacksIsReported) {
    struct Case {
        bool chineseTable;
        const char* english;
        const char* shown;
        std::vector<std::string> missing;
    } cases[] = {
        {false, "OFF", "OFF", {}},
        {false, "Nothing in any table", "Nothing in any table", {}},  // English is the key itself
        {true, "OFF", "关", {}},
        {true, "Nothing in any table", "Nothing in any table", {"Nothing in any table"}},
    };
    for (const Case& c : cases) {
        setSystemTexts(c.chineseTable ? chinese() : fnd::Dictionary{});
        fnd::Bundle::resetMissingTexts();
        EXPECT_EQ(systemText(c.english), c.shown) << c.english;
        EXPECT_EQ(fnd::Bundle::missingTexts(), c.missing) << c.english;
    }
}

// In Chinese the switch, a system alert, a bar's system button and the edit menu show Chinese, and
// each is still found, pressed and tapped by its English word; in English they carry no label.
TEST_F(SystemTextTest, ControlsShowThePhonesLanguageAndAnswerToTheirEnglishWords) {
    for (bool inChinese : {true, false}) {
        SCOPED_TRACE(inChinese);
        setSystemTexts(inChinese ? chinese() : fnd::Dictionary{});
        const auto earlier = window->subviews();
        for (const auto& v : earlier) v->removeFromSuperview();

        auto sw = std::make_shared<Switch>(Rect(20, 40, 0, 0));
        window->addSubview(sw);
        EXPECT_EQ(sw->displayText(), inChinese ? "关" : "OFF");
        ASSERT_TRUE(d.tap("OFF")) << d.lastError();
        EXPECT_TRUE(sw->isOn());
        EXPECT_EQ(sw->displayText(), inChinese ? "开" : "ON");
        EXPECT_EQ(sw->accessibilityLabel(), inChinese ? "ON" : "");

        auto done = BarButtonItem::withSystemItem(BarButtonSystemItem::Done);
        EXPECT_EQ(done->title(), inChinese ? "完成" : "Done");
        bool pressed = false;
        done->setAction([&](BarButtonItem&) { pressed = true; });
        auto button = done->view();
        button->setFrame(Rect(200, 40, button->frame().width(), 30));
        window->addSubview(button);
        ASSERT_TRUE(d.tap("Done")) << d.lastError();
        EXPECT_TRUE(pressed);

        auto field = std::make_shared<TextField>(Rect(20, 200, 280, 30));
        field->setText("hello");
        window->addSubview(field);
        ASSERT_TRUE(d.longPress("hello")) << d.lastError();
        EXPECT_EQ(d.expect("拷贝"), inChinese);
        ASSERT_TRUE(d.tap("Copy")) << d.lastError();
        EXPECT_EQ(Pasteboard::generalPasteboard().string(), "hello");

        LocationAnswer answer;
        auto alert = std::make_shared<AlertView>("", "", &answer, systemText("Don't Allow"),
                                                 std::vector<std::string>{systemText("Allow")});
        alert->setButtonAccessibilityLabel(0, "Don't Allow");
        alert->setButtonAccessibilityLabel(1, "Allow");
        alert->show();
        d.wait(0.5);
        EXPECT_EQ(d.alertButtons(), (inChinese ? std::vector<std::string>{"不允许", "好"}
                                               : std::vector<std::string>{"Don't Allow", "Allow"}));
        ASSERT_TRUE(d.pressAlertButton("Allow")) << d.lastError();
        EXPECT_EQ(answer.clicked, 1);
        EXPECT_FALSE(d.pressAlertButton("Allow"));  // gone
        EXPECT_TRUE(fnd::Bundle::missingTexts().empty());
        field->resignFirstResponder();
        d.wait(1);  // the alert fades out
    }
}

}  // namespace
