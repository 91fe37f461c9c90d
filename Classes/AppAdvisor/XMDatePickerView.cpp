/*
 * Draws a sideways strip of dates with a vertical table turned a quarter turn, each slot's content
 * turned back upright. The strip is filled up to whole pages of three slots, and slots past the
 * dates stay blank and refuse a tap. A tap, or a scroll that settles on a page without the
 * selection, sets selectDate_ and tells the delegate; setSelection, setSelectionDate and
 * reSelection make no such call. selectDate_ outlives a reload, so reSelection can find the date's
 * row again.
 */
#include "AppAdvisor/XMDatePickerView.h"

#include <cmath>
#include <numbers>

#include "AppAdvisor/AdvisorStyle.h"
#include "Foundation/Clock.h"
#include "Foundation/DateFormatter.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

namespace {

constexpr const char* kSlotIdentifier = "XMDateSlot";

// A slot of the strip: its content stands upright in the turned table.
class XMDateSlotCell : public ui::TableViewCell {
public:
    XMDateSlotCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kSlotIdentifier) {
        upright_ = std::make_shared<ui::View>(ui::Rect(0, 0, XMDatePickerView::kSlotWidth, 32));
        // The table is turned by -90 degrees and this by +90, which leaves the content level on
        // the screen.
        upright_->setTransform(ui::Transform::rotation(std::numbers::pi / 2));
        upright_->setUserInteractionEnabled(false);
        background_ = std::make_shared<ui::ImageView>(upright_->bounds());
        background_->setImage(ui::Image::imageNamed("meirituijian_date_bg.png"));
        upright_->addSubview(background_);
        label_ = std::make_shared<ui::Label>(upright_->bounds());
        label_->setFont(ui::Font::systemFontOfSize(13));
        label_->setTextColor(ui::Color::black());
        label_->setBackgroundColor(ui::Color::clear());
        label_->setTextAlignment(ui::TextAlignment::Center);
        upright_->addSubview(label_);
        contentView().addSubview(upright_);
        setBackgroundColor(ui::Color::clear());
        contentView().setBackgroundColor(ui::Color::clear());
        selectionStyle = ui::TableViewCellSelectionStyle::Gray;
    }
    std::string className() const override { return "XMDateSlotCell"; }
    void show(const std::string& date) {
        holdsDate_ = !date.empty();
        label_->setText(holdsDate_ ? XMDatePickerView::slotText(date) : std::string());
        updateBackground();
    }
    // The selected look stands upright with the slot's content: a slot holding a date shows the
    // selected picture, an empty one only the grey of the selection.
    void setSelected(bool selected, bool animated) override {
        // The base call comes first because updateBackground asks isSelected() for the new state.
        ui::TableViewCell::setSelected(selected, animated);
        updateBackground();
    }
    // Black reads on the pale slot, not on the selection's green: the selected date is white.
    void updateBackground() {
        const bool marked = isSelected() && holdsDate_;
        background_->setImage(ui::Image::imageNamed(marked ? "meirituijian_date_click_bg.png" : "meirituijian_date_bg.png"));
        label_->setTextColor(marked ? ui::Color::whiteColor() : ui::Color::black());
    }
    void layoutSubviews() override {
        ui::TableViewCell::layoutSubviews();
        upright_->setCenter(ui::Point(bounds().midX(), bounds().midY()));
    }

private:
    std::shared_ptr<ui::View> upright_;
    std::shared_ptr<ui::ImageView> background_;
    std::shared_ptr<ui::Label> label_;
    bool holdsDate_ = false;
};

}  // namespace

XMDatePickerView::XMDatePickerView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::clear());
    // Width and height are swapped because the turn swaps them back: a frame of 320 by 32 needs a
    // table 32 wide and 320 high, placed by the shared centre.
    dateSelectView_ = std::make_shared<ui::TableView>(ui::Rect(0, 0, frame.height(), frame.width()));
    dateSelectView_->setTransform(ui::Transform::rotation(-std::numbers::pi / 2));
    dateSelectView_->setCenter(ui::Point(frame.width() / 2, frame.height() / 2));
    dateSelectView_->setBackgroundColor(ui::Color::clear());
    dateSelectView_->pagingEnabled = true;
    dateSelectView_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    dateSelectView_->showsVerticalScrollIndicator = false;
    dateSelectView_->setDataSource(this);
    dateSelectView_->setDelegate(this);
    addSubview(dateSelectView_);
}

XMDatePickerView::~XMDatePickerView() {
    // The table is shared and may outlive this view, so its bare pointers here are cleared.
    dateSelectView_->setDataSource(nullptr);
    dateSelectView_->setDelegate(nullptr);
}

void XMDatePickerView::layoutSubviews() { dateSelectView_->setCenter(ui::Point(bounds().midX(), bounds().midY())); }

