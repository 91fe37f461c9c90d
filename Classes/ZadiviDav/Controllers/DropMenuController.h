#pragma once
// A drop-down list of the suggested security questions under a text field: it dims the screen,
// lifts the field above a list that unfolds under it, writes the chosen question into the field and
// tells the host screen whether a row was chosen. The field travels into the menu while it shows
// and leaves with it: the host puts it back into its own view when told.
#include <memory>
#include <string>
#include <vector>

#include "UI/TableView.h"
#include "UI/ViewController.h"

namespace ui {
class Button;
}

class DropMenuHost {
public:
    virtual ~DropMenuHost() = default;
    // YES when a row was selected as the menu closed (a chosen row, or the row of the field's own
    // text when the dimmed background was touched).
    virtual void dismissMenuWithSelected(bool selected) = 0;
};

class DropMenuController : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr double kRowHeight = 38;
    static constexpr double kUnfoldDuration = 0.2;
    static constexpr int kLabelTag = 100;

    DropMenuController();
    ~DropMenuController() override;
    std::string className() const override { return "DropMenuController"; }

    ui::TableView& tableMenu();
    // The bundle's "SafeQuestion" list, empty when it is missing or unreadable.
    static std::vector<std::string> suggestedQuestions();
    // The questions of the bundle's "SafeQuestion" list (read as the view loads).
    const std::vector<std::string>& arrayItems();
    // Shows the list at `frame` (x, y, width, height) in the host's view, the field just above it.
    // Without animation the list takes its full height at once.
    void showMenuWithView(ui::View& attached, ui::ViewController& host, const ui::Rect& frame, bool animation);
    void dismissMenu();
    void setCell(ui::TableViewCell& cell, const std::string& text);

    void loadView() override;
    void viewDidLoad() override;
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;

private:
    std::shared_ptr<ui::TableView> tableMenu_;
    std::shared_ptr<ui::Button> background_;
    std::vector<std::string> arrayItems_;
    std::weak_ptr<ui::View> vAttached_;
    ui::Rect rectAttachedView_;
    ui::ViewController* vc_ = nullptr;
};
