#include "UI/TableView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/SystemText.h"

namespace ui {

namespace {
constexpr double kGroupedInset = 10;
constexpr double kGroupedTitleHeight = 36;
constexpr double kUpdateAnimation = 0.3;

// The label a section title becomes.
class SectionTitleView : public View {
public:
    SectionTitleView(const std::string& title, bool grouped, bool header) {
        setBackgroundColor(grouped ? Color::clear() : Color(0.6, 0.65, 0.7, 0.9));
        label_ = std::make_shared<Label>();
        label_->setText(title);
        label_->setBackgroundColor(Color::clear());
        label_->setFont(grouped && header ? Font::boldSystemFontOfSize(17) : Font::boldSystemFontOfSize(grouped ? 15 : 18));
        label_->setTextColor(grouped ? Color(0.3, 0.34, 0.42) : Color::whiteColor());
        if (grouped && !header) label_->setTextAlignment(TextAlignment::Center);
        addSubview(label_);
        grouped_ = grouped;
    }
    std::string className() const override { return "TableSectionTitle"; }
    void layoutSubviews() override {
        double inset = grouped_ ? 20 : 12;
        label_->setFrame(Rect(inset, 0, std::max(0.0, bounds().width() - 2 * inset), bounds().height()));
    }

private:
    std::shared_ptr<Label> label_;
    bool grouped_;
};
}  // namespace

double TableView::Section::height() const {
    double rows = rowY.empty() ? 0 : rowY.back() + rowHeight.back() - rowY.front();
    return headerHeight + rows + footerHeight;
}

TableView::TableView(const Rect& frame, TableViewStyle style) : ScrollView(frame), style_(style) {
    bool grouped = style == TableViewStyle::Grouped;
    sectionHeaderHeight = grouped ? 10 : 22;
    sectionFooterHeight = grouped ? 10 : 22;
    alwaysBounceVertical = true;
    setBackgroundColor(grouped ? Color(0.77, 0.8, 0.85) : Color::whiteColor());
}

TableView::~TableView() = default;

void TableView::setDelegate(TableViewDelegate* d) {
    delegate_ = d;
    ScrollView::setDelegate(d);
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setBackgroundView(std::shared_ptr<View> v) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(v);
    if (backgroundView_) insertSubview(backgroundView_, 0);
    setNeedsLayout();
}

void TableView::setTableHeaderView(std::shared_ptr<View> v) {
    if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(v);
    if (tableHeaderView_) addSubview(tableHeaderView_);
    if (!needsReload_) computeGeometry();
    setNeedsLayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> v) {
    if (tableFooterView_) tableFooterView_->removeFromSuperview();
    tableFooterView_ = std::move(v);
    if (tableFooterView_) addSubview(tableFooterView_);
    if (!needsReload_) computeGeometry();
    setNeedsLayout();
}

void TableView::ensureLoaded() {
    if (needsReload_) reloadData();
}

void TableView::reloadData() {
    needsReload_ = false;
    for (auto& [ip, cell] : visible_) enqueue(cell);
    visible_.clear();
    for (auto& [s, v] : headers_) v->removeFromSuperview();
    for (auto& [s, v] : footers_) v->removeFromSuperview();
    headers_.clear(), footers_.clear();
    selected_.reset();
    swipeRow_.reset();
    computeGeometry();
    setNeedsLayout();
}

std::shared_ptr<View> TableView::makeHeaderFooter(int section, bool header) {
    std::shared_ptr<View> v;
    if (delegate_) v = header ? delegate_->viewForHeaderInSection(*this, section) : delegate_->viewForFooterInSection(*this, section);
    if (v) return v;
    const Section& s = sections_[std::size_t(section)];
    const auto& title = header ? s.headerTitle : s.footerTitle;
    if (!title || title->empty()) return nullptr;
    return std::make_shared<SectionTitleView>(*title, style_ == TableViewStyle::Grouped, header);
}

void TableView::computeGeometry() {
    int count = dataSource_ ? std::max(0, dataSource_->numberOfSectionsInTableView(*this)) : 0;
    bool grouped = style_ == TableViewStyle::Grouped;
    sections_.assign(std::size_t(count), Section{});
    for (auto& [s, v] : headers_) v->removeFromSuperview();
    for (auto& [s, v] : footers_) v->removeFromSuperview();
    headers_.clear(), footers_.clear();

    double y = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
    for (int s = 0; s < count; ++s) {
        Section& sec = sections_[std::size_t(s)];
        sec.y = y;
        sec.headerTitle = dataSource_->titleForHeaderInSection(*this, s);
        sec.footerTitle = dataSource_->titleForFooterInSection(*this, s);
        if (auto h = makeHeaderFooter(s, true)) headers_[s] = h;
        if (auto f = makeHeaderFooter(s, false)) footers_[s] = f;
        auto pick = [&](std::optional<double> asked, bool hasView, bool hasTitle, double standard) {
            if (asked) return std::max(0.0, *asked);
            if (hasTitle && grouped) return std::max(standard, kGroupedTitleHeight);
            if (hasView || hasTitle) return standard;
            return grouped ? standard : 0.0;
        };
        sec.headerHeight = pick(delegate_ ? delegate_->heightForHeaderInSection(*this, s) : std::nullopt,
                                headers_.count(s) > 0, sec.headerTitle && !sec.headerTitle->empty(), sectionHeaderHeight);
        sec.footerHeight = pick(delegate_ ? delegate_->heightForFooterInSection(*this, s) : std::nullopt,
                                footers_.count(s) > 0, sec.footerTitle && !sec.footerTitle->empty(), sectionFooterHeight);
        y += sec.headerHeight;
        int rows = std::max(0, dataSource_->numberOfRowsInSection(*this, s));
        sec.rowY.reserve(std::size_t(rows));
        sec.rowHeight.reserve(std::size_t(rows));
        for (int r = 0; r < rows; ++r) {
            double h = rowHeight;
            if (delegate_)
                if (auto asked = delegate_->heightForRowAtIndexPath(*this, {s, r})) h = std::max(0.0, *asked);
            sec.rowY.push_back(y);
            sec.rowHeight.push_back(h);
            y += h;
        }
        y += sec.footerHeight;
    }
    for (auto& [s, v] : headers_) addSubview(v);
    for (auto& [s, v] : footers_) addSubview(v);
    if (tableFooterView_) y += tableFooterView_->frame().height();
    setContentSize({bounds().width(), y});
}

int TableView::numberOfSections() const {
    const_cast<TableView*>(this)->ensureLoaded();
    return int(sections_.size());
}

int TableView::numberOfRowsInSection(int section) const {
    const_cast<TableView*>(this)->ensureLoaded();
    if (section < 0 || section >= int(sections_.size())) return 0;
    return int(sections_[std::size_t(section)].rowY.size());
}

bool TableView::valid(IndexPath ip) const {
    return ip.section >= 0 && ip.section < int(sections_.size()) && ip.row >= 0 &&
           ip.row < int(sections_[std::size_t(ip.section)].rowY.size());
}

// ---- Cells --------------------------------------------------------------------------------------

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto it = reusePool_.find(identifier);
    if (it == reusePool_.end() || it->second.empty()) return nullptr;
    auto cell = it->second.back();
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell) {
    cell->removeFromSuperview();
    cell->setAlpha(1);
    if (!cell->reuseIdentifier().empty()) reusePool_[cell->reuseIdentifier()].push_back(cell);
}

