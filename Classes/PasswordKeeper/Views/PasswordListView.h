#pragma once
// The keeper's list: the green bar with the return and "Setting" buttons, an "Add account" button
// and the table of categories and their accounts.
#include <memory>

#include "PasswordKeeper/Views/TopbarBaseView.h"

namespace ui {
class TableView;
}

class PasswordListView : public TopbarBaseView {
public:
    explicit PasswordListView(const ui::Rect& frame);
    std::string className() const override { return "PasswordListView"; }

    ui::Button& btnSetting() const { return *btnSetting_; }
    ui::Button& btnAdd() const { return *btnAdd_; }
    ui::TableView& tableViewPwdList() const { return *tableViewPwdList_; }
    // The end of a swipe's editing: "Setting" back in its place on the bar.
    void endEditing();

private:
    std::shared_ptr<ui::Button> btnSetting_, btnAdd_;
    std::shared_ptr<ui::TableView> tableViewPwdList_;
};
