#pragma once
// A picker: wheels of rows side by side, each with its selected row in the middle band. A tap on
// a row shown above or below the band turns the wheel to it; a drag turns it by whole rows.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UI/View.h"

namespace ui {

class PickerView;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual int numberOfComponentsInPickerView(PickerView&) = 0;
    virtual int numberOfRowsInComponent(PickerView&, int component) = 0;
};

// The delegate's methods drop the leading "pickerView" keyword of the phone's selectors.
class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    virtual std::optional<std::string> titleForRow(PickerView&, int row, int component) {
        (void)row, (void)component;
        return std::nullopt;
    }
    // A view for the row instead of a title; `reusing` is the view the row had before, if any.
    virtual std::shared_ptr<View> viewForRow(PickerView&, int row, int component, std::shared_ptr<View> reusing) {
        (void)row, (void)component, (void)reusing;
        return nullptr;
    }
    virtual std::optional<double> rowHeightForComponent(PickerView&, int component) {
        (void)component;
        return std::nullopt;
    }
    virtual std::optional<double> widthForComponent(PickerView&, int component) {
        (void)component;
        return std::nullopt;
    }
    virtual void didSelectRow(PickerView&, int row, int component) { (void)row, (void)component; }
};

class PickerView : public View {
public:
    PickerView();
    explicit PickerView(const Rect& frame);
    std::string className() const override { return "PickerView"; }

    PickerViewDataSource* dataSource() const { return dataSource_; }
    void setDataSource(PickerViewDataSource* d) { dataSource_ = d, reloadAllComponents(); }  // not owned
    PickerViewDelegate* delegate() const { return delegate_; }
    void setDelegate(PickerViewDelegate* d) { delegate_ = d, reloadAllComponents(); }  // not owned
    bool showsSelectionIndicator = false;

    int numberOfComponents() const { return int(components_.size()); }
    int numberOfRowsInComponent(int component) const;
    Size rowSizeForComponent(int component) const;
    void reloadAllComponents();
    void reloadComponent(int component);
    // From code: no delegate call. Rows out of range are clamped.
    void selectRow(int row, int component, bool animated);
    int selectedRowInComponent(int component) const;  // -1 for an empty or unknown component
    // The view showing `row` when it is on the wheel now, else null.
    View* viewForRow(int row, int component) const;

    // The user turning a wheel to `row`: selects it and tells the delegate.
    void userSelectRow(int row, int component);

    void layoutSubviews() override;
    void drawRect(Painter& painter, const Rect& rect) override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;

private:
    struct Component {
        int rows = 0;
        int selected = 0;
        std::vector<std::pair<int, std::shared_ptr<View>>> shown;  // row, view
    };
    double rowHeight(int component) const;
    Rect componentRect(int component) const;
    void rebuild(int component);
    PickerViewDataSource* dataSource_ = nullptr;
    PickerViewDelegate* delegate_ = nullptr;
    std::vector<Component> components_;
    Point touchStart_;
};

}  // namespace ui
