#pragma once
// The category drop-down of the entry form: a dimmed cover over the form with, at the top, a table
// of the categories that unrolls to exactly the height of its rows (it does not scroll).
#include <memory>

#include "UI/View.h"

namespace ui {
class Button;
class TableView;
}  // namespace ui

class ShowListView : public ui::View {
public:
    // Type 0 is the form's drop-down (the category field sits above the table); any other type a
    // plain list lower down.
    ShowListView(const ui::Rect& frame, int type);
    std::string className() const override { return "ShowListView"; }

    ui::TableView& tableViewList() const { return *tableViewList_; }
    ui::Button& btnRemoveList() const { return *btnRemoveList_; }
    // Unrolls the table to the height of its rows, in 0.2 s when animated.
    void showListMenu(int type, bool animation);
    // Rolls the table up to nothing.
    void collapse();

private:
    std::shared_ptr<ui::TableView> tableViewList_;
    std::shared_ptr<ui::Button> btnRemoveList_;
};
