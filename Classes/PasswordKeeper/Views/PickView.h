#pragma once
// The wheel picker of categories: a wheel that slides up from the bottom over a cover that closes
// it when tapped. Rows are the icon table's entries (icon and name) or plain texts.
#include <memory>

#include "Foundation/Value.h"
#include "UI/PickerView.h"
#include "UI/View.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// A row of the wheel: an icon at the left and a name beside it.
class PickViewCell : public ui::View {
public:
    explicit PickViewCell(const ui::Rect& frame);
    std::string className() const override { return "PickViewCell"; }
    ui::ImageView& imgView() const { return *imgView_; }
    ui::Label& lblContent() const { return *lblContent_; }

private:
    std::shared_ptr<ui::ImageView> imgView_;
    std::shared_ptr<ui::Label> lblContent_;
};

class PickViewDelegate {
public:
    virtual ~PickViewDelegate() = default;
    // The cover was tapped: the picker has closed. The value is always null.
    virtual void btnLeftIsClickedWithSelectedValue(const fnd::Value& value, int row) { (void)value, (void)row; }
    // The user turned the wheel to `row`. The value is always null.
    virtual void btnRightIsClickedWithSelectedValue(const fnd::Value& value, int row) { (void)value, (void)row; }
};

class PickView : public ui::View, public ui::PickerViewDataSource, public ui::PickerViewDelegate {
public:
    static constexpr int kWheelTag = 2000;
    static constexpr int kBarTag = 200;  // a bar of the owner's that moves with the wheel, if any
    static constexpr double kRowHeight = 48;
    enum PickType { Icons = 0, Texts = 1 };

    // `view` is not used.
    PickView(const fnd::Array& arrayInfos, ui::View* view);
    std::string className() const override { return "PickView"; }

    void setInfos(const fnd::Array& infos);
    const fnd::Array& arrayInfos() const { return arrayInfos_; }
    void setSelectedRow(int row, int component, bool animated);
    void reloadPickViewWithComponent(int component);

    void showPickView();
    void HidePickView();
    void clickHideButton();

    int intRow = 0;
    int pickType = Icons;
    PickViewDelegate* delegate = nullptr;  // not owned

    ui::PickerView& pickerv() const { return *pickerv_; }

    int numberOfComponentsInPickerView(ui::PickerView&) override { return 1; }
    int numberOfRowsInComponent(ui::PickerView&, int component) override;
    std::optional<double> rowHeightForComponent(ui::PickerView&, int) override { return kRowHeight; }
    std::shared_ptr<ui::View> viewForRow(ui::PickerView&, int row, int component, std::shared_ptr<ui::View> reusing) override;
    void didSelectRow(ui::PickerView&, int row, int component) override;

private:
    fnd::Array arrayInfos_;
    std::shared_ptr<ui::Button> cover_;
    std::shared_ptr<ui::PickerView> pickerv_;
};
