// Table view: cells only for rows on screen and reused while scrolling, geometry, updates checked
// against the data source, selection, editing and swipe to delete.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UITest.h"
#include "UI/Button.h"
#include "UI/Driver.h"
#include "UI/Label.h"
#include "UI/TableView.h"

using namespace ui;

namespace {

class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    explicit Rows(int n) {
        for (int i = 0; i < n; ++i) rows.push_back("Row " + std::to_string(i));
    }
    int numberOfRowsInSection(TableView&, int) override { return int(rows.size()); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, IndexPath ip) override {
        auto cell = t.dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "row");
            ++made;
        }
        cell->textLabel()->setText(rows[std::size_t(ip.row)]);
        return cell;
    }
    bool respondsToCommitEditingStyle() const override { return deletable; }
    void commitEditingStyle(TableView& t, TableViewCellEditingStyle style, IndexPath ip) override {
        commits.push_back({style, ip});
        if (style == TableViewCellEditingStyle::Delete) {
            rows.erase(rows.begin() + ip.row);
            t.deleteRowsAtIndexPaths({ip}, TableViewRowAnimation::Fade);
        }
    }
    void didSelectRowAtIndexPath(TableView&, IndexPath ip) override { selected.push_back(ip); }
    void willBeginEditingRowAtIndexPath(TableView&, IndexPath) override { events.push_back("willBeginEditing"); }
    void didEndEditingRowAtIndexPath(TableView&, IndexPath) override { events.push_back("didEndEditing"); }

    std::vector<std::string> rows;
    int made = 0;
    bool deletable = true;
    std::vector<std::pair<TableViewCellEditingStyle, IndexPath>> commits;
    std::vector<IndexPath> selected;
    std::vector<std::string> events;
};

class TableViewTest : public UITest {
protected:
    void show(Rows& rows, TableViewStyle style = TableViewStyle::Plain) {
        table = std::make_shared<TableView>(Rect(0, 0, 320, 440), style);
        table->setDataSource(&rows);
        table->setDelegate(&rows);
        window->addSubview(table);
        window->layoutIfNeeded();
    }
    // Each visible cell shows the text of the row it stands for.
    void expectCellsMatchRows(Rows& rows) {
        for (auto& ip : table->indexPathsForVisibleRows())
            EXPECT_EQ(table->cellForRowAtIndexPath(ip)->textLabel()->text(), rows.rows[std::size_t(ip.row)]) << ip.description();
    }
    std::shared_ptr<TableView> table;
    Driver driver;
};

TEST_F(TableViewTest, ThousandRowsMakeCellsOnlyForTheScreenAndReuseThem) {
    Rows rows(1000);
    show(rows);
    // 440 points of 44-point rows: exactly ten on screen.
    EXPECT_EQ(table->visibleCells().size(), 10u);
    EXPECT_EQ(rows.made, 10);
    EXPECT_EQ(table->contentSize().height, 44000);
    for (double y = 0; y <= 44000 - 440; y += 37) {
        table->setContentOffset({0, y});
        table->layoutIfNeeded();
    }
    table->setContentOffset({0, 44000 - 440});
    EXPECT_LE(rows.made, 12);
    expectCellsMatchRows(rows);
    EXPECT_EQ(table->indexPathsForVisibleRows().back(), (IndexPath{0, 999}));
    // Dragging with a finger scrolls and reuses as well.
    table->setContentOffset({0, 0});
    driver.swipe(Point{160, 400}, Point{160, 100}, 0.3);
    driver.wait(1);
    EXPECT_GT(table->contentOffset().y, 250);
    EXPECT_LE(rows.made, 12);
    expectCellsMatchRows(rows);
}

TEST_F(TableViewTest, GroupedGeometryFollowsHeightsAndTitles) {
    struct Sections : Rows {
        Sections() : Rows(0) {}
        int numberOfSectionsInTableView(TableView&) override { return 2; }
        int numberOfRowsInSection(TableView&, int s) override { return s == 0 ? 2 : 3; }
        std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath) override {
            return std::make_shared<TableViewCell>();
        }
        std::optional<std::string> titleForHeaderInSection(TableView&, int s) override {
            return s == 1 ? std::optional<std::string>("Second") : std::nullopt;
        }
        std::optional<double> heightForRowAtIndexPath(TableView&, IndexPath ip) override {
            return ip.section == 1 ? 60.0 : 44.0;
        }
        std::optional<double> heightForHeaderInSection(TableView&, int s) override {
            return s == 0 ? std::optional<double>(30) : std::nullopt;
        }
    } rows;
    show(rows, TableViewStyle::Grouped);
    struct Case {
        Rect actual, expected;
    } cases[] = {
        {table->rectForHeaderInSection(0), Rect(0, 0, 320, 30)},
        {table->rectForRowAtIndexPath({0, 1}), Rect(0, 74, 320, 44)},
        {table->rectForFooterInSection(0), Rect(0, 118, 320, 10)},
        {table->rectForHeaderInSection(1), Rect(0, 128, 320, 36)},  // titled grouped header
        {table->rectForRowAtIndexPath({1, 2}), Rect(0, 284, 320, 60)},
        {table->rectForSection(1), Rect(0, 128, 320, 226)},
    };
    for (auto& c : cases) EXPECT_EQ(c.actual, c.expected);
    EXPECT_EQ(table->indexPathForRowAtPoint({100, 290}), (IndexPath{1, 2}));
    EXPECT_FALSE(table->indexPathForRowAtPoint({100, 120}).has_value());  // a footer
    EXPECT_TRUE(driver.expect("Second"));
}