TableViewCellEditingStyle TableView::editingStyleFor(IndexPath ip) {
    if (!dataSource_) return TableViewCellEditingStyle::None;
    if (dataSource_->canEditRowAtIndexPath(*this, ip) == std::optional<bool>(false)) return TableViewCellEditingStyle::None;
    if (delegate_)
        if (auto s = delegate_->editingStyleForRowAtIndexPath(*this, ip)) return *s;
    return dataSource_->respondsToCommitEditingStyle() ? TableViewCellEditingStyle::Delete : TableViewCellEditingStyle::None;
}

void TableView::configureForEditing(TableViewCell& cell, IndexPath ip) {
    cell.setEditingStyleForTable(editing_ ? editingStyleFor(ip) : TableViewCellEditingStyle::None);
    if (delegate_)
        if (auto indent = delegate_->shouldIndentWhileEditingRowAtIndexPath(*this, ip)) cell.shouldIndentWhileEditing = *indent;
    cell.setEditing(editing_, false);
}

std::shared_ptr<TableViewCell> TableView::makeCell(IndexPath ip) {
    auto cell = dataSource_->cellForRowAtIndexPath(*this, ip);
    if (!cell) {
        // The phone stops the app here; a blank row keeps the table usable and the fault visible.
        std::fprintf(stderr, "TableView: the data source gave no cell for row %s\n", ip.description().c_str());
        cell = std::make_shared<TableViewCell>();
    }
    cell->setSelected(selected_ == ip, false);
    configureForEditing(*cell, ip);
    return cell;
}

