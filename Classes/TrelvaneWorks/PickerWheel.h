#pragma once
// The view kit has no picker wheel; this small one stands in for it inside the kit's picker panel:
// columns of rows with the chosen row in a band across the middle, stepped by vertical swipes.
#include <functional>
#include <string>
#include <vector>

#include "UI/View.h"

class PickerWheel : public ui::View {
public:
    explicit PickerWheel(const ui::Rect& frame);
    std::string className() const override { return "PickerWheel"; }
    std::string displayText() const override;

    // The rows of each column, as a data source would give them.
    void setComponents(std::vector<std::vector<std::string>> components);
    int numberOfComponents() const { return int(components_.size()); }
    int numberOfRowsInComponent(int component) const;
    int selectedRowInComponent(int component) const;
    // Out-of-range rows are clamped; a programmatic selection tells no one.
    void selectRow(int row, int component, bool animated);
    // Called when the user moved a column to another row.
    std::function<void(int row, int component)> didSelectRow;

    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
    void drawRect(ui::Painter& painter, const ui::Rect& rect) override;

    static constexpr double kRowHeight = 44;

private:
    std::vector<std::vector<std::string>> components_;
    std::vector<int> selected_;
    ui::Point start_;
};
