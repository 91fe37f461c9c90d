#pragma once
// The vault's list view: a table between the two bars and an "Edit" button on the top bar.
#include <functional>
#include <memory>

#include "ZadiviDav/Views/Base/ZadiviDavTopBarBaseView.h"

namespace ui {
class TableView;
}

class BaseListView : public ZadiviDavTopBarBaseView {
public:
    explicit BaseListView(const ui::Rect& frame);
    std::string className() const override { return "BaseListView"; }

    ui::TableView& tableView() const { return *tableView_; }
    // The guide picture shown in the table's place while a list is empty; hidden at first.
    ui::ImageView& imgvBg() const { return *imgvBg_; }
    // The newest edit button (null before the first).
    ui::Button* btnEdit() const { return btnEdit_.get(); }
    // Makes a new edit button on every call.
    void setUpEditBtnWithTarget(const void* owner, std::function<void()> action, unsigned events);

private:
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::ImageView> imgvBg_;
    std::shared_ptr<ui::Button> btnEdit_;
};