void TableView::layoutSubviews() {
    ensureLoaded();
    layoutCells();
}

void TableView::layoutCells() {
    Rect b = bounds();
    double w = b.width();
    bool grouped = style_ == TableViewStyle::Grouped;
    if (backgroundView_) backgroundView_->setFrame(b);
    if (tableHeaderView_) tableHeaderView_->setFrame(Rect(0, 0, w, tableHeaderView_->frame().height()));
    double end = 0;
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        const Section& sec = sections_[s];
        if (auto it = headers_.find(int(s)); it != headers_.end()) it->second->setFrame(Rect(0, sec.y, w, sec.headerHeight));
        double footerY = sec.y + sec.height() - sec.footerHeight;
        if (auto it = footers_.find(int(s)); it != footers_.end()) it->second->setFrame(Rect(0, footerY, w, sec.footerHeight));
        end = sec.y + sec.height();
    }
    if (tableFooterView_) {
        if (sections_.empty() && tableHeaderView_) end = tableHeaderView_->frame().height();
        tableFooterView_->setFrame(Rect(0, end, w, tableFooterView_->frame().height()));
    }

    // The rows on screen.
    std::vector<IndexPath> wanted;
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        const Section& sec = sections_[s];
        if (sec.rowY.empty()) continue;
        double top = sec.rowY.front(), bottom = sec.rowY.back() + sec.rowHeight.back();
        if (bottom <= b.minY() || top >= b.maxY()) continue;
        // First row whose bottom is below the top of the bounds.
        auto first = std::upper_bound(sec.rowY.begin(), sec.rowY.end(), b.minY());
        std::size_t r = first == sec.rowY.begin() ? 0 : std::size_t(first - sec.rowY.begin()) - 1;
        for (; r < sec.rowY.size() && sec.rowY[r] < b.maxY(); ++r)
            if (sec.rowY[r] + sec.rowHeight[r] > b.minY() && sec.rowHeight[r] > 0) wanted.push_back({int(s), int(r)});
    }
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (!std::binary_search(wanted.begin(), wanted.end(), it->first)) {
            enqueue(it->second);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    for (const IndexPath& ip : wanted) {
        const Section& sec = sections_[std::size_t(ip.section)];
        Rect f(0, sec.rowY[std::size_t(ip.row)], w, sec.rowHeight[std::size_t(ip.row)]);
        if (grouped) f = Rect(kGroupedInset, f.y(), std::max(0.0, w - 2 * kGroupedInset), f.height());
        auto it = visible_.find(ip);
        if (it != visible_.end()) {
            it->second->setFrame(f);
            continue;
        }
        auto cell = makeCell(ip);
        cell->setFrame(f);
        // Cells go below the section headers and footers.
        std::size_t index = backgroundView_ ? 1 : 0;
        insertSubview(cell, index);
        visible_[ip] = cell;
        if (delegate_) delegate_->willDisplayCell(*this, *cell, ip);
    }
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(IndexPath ip) {
    layoutIfNeeded();
    auto it = visible_.find(ip);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
    layoutIfNeeded();
    std::vector<std::shared_ptr<TableViewCell>> out;
    for (auto& [ip, cell] : visible_) out.push_back(cell);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    layoutIfNeeded();
    std::vector<IndexPath> out;
    for (auto& [ip, cell] : visible_) out.push_back(ip);
    return out;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
    for (auto& [ip, c] : visible_)
        if (c.get() == &cell) return ip;
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) {
    ensureLoaded();
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        const Section& sec = sections_[s];
        if (sec.rowY.empty() || p.y < sec.rowY.front() || p.y >= sec.rowY.back() + sec.rowHeight.back()) continue;
        auto it = std::upper_bound(sec.rowY.begin(), sec.rowY.end(), p.y);
        std::size_t r = std::size_t(it - sec.rowY.begin()) - 1;
        if (p.y < sec.rowY[r] + sec.rowHeight[r]) return IndexPath{int(s), int(r)};
    }
    return std::nullopt;
}

