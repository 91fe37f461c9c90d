#pragma once
// A one-column picker that slides up from the bottom of a container view, marks the current choice
// with "√" and writes the chosen text into the view it is attached to (a text field or label).
#include <memory>
#include <string>
#include <vector>

#include "UI/PickerView.h"
#include "UI/ViewController.h"

namespace ui {
class Button;
class GestureRecognizer;
}  // namespace ui
class SBPickerViewController;

class SBPickerViewDelegate {
public:
    virtual ~SBPickerViewDelegate() = default;
    // The picker has gone.
    virtual void dismissPickerView(SBPickerViewController& picker) = 0;
};

class SBPickerViewController : public ui::ViewController, public ui::PickerViewDataSource, public ui::PickerViewDelegate {
public:
    static constexpr double kRowHeight = 40;
    static constexpr double kPickerHeight = 216;
    static constexpr double kSlideDuration = 0.3;

    SBPickerViewController();
    ~SBPickerViewController() override;
    std::string className() const override { return "SBPickerViewController"; }

    ui::PickerView& picker();
    const std::vector<std::vector<std::string>>& arrayItems() const { return arrayItems_; }
    void setArrayItems(std::vector<std::vector<std::string>> items) { arrayItems_ = std::move(items); }
    SBPickerViewDelegate* delegate() const { return delegate_; }
    void setDelegate(SBPickerViewDelegate* d) { delegate_ = d; }  // not owned
    // The marked row of the first column, -1 for none.
    int selected() const { return selected_; }

    // Attaches the picker to `attached` (not kept alive by it), marks the row holding its text and
    // slides the picker up over the bottom of `container`.
    void showPickerWithView(ui::View& attached, ui::View& container, std::vector<std::vector<std::string>> items);
    // Slides the picker down, then takes it away and tells the delegate.
    void dismissPicker();
    // The picker's tap: inside the selection band it chooses the row shown there.
    void tapSelectedRow(ui::GestureRecognizer& tap);

    void viewDidLoad() override;

    int numberOfComponentsInPickerView(ui::PickerView&) override;
    int numberOfRowsInComponent(ui::PickerView&, int component) override;
    std::shared_ptr<ui::View> viewForRow(ui::PickerView&, int row, int component, std::shared_ptr<ui::View> reusing) override;
    std::optional<double> rowHeightForComponent(ui::PickerView&, int component) override;
    void didSelectRow(ui::PickerView&, int row, int component) override;

private:
    void choose(int row);
    std::shared_ptr<ui::PickerView> picker_;
    std::shared_ptr<ui::Button> btnDismiss_;
    std::weak_ptr<ui::View> vAttached_;
    std::vector<std::vector<std::string>> arrayItems_;
    int selected_ = -1;
    SBPickerViewDelegate* delegate_ = nullptr;
};
