#include "KitTest.h"
#include "TrelvaneWorks/AttributedLabel.h"
#include "TrelvaneWorks/CustomPicker.h"
#include "TrelvaneWorks/CustomSwitch.h"
#include "TrelvaneWorks/CustomTableViewCell.h"
#include "TrelvaneWorks/SectionHeaderView.h"
#include "UI/BarButtonItem.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/PickerView.h"
#include "UI/Text.h"

namespace {

class Controls : public KitTest {};

TEST_F(Controls, SwitchReportsOnlyTheUsersChangesOnceAtTheEndOfTheSlide) {
    auto sw = CustomSwitch::customSwitch();
    sw->setFrame(ui::Rect(100, 100, 80, 25));
    window->addSubview(sw);
    int events = 0;
    sw->addTarget(this, [&] { ++events; }, ui::ControlEventValueChanged);
    EXPECT_FALSE(sw->on());
    EXPECT_EQ(sw->scrollView()->contentSize(), (ui::Size{139, 25}));

    sw->setOn(true);
    sw->setOn(false);
    sw->setOn(true);
    advance(1);
    EXPECT_TRUE(sw->on());
    EXPECT_EQ(events, 0);

    tap({140, 112});
    EXPECT_EQ(events, 0);  // still sliding
    advance(0.5);
    EXPECT_EQ(events, 1);
    EXPECT_FALSE(sw->on());
    advance(1);
    EXPECT_EQ(events, 1);

    // Halfway between the ends the state stays the one last reported.
    sw->scrollView()->setContentOffset({20, 0});
    EXPECT_FALSE(sw->on());
    sw->scrollView()->setContentOffset({0, 0});
    EXPECT_TRUE(sw->on());
    EXPECT_EQ(events, 2);  // the track moved there (as a drag would), so it reports
}

TEST_F(Controls, SwitchIgnoresATapWhileTheTrackDecelerates) {
    auto sw = CustomSwitch::customSwitch();
    sw->setFrame(ui::Rect(100, 100, 80, 25));
    window->addSubview(sw);
    sw->setOn(true);
    auto t = down({170, 112});
    for (double x : {160.0, 150.0, 140.0}) {
        advance(0.01);
        move(t, {x, 112});
    }
    up(t);
    if (!sw->scrollView()->isDecelerating()) GTEST_SKIP() << "the flick did not decelerate";
    const double offset = sw->scrollView()->contentOffset().x;
    sw->tapGestureAction();
    EXPECT_EQ(sw->scrollView()->contentOffset().x, offset);
}

TEST_F(Controls, PickerPanelItemsAndWheel) {
    auto picker = CustomPicker::loadFromInterface();
    ASSERT_TRUE(picker->cancelButtonItem());
    EXPECT_EQ(picker->cancelButtonItem(), picker->buttonItemWithIndex(1));
    EXPECT_EQ(picker->confirmButtonItem(), picker->buttonItemWithIndex(2));
    EXPECT_EQ(picker->buttonItemWithIndex(3), nullptr);
    int confirmed = 0;
    picker->confirmButtonItem()->setAction([&](ui::BarButtonItem&) { ++confirmed; });
    picker->confirmButtonItem()->performAction();
    EXPECT_EQ(confirmed, 1);

    struct Rows : ui::PickerViewDataSource, ui::PickerViewDelegate {
        std::vector<std::vector<std::string>> columns{{"1", "2", "3"}, {"GB", "MB"}};
        int reported = -1;
        int numberOfComponentsInPickerView(ui::PickerView&) override { return int(columns.size()); }
        int numberOfRowsInComponent(ui::PickerView&, int c) override { return int(columns[std::size_t(c)].size()); }
        std::optional<std::string> titleForRow(ui::PickerView&, int row, int c) override {
            return columns[std::size_t(c)][std::size_t(row)];
        }
        void didSelectRow(ui::PickerView&, int row, int) override { reported = row; }
    } rows;
    ui::PickerView& wheel = *picker->pickerView();
    wheel.setDataSource(&rows);
    wheel.setDelegate(&rows);
    wheel.selectRow(9, 0, false);
    EXPECT_EQ(wheel.selectedRowInComponent(0), 2);
    EXPECT_EQ(rows.reported, -1);
    picker->setFrame(ui::Rect(0, 200, 320, 260));
    window->addSubview(picker);
    tap({250, 200 + 44 + 108 + 40});  // the row below the band in the second column
    EXPECT_EQ(wheel.selectedRowInComponent(1), 1);
    EXPECT_EQ(rows.reported, 1);
    picker->removeFromSuperview();
}

TEST_F(Controls, TableCellIconAndShadow) {
    auto cell = std::make_shared<CustomTableViewCell>(ui::TableViewCellStyle::Default, "c");
    cell->setFrame(ui::Rect(0, 0, 320, 44));
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->shadowImageView()->frame(), ui::Rect());
    cell->imageView()->setImage(ui::Image::placeholder("icon", {57, 57}));
    cell->setNeedsLayout();
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->imageView()->frame(), ui::Rect(10, 8, 28, 28));
    EXPECT_EQ(cell->shadowImageView()->frame(), ui::Rect(10, 35, 28, 9));
}