// ---- Geometry -----------------------------------------------------------------------------------

Rect TableView::rectForSection(int section) {
    ensureLoaded();
    if (section < 0 || section >= int(sections_.size())) return Rect();
    const Section& sec = sections_[std::size_t(section)];
    return Rect(0, sec.y, bounds().width(), sec.height());
}

Rect TableView::rectForRowAtIndexPath(IndexPath ip) {
    ensureLoaded();
    if (!valid(ip)) return Rect();
    const Section& sec = sections_[std::size_t(ip.section)];
    return Rect(0, sec.rowY[std::size_t(ip.row)], bounds().width(), sec.rowHeight[std::size_t(ip.row)]);
}

Rect TableView::rectForHeaderInSection(int section) {
    ensureLoaded();
    if (section < 0 || section >= int(sections_.size())) return Rect();
    const Section& sec = sections_[std::size_t(section)];
    return Rect(0, sec.y, bounds().width(), sec.headerHeight);
}

Rect TableView::rectForFooterInSection(int section) {
    ensureLoaded();
    if (section < 0 || section >= int(sections_.size())) return Rect();
    const Section& sec = sections_[std::size_t(section)];
    return Rect(0, sec.y + sec.height() - sec.footerHeight, bounds().width(), sec.footerHeight);
}

void TableView::scrollToRowAtIndexPath(IndexPath ip, TableViewScrollPosition position, bool animated) {
    Rect r = rectForRowAtIndexPath(ip);
    if (r.isEmpty() && !valid(ip)) return;
    double h = bounds().height();
    Point off = contentOffset();
    switch (position) {
    case TableViewScrollPosition::None: scrollRectToVisible(r, animated); return;
    case TableViewScrollPosition::Top: off.y = r.minY(); break;
    case TableViewScrollPosition::Middle: off.y = r.midY() - h / 2; break;
    case TableViewScrollPosition::Bottom: off.y = r.maxY() - h; break;
    }
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    off.y = std::clamp(off.y, lo.y, hi.y);
    setContentOffset(off, animated);
}

void TableView::scrollToNearestSelectedRow(TableViewScrollPosition position, bool animated) {
    if (selected_) scrollToRowAtIndexPath(*selected_, position, animated);
}

// ---- Selection ----------------------------------------------------------------------------------

