#pragma once
// A table: sections of rows in a scroll view, plain or grouped. Only the rows on screen have cells;
// cells that scroll away go to a reuse pool by identifier and come back from dequeue. Rows are
// inserted and deleted (checked against the data source's new counts), selected, edited, and
// deleted by a swipe with a confirmation button.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "UI/IndexPath.h"
#include "UI/ScrollView.h"
#include "UI/TableViewCell.h"

namespace ui {

class TableView;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };

// The data source's methods drop the leading "tableView" keyword of the phone's selectors.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView&) { return 1; }
    virtual int numberOfRowsInSection(TableView&, int section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath indexPath) = 0;
    virtual std::optional<std::string> titleForHeaderInSection(TableView&, int section) {
        (void)section;
        return std::nullopt;
    }
    virtual std::optional<std::string> titleForFooterInSection(TableView&, int section) {
        (void)section;
        return std::nullopt;
    }
    virtual std::optional<bool> canEditRowAtIndexPath(TableView&, IndexPath) { return std::nullopt; }
    // Whether the source implements commitEditingStyle: without it rows show no delete control and
    // a swipe deletes nothing, as on the phone.
    virtual bool respondsToCommitEditingStyle() const { return false; }
    virtual void commitEditingStyle(TableView&, TableViewCellEditingStyle style, IndexPath indexPath) {
        (void)style, (void)indexPath;
    }
    virtual std::optional<bool> canMoveRowAtIndexPath(TableView&, IndexPath) { return std::nullopt; }
    virtual void moveRowAtIndexPath(TableView&, IndexPath from, IndexPath to) { (void)from, (void)to; }
    virtual std::vector<std::string> sectionIndexTitlesForTableView(TableView&) { return {}; }
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual std::optional<double> heightForRowAtIndexPath(TableView&, IndexPath) { return std::nullopt; }
    virtual std::optional<double> heightForHeaderInSection(TableView&, int) { return std::nullopt; }
    virtual std::optional<double> heightForFooterInSection(TableView&, int) { return std::nullopt; }
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView&, int) { return nullptr; }
    virtual std::shared_ptr<View> viewForFooterInSection(TableView&, int) { return nullptr; }
    virtual void willDisplayCell(TableView&, TableViewCell&, IndexPath) {}
    // Return the row to select instead, or nullopt to select nothing (default: the row itself).
    virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, IndexPath indexPath) { return indexPath; }
    virtual void didSelectRowAtIndexPath(TableView&, IndexPath) {}
    virtual std::optional<IndexPath> willDeselectRowAtIndexPath(TableView&, IndexPath indexPath) { return indexPath; }
    virtual void didDeselectRowAtIndexPath(TableView&, IndexPath) {}
    virtual void accessoryButtonTappedForRowWithIndexPath(TableView&, IndexPath) {}
    virtual std::optional<TableViewCellEditingStyle> editingStyleForRowAtIndexPath(TableView&, IndexPath) {
        return std::nullopt;
    }
    virtual std::optional<std::string> titleForDeleteConfirmationButtonForRowAtIndexPath(TableView&, IndexPath) {
        return std::nullopt;
    }
    virtual std::optional<bool> shouldIndentWhileEditingRowAtIndexPath(TableView&, IndexPath) { return std::nullopt; }
    // Around a swipe to delete.
    virtual void willBeginEditingRowAtIndexPath(TableView&, IndexPath) {}
    virtual void didEndEditingRowAtIndexPath(TableView&, IndexPath) {}
};

