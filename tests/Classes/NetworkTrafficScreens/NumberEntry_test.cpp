// The number entry box: keystroke rules of its two modes, the point key over the number pad,
// confirming and leaving.
#include <gtest/gtest.h>

#include "NetworkTrafficScreens/AlertTextViewController.h"
#include "ScreensTest.h"
#include "UI/Application.h"
#include "UI/Button.h"

namespace {

struct Values : AlertTexttDelegate {
    std::vector<std::string> got;
    void setTextFieldValue(const std::string& t) override { got.push_back(t); }
};

class NumberEntry : public ScreensTest {
protected:
    std::shared_ptr<AlertTextViewController> open(const std::string& start, bool whole = false) {
        auto e = std::make_shared<AlertTextViewController>();
        e->myTextField().setText(start);
        e->isInteger = whole;
        e->minValue = 0;
        e->maxValue = 100;
        e->alert(&values);
        driver.wait(0.5);
        return e;
    }
    // Types one keystroke at a time; the field's text afterwards.
    std::string typed(AlertTextViewController& e, const std::string& keys) {
        for (char c : keys) driver.type(std::string(1, c));
        return e.myTextField().text();
    }
    Values values;
};

}  // namespace

TEST_F(NumberEntry, DecimalModeReplacesALoneZeroAndLimitsTheLength) {
    struct Case {
        std::string start, keys, result;
    } cases[] = {
        {"0", "7", "7"},
        {"", "123456", "12345"},
        {"", "12345.678", "12345.67"},
        {"", "00", "0"},
        {"20", "\b", "2"},
        // only digits and one point: letters would read as 0 and clear the plan
        {"", "abc", ""},
        {"12", "x3", "123"},
        {"1.5", ".", "1.5"},
    };
    for (auto& c : cases) {
        auto e = open(c.start);
        EXPECT_EQ(typed(*e, c.keys), c.result) << c.start << " + " << c.keys;
        e->cancleBtnDidTapped();
    }
}

TEST_F(NumberEntry, PointKeyLiesOverTheNumberPadAndAddsOnePoint) {
    auto e = open("");
    ASSERT_NE(e->pointKey(), nullptr);
    ASSERT_TRUE(driver.tap(ui::Point{53, 480 - 216 + 163 + 26})) << driver.lastError();
    EXPECT_EQ(e->myTextField().text(), ".");
    EXPECT_EQ(typed(*e, "5"), "0.5");
    driver.tap(ui::Point{53, 480 - 216 + 163 + 26});
    EXPECT_EQ(e->myTextField().text(), "0.5");
    // It adds the point even past the typed length limit.
    e->myTextField().setText("12345678");
    e->setfloatChar();
    EXPECT_EQ(e->myTextField().text(), "12345678.");
}

TEST_F(NumberEntry, WholeNumberModeKeepsTheBounds) {
    auto e = open("", true);
    EXPECT_EQ(typed(*e, "100"), "100");
    EXPECT_EQ(typed(*e, "\b"), "10");
    EXPECT_EQ(typed(*e, "5"), "10");
    EXPECT_EQ(typed(*e, "a"), "10");
    EXPECT_EQ(e->pointKey(), nullptr);
}

TEST_F(NumberEntry, ConfirmSendsTheTextOnceAndLeavingSendsNothing) {
    auto e = open("0");
    typed(*e, "42");
    std::weak_ptr<AlertTextViewController> weak = e;
    e.reset();  // the shown box keeps itself
    ASSERT_FALSE(weak.expired());
    // The buttons' words are the string table's, drawn as text over plain pictures.
    EXPECT_TRUE(driver.expect("取消")) << driver.lastError();
    EXPECT_TRUE(driver.checkScreen()) << driver.lastError();
    ASSERT_TRUE(driver.tap("确认")) << driver.lastError();
    EXPECT_EQ(values.got, std::vector<std::string>{"42"});
    driver.wait(1);
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(ui::PopupView::shownPopups().empty());

    auto again = open("7");
    fnd::NotificationCenter::defaultCenter().post(ui::ApplicationWillResignActiveNotification);
    driver.wait(1);
    EXPECT_EQ(values.got.size(), 1u);
    EXPECT_TRUE(ui::PopupView::shownPopups().empty());
}