void TableView::selectRowAtIndexPath(std::optional<IndexPath> ip, bool animated, TableViewScrollPosition position) {
    ensureLoaded();
    if (selected_) {
        if (auto it = visible_.find(*selected_); it != visible_.end()) it->second->setSelected(false, animated);
        selected_.reset();
    }
    if (!ip || !valid(*ip)) return;
    selected_ = *ip;
    if (auto it = visible_.find(*ip); it != visible_.end()) it->second->setSelected(true, animated);
    if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(*ip, position, animated);
}

void TableView::deselectRowAtIndexPath(IndexPath ip, bool animated) {
    if (selected_ != ip) return;
    selected_.reset();
    if (auto it = visible_.find(ip); it != visible_.end()) it->second->setSelected(false, animated);
}

void TableView::userSelectRow(IndexPath ip) {
    ensureLoaded();
    if (!valid(ip)) return;
    if (editing_ ? !allowsSelectionDuringEditing : !allowsSelection) return;
    auto keep = sharedFromThis();
    std::optional<IndexPath> target = delegate_ ? delegate_->willSelectRowAtIndexPath(*this, ip) : ip;
    if (!target || !valid(*target)) return;
    if (selected_ && *selected_ != *target) {
        IndexPath old = *selected_;
        std::optional<IndexPath> leaving = delegate_ ? delegate_->willDeselectRowAtIndexPath(*this, old) : old;
        if (leaving) {
            deselectRowAtIndexPath(*leaving, false);
            if (delegate_) delegate_->didDeselectRowAtIndexPath(*this, *leaving);
        }
    }
    selectRowAtIndexPath(*target, false, TableViewScrollPosition::None);
    if (delegate_) delegate_->didSelectRowAtIndexPath(*this, *target);
}

void TableView::touchesBegan(const TouchSet& touches, const Event&) {
    touchRow_.reset();
    touchEaten_ = false;
    if (touches.empty()) return;
    if (swipeRow_) {
        // A touch anywhere else first puts the delete button away, and does nothing more.
        hideSwipeDelete();
        touchEaten_ = true;
        return;
    }
    if (editing_ ? !allowsSelectionDuringEditing : !allowsSelection) return;
    touchRow_ = indexPathForRowAtPoint(touches.front()->locationInView(this));
    if (touchRow_)
        if (auto it = visible_.find(*touchRow_); it != visible_.end()) it->second->setHighlighted(true, false);
}

void TableView::touchesMoved(const TouchSet&, const Event&) {}

void TableView::touchesEnded(const TouchSet& touches, const Event& event) {
    if (touchEaten_ || !touchRow_) {
        touchesCancelled(touches, event);
        return;
    }
    IndexPath ip = *touchRow_;
    touchRow_.reset();
    if (auto it = visible_.find(ip); it != visible_.end()) it->second->setHighlighted(false, false);
    userSelectRow(ip);
}

void TableView::touchesCancelled(const TouchSet&, const Event&) {
    if (touchRow_)
        if (auto it = visible_.find(*touchRow_); it != visible_.end()) it->second->setHighlighted(false, false);
    touchRow_.reset();
    touchEaten_ = false;
}

// ---- Editing ------------------------------------------------------------------------------------

void TableView::setEditing(bool e, bool animated) {
    ensureLoaded();
    if (swipeRow_) hideSwipeDelete();
    if (e == editing_) return;
    editing_ = e;
    auto cells = visible_;
    for (auto& [ip, cell] : cells) {
        cell->setEditingStyleForTable(e ? editingStyleFor(ip) : TableViewCellEditingStyle::None);
        cell->setEditing(e, animated);
    }
    setNeedsLayout();
}

void TableView::hideSwipeDelete() {
    if (!swipeRow_) return;
    IndexPath ip = *swipeRow_;
    swipeRow_.reset();
    if (auto it = visible_.find(ip); it != visible_.end()) it->second->hideDeleteConfirmation();
    if (delegate_) delegate_->didEndEditingRowAtIndexPath(*this, ip);
}

