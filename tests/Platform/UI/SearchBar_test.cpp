// The search bar: every change of its text and the search key reach the delegate.
#include "UI/Driver.h"
#include "UI/SearchBar.h"
#include "UITest.h"

using namespace ui;

namespace {
struct Listener : SearchBarDelegate {
    std::vector<std::string> changes;
    int searches = 0;
    void searchBarTextDidChange(SearchBar&, const std::string& text) override { changes.push_back(text); }
    void searchBarSearchButtonClicked(SearchBar&) override { ++searches; }
};
}  // namespace

class SearchBarTest : public UITest {};

TEST_F(SearchBarTest, ChangesAndTheSearchKeyReachTheDelegate) {
    auto bar = std::make_shared<SearchBar>(Rect(0, 0, 320, 80));
    EXPECT_EQ(bar->frame().height(), SearchBar::kHeight);
    bar->setPlaceholder("Number");
    bar->setKeyboardType(KeyboardType::PhonePad);
    Listener listener;
    bar->setDelegate(&listener);
    window->addSubview(bar);

    Driver driver;
    EXPECT_TRUE(driver.expect("Number"));
    ASSERT_TRUE(driver.tap("Number")) << driver.lastError();
    ASSERT_TRUE(bar->textField().isFirstResponder());
    ASSERT_TRUE(driver.type("13\b5"));
    EXPECT_EQ(listener.changes, (std::vector<std::string>{"1", "13", "1", "15"}));
    bar->textField().paste("00");
    EXPECT_EQ(listener.changes.back(), "1500");
    bar->textField().clear();
    EXPECT_EQ(listener.changes.back(), "");
    EXPECT_EQ(listener.searches, 0);
    ASSERT_TRUE(driver.type("\n"));
    EXPECT_EQ(listener.searches, 1);

    // Text set from code is no change the delegate hears.
    const auto heard = listener.changes.size();
    bar->setText("139");
    EXPECT_EQ(bar->text(), "139");
    EXPECT_EQ(listener.changes.size(), heard);
    EXPECT_EQ(bar->keyboardType(), KeyboardType::PhonePad);
    bar->setDelegate(nullptr);
}