struct HeaderTaps : SectionHeaderViewDelegate {
    ui::Button* last = nullptr;
    void headerViewDidTouchUpButton(SectionHeaderView&, ui::Button& b) override { last = &b; }
};

TEST_F(Controls, SectionHeaderRaisesTheTappedTab) {
    auto header = std::make_shared<SectionHeaderView>(ui::Rect(0, 0, 320, 73));
    auto taps = std::make_shared<HeaderTaps>();
    header->delegate = taps;
    EXPECT_EQ(header->appButton()->frame(), ui::Rect(2.5, 0, 90, 43));
    EXPECT_EQ(header->videoButton()->frame(), ui::Rect(155, 8, 85, 35));
    header->buttonAction(*header->videoButton());
    EXPECT_EQ(header->videoButton()->frame(), ui::Rect(152.5, 0, 90, 43));
    EXPECT_EQ(header->appButton()->frame(), ui::Rect(5, 8, 85, 35));
    EXPECT_EQ(header->videoButton()->currentBackgroundImage(), header->highlightImage());
    EXPECT_EQ(header->appButton()->currentBackgroundImage(), header->normalImage());
    EXPECT_EQ(taps->last, header->videoButton().get());
    // The tapped tab lies over the others.
    auto& subs = header->subviews();
    auto at = [&](const ui::View* v) { return std::find_if(subs.begin(), subs.end(), [&](auto& s) { return s.get() == v; }) - subs.begin(); };
    for (auto* other : {header->appButton().get(), header->audioButton().get(), header->photoButton().get()})
        EXPECT_GT(at(header->videoButton().get()), at(other));
}

}  // namespace

namespace {

class LinkLabel : public KitTest {};

// A centred label of two lines whose web-address link wraps: a box a line, each ending with the
// link's text on its line; a tap on either part reports the address, one beside it nothing.
TEST_F(LinkLabel, AWrappedWebAddressIsUnderlinedAndTappedOnEachLine) {
    auto label = std::make_shared<AttributedLabel>();
    label->setFrame(ui::Rect(10, 100, 200, 40));
    label->setFont(ui::Font::boldSystemFontOfSize(11));
    label->setNumberOfLines(0);
    label->setTextAlignment(ui::TextAlignment::Center);
    const std::string lead = "Forgot it? Visit ", address = "http://account.example/find/password/page/", tail = " now";
    label->setText(lead + address + tail);
    label->addLinkToURL(address, lead.size(), address.size());
    std::vector<std::string> opened;
    label->setURLHandler([&](AttributedLabel*, const std::string& url) { opened.push_back(url); });
    window->addSubview(label);

    const auto parts = label->rectsForLink(label->links()[0]);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_GT(parts[0].minX(), 0) << "the link starts after the lead text";
    EXPECT_LE(parts[0].maxX(), 200);
    // The short second line is centred: its part starts inside, not at the label's edge, and ends
    // before the tail.
    EXPECT_GT(parts[1].minX(), 20);
    EXPECT_LT(parts[1].maxX(), 200 - ui::sizeWithFont(tail, label->font()).width);
    EXPECT_GT(parts[1].minY(), parts[0].minY());
    for (const ui::Rect& part : parts) tap(label->convertPointToView({part.midX(), part.midY()}, nullptr));
    EXPECT_EQ(opened, (std::vector<std::string>{address, address}));
    tap(label->convertPointToView({2, parts[0].midY()}, nullptr));
    EXPECT_EQ(opened.size(), 2u);
}

}  // namespace