class TableView : public ScrollView {
public:
    explicit TableView(const Rect& frame = Rect(), TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;
    std::string className() const override { return "TableView"; }

    TableViewStyle style() const { return style_; }
    TableViewDataSource* dataSource() const { return dataSource_; }
    void setDataSource(TableViewDataSource* d) { dataSource_ = d, needsReload_ = true, setNeedsLayout(); }
    TableViewDelegate* tableDelegate() const { return delegate_; }
    // Not owned; also the scroll view's delegate.
    void setDelegate(TableViewDelegate* d);

    double rowHeight = 44;
    double sectionHeaderHeight;
    double sectionFooterHeight;
    TableViewCellSeparatorStyle separatorStyle = TableViewCellSeparatorStyle::SingleLine;
    Color separatorColor = Color::white(0.88);
    bool allowsSelection = true;
    bool allowsSelectionDuringEditing = false;

    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> v);
    std::shared_ptr<View> tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<View> v);
    std::shared_ptr<View> tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<View> v);

    // Data.
    void reloadData();
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void reloadSections(const std::set<int>& sections, TableViewRowAnimation animation);
    int numberOfSections() const;
    int numberOfRowsInSection(int section) const;

    // Changes between begin and end are applied together at the end: deletions by the old rows,
    // insertions by the new ones. Outside a pair each call applies at once.
    void beginUpdates();
    void endUpdates();
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void insertSections(const std::set<int>& sections, TableViewRowAnimation animation);
    void deleteSections(const std::set<int>& sections, TableViewRowAnimation animation);

    // Cells.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(IndexPath indexPath);  // null when not on screen
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    std::optional<IndexPath> indexPathForRowAtPoint(Point p);

    // Geometry, in the table's content coordinates.
    Rect rectForSection(int section);
    Rect rectForRowAtIndexPath(IndexPath indexPath);
    Rect rectForHeaderInSection(int section);
    Rect rectForFooterInSection(int section);
    void scrollToRowAtIndexPath(IndexPath indexPath, TableViewScrollPosition position, bool animated);
    void scrollToNearestSelectedRow(TableViewScrollPosition position, bool animated);

    // Selection (no delegate calls, as on the phone).
    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    void selectRowAtIndexPath(std::optional<IndexPath> indexPath, bool animated, TableViewScrollPosition position);
    void deselectRowAtIndexPath(IndexPath indexPath, bool animated);

    // Editing.
    bool isEditing() const { return editing_; }
    void setEditing(bool e) { setEditing(e, false); }
    void setEditing(bool e, bool animated);
    // The row showing a swipe's delete button, if any.
    std::optional<IndexPath> swipeDeleteRow() const { return swipeRow_; }

    // What the user does (touches, and the driver).
    void userSelectRow(IndexPath indexPath);

    // Called by cells.
    void accessoryButtonTapped(TableViewCell& cell);
    void editingControlTapped(TableViewCell& cell);
    void deleteConfirmationTapped(TableViewCell& cell);

    void layoutSubviews() override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

protected:
    void contentOffsetChanged() override { setNeedsLayout(); }
    bool takeHorizontalSwipe(Point start, double dx) override;

private:
    struct Section {
        double y = 0, headerHeight = 0, footerHeight = 0;
        std::vector<double> rowY, rowHeight;
        std::optional<std::string> headerTitle, footerTitle;
        double height() const;
    };
    struct Update {
        bool insert;
        bool section;
        IndexPath path;
    };

    void ensureLoaded();
    void computeGeometry();
    void applyUpdates(std::vector<Update> updates);
    void layoutCells();
    void enqueue(const std::shared_ptr<TableViewCell>& cell);
    std::shared_ptr<TableViewCell> makeCell(IndexPath ip);
    void configureForEditing(TableViewCell& cell, IndexPath ip);
    TableViewCellEditingStyle editingStyleFor(IndexPath ip);
    std::shared_ptr<View> makeHeaderFooter(int section, bool header);
    void hideSwipeDelete();
    // The row's confirmation button: the delegate's title, else the phone's "Delete".
    void showDeleteConfirmation(TableViewCell& cell, IndexPath ip);
    bool valid(IndexPath ip) const;

    TableViewStyle style_;
    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    std::shared_ptr<View> backgroundView_, tableHeaderView_, tableFooterView_;
    std::vector<Section> sections_;
    bool needsReload_ = true;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    std::map<int, std::shared_ptr<View>> headers_, footers_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> reusePool_;
    std::optional<IndexPath> selected_;
    bool editing_ = false;
    std::optional<IndexPath> swipeRow_;
    int updateDepth_ = 0;
    std::vector<Update> pending_;
    // The row a touch went down on, and whether that touch only closed a swipe's delete button.
    std::optional<IndexPath> touchRow_;
    bool touchEaten_ = false;
};

}  // namespace ui