bool TableView::takeHorizontalSwipe(Point start, double) {
    if (editing_ || !dataSource_ || !dataSource_->respondsToCommitEditingStyle()) return false;
    auto ip = indexPathForRowAtPoint(start);
    if (!ip || editingStyleFor(*ip) != TableViewCellEditingStyle::Delete) return false;
    bool same = swipeRow_ == ip;
    hideSwipeDelete();
    if (same) return true;
    auto cell = cellForRowAtIndexPath(*ip);
    if (!cell) return false;
    if (delegate_) delegate_->willBeginEditingRowAtIndexPath(*this, *ip);
    swipeRow_ = *ip;
    showDeleteConfirmation(*cell, *ip);
    return true;
}

void TableView::editingControlTapped(TableViewCell& cell) {
    auto ip = indexPathForCell(cell);
    if (!ip || !dataSource_) return;
    if (cell.editingStyle() == TableViewCellEditingStyle::Insert) {
        auto keep = cell.sharedFromThis();
        dataSource_->commitEditingStyle(*this, TableViewCellEditingStyle::Insert, *ip);
        return;
    }
    if (cell.showingDeleteConfirmation()) {
        cell.hideDeleteConfirmation();
        return;
    }
    showDeleteConfirmation(cell, *ip);
}

void TableView::showDeleteConfirmation(TableViewCell& cell, IndexPath ip) {
    if (delegate_)
        if (auto title = delegate_->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, ip))
            return cell.showDeleteConfirmation(*title);
    cell.showDeleteConfirmation(systemText("Delete"));
    labelInEnglish(*cell.deleteConfirmationButton(), "Delete");
}

void TableView::deleteConfirmationTapped(TableViewCell& cell) {
    auto ip = indexPathForCell(cell);
    if (!ip || !dataSource_) return;
    auto keep = cell.sharedFromThis();
    auto keepTable = sharedFromThis();
    bool swiped = swipeRow_ == ip;
    swipeRow_.reset();
    cell.hideDeleteConfirmation();
    dataSource_->commitEditingStyle(*this, TableViewCellEditingStyle::Delete, *ip);
    if (swiped && delegate_) delegate_->didEndEditingRowAtIndexPath(*this, *ip);
}

void TableView::accessoryButtonTapped(TableViewCell& cell) {
    if (auto ip = indexPathForCell(cell); ip && delegate_) delegate_->accessoryButtonTappedForRowWithIndexPath(*this, *ip);
}

// ---- Updates ------------------------------------------------------------------------------------

void TableView::beginUpdates() {
    ensureLoaded();
    ++updateDepth_;
}

void TableView::endUpdates() {
    if (updateDepth_ == 0) return;
    if (--updateDepth_ > 0) return;
    auto updates = std::move(pending_);
    pending_.clear();
    applyUpdates(std::move(updates));
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation) {
    ensureLoaded();
    for (auto& p : paths) pending_.push_back({true, false, p});
    if (updateDepth_ == 0) beginUpdates(), endUpdates();
    (void)animation;
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation) {
    ensureLoaded();
    for (auto& p : paths) pending_.push_back({false, false, p});
    if (updateDepth_ == 0) beginUpdates(), endUpdates();
    (void)animation;
}

void TableView::insertSections(const std::set<int>& sections, TableViewRowAnimation animation) {
    ensureLoaded();
    for (int s : sections) pending_.push_back({true, true, {s, 0}});
    if (updateDepth_ == 0) beginUpdates(), endUpdates();
    (void)animation;
}

void TableView::deleteSections(const std::set<int>& sections, TableViewRowAnimation animation) {
    ensureLoaded();
    for (int s : sections) pending_.push_back({false, true, {s, 0}});
    if (updateDepth_ == 0) beginUpdates(), endUpdates();
    (void)animation;
}