std::string XMDatePickerView::slotText(const std::string& date) {
    fnd::DateFormatter parse;
    parse.setDateFormat("yyyy-MM-dd");
    auto midnight = parse.dateFromString(date);
    if (!midnight) return date;
    // Days from now to the date's midnight, below zero for the past. At 15:00 today's midnight is
    // -0.625, yesterday's -1.625 and the one before -2.625, which pick the three fixed texts;
    // tomorrow's, 0.375, gets the date format.
    const double d = midnight->since(fnd::Clock::now()) / 86400.0;
    if (d <= 0 && d > -1) return advisor::text("TodayRecommmend");
    if (d <= -1 && d > -2) return advisor::text("YesterdayRecommmend");
    if (d <= -2 && d > -3) return advisor::text("TwodayAgoRecommmend");
    fnd::DateFormatter shown;
    shown.setDateFormat(advisor::text("RecommmendDateFormat"));
    return shown.stringFromDate(*midnight);
}

int XMDatePickerView::slotCount() const {
    const int n = int(dateArray_.size());
    // Rounds up to a multiple of three, so paging ends on a full page: 0 dates give 3 slots, 3
    // give 3, 4 give 6.
    return std::max(3, (n + 2) / 3 * 3);
}

void XMDatePickerView::reloadData() {
    // Forgets the last row seen, so the next scroll can ask for more dates even when it ends on
    // the same row.
    curcell_ = -1;
    dateSelectView_->reloadData();
}

int XMDatePickerView::numberOfRowsInSection(ui::TableView&, int) { return slotCount(); }

std::shared_ptr<ui::TableViewCell> XMDatePickerView::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    auto cell = std::dynamic_pointer_cast<XMDateSlotCell>(table.dequeueReusableCellWithIdentifier(kSlotIdentifier));
    if (!cell) cell = std::make_shared<XMDateSlotCell>();
    cell->show(std::size_t(ip.row) < dateArray_.size() ? dateArray_[std::size_t(ip.row)] : std::string());
    return cell;
}

std::optional<ui::IndexPath> XMDatePickerView::willSelectRowAtIndexPath(ui::TableView&, ui::IndexPath ip) {
    // Refuses the blank slots at the end, which lets didSelectRowAtIndexPath index dateArray_
    // without a check.
    if (ip.row < 0 || std::size_t(ip.row) >= dateArray_.size()) return std::nullopt;
    return ip;
}

void XMDatePickerView::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath ip) {
    selectDate_ = dateArray_[std::size_t(ip.row)];
    if (delegate_) delegate_->datePickerViewDidSelectRow(*this, ip.row, selectDate_);
}

void XMDatePickerView::selectRow(std::size_t index, bool scroll, bool animated) {
    dateSelectView_->selectRowAtIndexPath(ui::IndexPath{0, int(index)}, animated,
                                          scroll ? ui::TableViewScrollPosition::Middle : ui::TableViewScrollPosition::None);
}

bool XMDatePickerView::setSelection(std::size_t index, bool scrollTo) {
    auto selected = dateSelectView_->indexPathForSelectedRow();
    // False means nothing was changed: the row is already selected or no such date exists.
    if ((selected && std::size_t(selected->row) == index) || index >= dateArray_.size()) return false;
    selectDate_ = dateArray_[index];
    selectRow(index, scrollTo, scrollTo);
    return true;
}

bool XMDatePickerView::setSelectionDate(const std::string& date) {
    // Compared with the remembered date, not the table's row, so this does not bring back a
    // selection lost in a reload; reSelection does.
    if (date == selectDate_) return false;
    auto it = std::find(dateArray_.begin(), dateArray_.end(), date);
    if (it == dateArray_.end()) return false;
    return setSelection(std::size_t(it - dateArray_.begin()), true);
}

void XMDatePickerView::reSelection() {
    auto it = std::find(dateArray_.begin(), dateArray_.end(), selectDate_);
    if (it != dateArray_.end()) selectRow(std::size_t(it - dateArray_.begin()), false, false);
}

std::size_t XMDatePickerView::getSelection() const {
    auto selected = dateSelectView_->indexPathForSelectedRow();
    // Row 0 also stands for no selection, so scrollViewDidEndDecelerating takes an unselected
    // table as having its choice on the first page.
    return selected ? std::size_t(selected->row) : 0;
}

void XMDatePickerView::scrollViewDidEndDecelerating(ui::ScrollView&) {
    const double y = dateSelectView_->contentOffset().y;
    // Rounds the offset to the nearest page of 320 points: 0 gives page 0, 320 gives floor(0.5) +
    // 1 = 1 and so row 3, 640 gives page 2 and row 6.
    const int page = int(std::floor((y - 160) / 320)) + 1;
    const std::size_t first = std::size_t(std::max(0, 3 * page));
    if (first >= dateArray_.size()) return;
    const std::size_t selected = getSelection();
    // A choice within the three slots of this page stands: with first at 3, rows 3 to 5 are left
    // alone.
    if (selected >= first && selected < first + 3) return;
    selectDate_ = dateArray_[first];
    if (delegate_) delegate_->datePickerViewDidSelectRow(*this, int(first), selectDate_);
    selectRow(first, false, false);
}

void XMDatePickerView::scrollViewDidScroll(ui::ScrollView&) {
    const auto visible = dateSelectView_->indexPathsForVisibleRows();
    if (visible.empty()) return;
    const int last = visible.back().row;
    // Scrolling reports many small steps; this asks the delegate once when the last slot comes
    // into view, not at each step.
    if (last == curcell_) return;
    curcell_ = last;
    if (last == slotCount() - 1 && delegate_) delegate_->needMoreDate(*this);
}
