#pragma once
// The daily list's strip of recommendation dates: slots 107 points wide, three to a page, in a
// table turned on its side; "today", "yesterday", "the day before" or the date. Only slots holding a
// date can be chosen; reaching the last slot asks for more dates.
#include <memory>
#include <string>
#include <vector>

#include "UI/TableView.h"

class XMDatePickerView;

class XMDatePickerDelegate {
public:
    virtual ~XMDatePickerDelegate() = default;
    virtual void datePickerViewDidSelectRow(XMDatePickerView& picker, int row, const std::string& date) = 0;
    virtual void needMoreDate(XMDatePickerView& picker) = 0;
};

class XMDatePickerView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr double kSlotWidth = 107;

    explicit XMDatePickerView(const ui::Rect& frame);
    ~XMDatePickerView() override;
    std::string className() const override { return "XMDatePickerView"; }

    // Dates "yyyy-MM-dd", one per distinct date of the list, in list order.
    std::vector<std::string>& dateArray() { return dateArray_; }
    const std::string& selectDate() const { return selectDate_; }
    XMDatePickerDelegate* delegate() const { return delegate_; }
    void setDelegate(XMDatePickerDelegate* d) { delegate_ = d; }  // not owned
    ui::TableView& dateSelectView() const { return *dateSelectView_; }
    void reloadData();

    // False when the index is selected already or holds no date.
    bool setSelection(std::size_t index, bool scrollTo);
    bool setSelectionDate(const std::string& date);
    void reSelection();
    // The selected slot, 0 when none.
    std::size_t getSelection() const;
    // The number of slots: the dates rounded up to a multiple of three, at least three.
    int slotCount() const;
    // The text of a date's slot.
    static std::string slotText(const std::string& date);

    void layoutSubviews() override;
    // Data source and delegate of the strip.
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath ip) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return kSlotWidth; }
    std::optional<ui::IndexPath> willSelectRowAtIndexPath(ui::TableView&, ui::IndexPath ip) override;
    void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath ip) override;
    void scrollViewDidEndDecelerating(ui::ScrollView&) override;
    void scrollViewDidScroll(ui::ScrollView&) override;

private:
    void selectRow(std::size_t index, bool scroll, bool animated);
    std::shared_ptr<ui::TableView> dateSelectView_;
    std::vector<std::string> dateArray_;
    std::string selectDate_;
    XMDatePickerDelegate* delegate_ = nullptr;
    int curcell_ = -1;
};