void TableView::applyUpdates(std::vector<Update> updates) {
    if (updates.empty()) return;
    std::set<int> delSections, insSections;
    std::set<IndexPath> delRows, insRows;
    for (auto& u : updates) {
        if (u.section) (u.insert ? insSections : delSections).insert(u.path.section);
        else (u.insert ? insRows : delRows).insert(u.path);
    }
    int oldCount = int(sections_.size());
    int newCount = dataSource_ ? std::max(0, dataSource_->numberOfSectionsInTableView(*this)) : 0;

    // Check the data source's new counts against the changes, as the phone does.
    std::string fault;
    if (newCount != oldCount + int(insSections.size()) - int(delSections.size())) {
        fault = "sections: " + std::to_string(oldCount) + " before, " + std::to_string(newCount) + " after";
    }
    for (auto& ip : delRows)
        if (!valid(ip) || delSections.count(ip.section)) fault = "deleted row " + ip.description() + " does not exist";
    // Old section index -> new section index (or -1 when deleted).
    std::vector<int> sectionMap(std::size_t(std::max(0, oldCount)), -1);
    if (fault.empty()) {
        int next = 0;
        for (int s = 0; s < oldCount; ++s) {
            if (delSections.count(s)) continue;
            while (insSections.count(next)) ++next;
            sectionMap[std::size_t(s)] = next++;
        }
        for (int s = 0; s < oldCount && fault.empty(); ++s) {
            int ns = sectionMap[std::size_t(s)];
            if (ns < 0) continue;
            int before = int(sections_[std::size_t(s)].rowY.size());
            int deleted = int(std::count_if(delRows.begin(), delRows.end(), [&](auto& ip) { return ip.section == s; }));
            int inserted = int(std::count_if(insRows.begin(), insRows.end(), [&](auto& ip) { return ip.section == ns; }));
            int after = ns < newCount ? dataSource_->numberOfRowsInSection(*this, ns) : -1;
            if (after != before - deleted + inserted)
                fault = "section " + std::to_string(ns) + ": " + std::to_string(before) + " rows before, " +
                        std::to_string(after) + " after, " + std::to_string(inserted) + " inserted, " +
                        std::to_string(deleted) + " deleted";
        }
    }
    if (!fault.empty()) {
        std::fprintf(stderr, "TableView: invalid update (%s); reloading the whole table\n", fault.c_str());
        reloadData();
        return;
    }

    auto remap = [&](IndexPath ip) -> std::optional<IndexPath> {
        if (delRows.count(ip)) return std::nullopt;
        int ns = ip.section < oldCount ? sectionMap[std::size_t(ip.section)] : -1;
        if (ns < 0) return std::nullopt;
        int row = ip.row - int(std::count_if(delRows.begin(), delRows.end(),
                                             [&](auto& d) { return d.section == ip.section && d.row < ip.row; }));
        for (auto& ins : insRows)
            if (ins.section == ns && ins.row <= row) ++row;
        return IndexPath{ns, row};
    };
    std::map<IndexPath, std::shared_ptr<TableViewCell>> moved;
    for (auto& [ip, cell] : visible_) {
        if (auto to = remap(ip)) moved[*to] = cell;
        else enqueue(cell);
    }
    visible_ = std::move(moved);
    if (selected_) selected_ = remap(*selected_);
    if (swipeRow_) {
        auto to = remap(*swipeRow_);
        if (!to) swipeRow_.reset();
        else swipeRow_ = to;
    }
    // Rows that stay slide to their new places.
    View::animate(kUpdateAnimation, [&] {
        computeGeometry();
        layoutCells();
    });
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation) {
    ensureLoaded();
    for (auto& ip : paths) {
        auto it = visible_.find(ip);
        if (it == visible_.end()) continue;
        enqueue(it->second);
        visible_.erase(it);
    }
    computeGeometry();
    layoutCells();
}

void TableView::reloadSections(const std::set<int>& sections, TableViewRowAnimation) {
    ensureLoaded();
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (sections.count(it->first.section)) {
            enqueue(it->second);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    computeGeometry();
    layoutCells();
}

}  // namespace ui