TEST_F(TableViewTest, UpdatesMoveCellsAndSelectionAndRejectWrongCounts) {
    Rows rows(5);
    show(rows);
    table->selectRowAtIndexPath(IndexPath{0, 3}, false, TableViewScrollPosition::None);
    rows.rows.erase(rows.rows.begin() + 1);
    rows.rows.insert(rows.rows.begin(), "New");
    rows.rows.insert(rows.rows.begin() + 4, "Newer");
    table->beginUpdates();
    table->deleteRowsAtIndexPaths({{0, 1}}, TableViewRowAnimation::Fade);
    table->insertRowsAtIndexPaths({{0, 0}, {0, 4}}, TableViewRowAnimation::Fade);
    table->endUpdates();
    EXPECT_EQ(table->numberOfRowsInSection(0), 6);
    expectCellsMatchRows(rows);
    // "Row 3" moved from 3 to 3 - 1 (deleted above) + 1 (inserted above) = 3.
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 3}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 3})->isSelected());

    // A delete the data source did not make is refused: the table reloads from the source.
    table->deleteRowsAtIndexPaths({{0, 0}}, TableViewRowAnimation::None);
    EXPECT_EQ(table->numberOfRowsInSection(0), 6);
    expectCellsMatchRows(rows);
    table->deleteRowsAtIndexPaths({{0, 42}}, TableViewRowAnimation::None);
    EXPECT_EQ(table->numberOfRowsInSection(0), 6);
}

TEST_F(TableViewTest, TappingARowSelectsItOnce) {
    Rows rows(5);
    show(rows);
    ASSERT_TRUE(driver.tap("Row 2")) << driver.lastError();
    ASSERT_EQ(rows.selected.size(), 1u);
    EXPECT_EQ(rows.selected[0], (IndexPath{0, 2}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));
    table->allowsSelection = false;
    driver.tap("Row 4");
    EXPECT_EQ(rows.selected.size(), 1u);
}

TEST_F(TableViewTest, SwipeToDeleteReachesTheDataSource) {
    Rows rows(5);
    show(rows);
    ASSERT_TRUE(driver.swipe("left", "Row 3")) << driver.lastError();
    EXPECT_EQ(table->swipeDeleteRow(), (IndexPath{0, 3}));
    EXPECT_TRUE(rows.selected.empty());  // the swipe is no tap
    ASSERT_TRUE(driver.tap("Delete")) << driver.lastError();
    ASSERT_EQ(rows.commits.size(), 1u);
    EXPECT_EQ(rows.commits[0].first, TableViewCellEditingStyle::Delete);
    EXPECT_EQ(rows.commits[0].second, (IndexPath{0, 3}));
    EXPECT_EQ(rows.events, (std::vector<std::string>{"willBeginEditing", "didEndEditing"}));
    EXPECT_FALSE(driver.expect("Row 3"));
    EXPECT_EQ(table->numberOfRowsInSection(0), 4);
    expectCellsMatchRows(rows);

    // A tap elsewhere puts a shown delete button away without selecting or deleting.
    driver.swipe("right", "Row 1");
    ASSERT_TRUE(driver.expect("Delete"));
    driver.tap("Row 4");
    EXPECT_FALSE(driver.expect("Delete"));
    EXPECT_TRUE(rows.selected.empty());
    EXPECT_EQ(rows.commits.size(), 1u);

    // Without commitEditingStyle a swipe deletes nothing.
    rows.deletable = false;
    driver.swipe("left", "Row 2");
    EXPECT_FALSE(driver.expect("Delete"));
}

TEST_F(TableViewTest, EditingModeDeletesThroughTheMinusAndConfirmation) {
    Rows rows(3);
    show(rows);
    table->setEditing(true, false);
    window->layoutIfNeeded();
    auto cell = table->cellForRowAtIndexPath({0, 1});
    ASSERT_NE(cell->editingControl(), nullptr);
    EXPECT_EQ(cell->contentView().frame().x(), 32);
    // Every row shows a "Delete" mark: tap the one of row 1, then its confirmation.
    ASSERT_TRUE(driver.tap(*cell->editingControl())) << driver.lastError();
    ASSERT_TRUE(cell->showingDeleteConfirmation());
    ASSERT_TRUE(driver.tap(*cell->deleteConfirmationButton())) << driver.lastError();
    ASSERT_EQ(rows.commits.size(), 1u);
    EXPECT_EQ(rows.commits[0].second, (IndexPath{0, 1}));
    EXPECT_EQ(rows.rows, (std::vector<std::string>{"Row 0", "Row 2"}));
}

TEST_F(TableViewTest, ScrollToRowPlacesItAndCellsHaveTheirStyles) {
    Rows rows(100);
    show(rows);
    table->scrollToRowAtIndexPath({0, 50}, TableViewScrollPosition::Top, false);
    EXPECT_EQ(table->contentOffset().y, 2200);
    table->scrollToRowAtIndexPath({0, 50}, TableViewScrollPosition::Bottom, false);
    EXPECT_EQ(table->contentOffset().y, 51 * 44 - 440);
    table->scrollToRowAtIndexPath({0, 99}, TableViewScrollPosition::Top, false);
    EXPECT_EQ(table->contentOffset().y, 4400 - 440);  // never past the end

    TableViewCell value1(TableViewCellStyle::Value1, "v");
    value1.textLabel()->setText("Province:");
    value1.detailTextLabel()->setText("Guangdong");
    value1.setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    value1.layoutIfNeeded();
    EXPECT_LT(value1.textLabel()->frame().maxX(), value1.detailTextLabel()->frame().x());
    EXPECT_LT(value1.contentView().frame().maxX(), 320);  // room for the chevron
    TableViewCell plain(TableViewCellStyle::Default);
    EXPECT_EQ(plain.detailTextLabel(), nullptr);
}

}  // namespace
