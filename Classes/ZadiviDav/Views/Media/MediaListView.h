#pragma once
// The views of the vault's media screens. MediaListView is the view of every thumbnail grid (the
// album and video grids and the import choosers): the grid's table between the top and bottom
// bars, the bottom bar's left (Import) and middle (camera) buttons and, once asked for, an Edit
// button on the top bar. ImagePickView is the view of the photo-library album pickers: the table
// of albums below the top bar. The owning screen sets the tables' sources and the buttons' actions.
#include <functional>
#include <memory>
#include <string>

#include "ZadiviDav/Views/Base/ZadiviDavTopBarBaseView.h"

namespace ui {
class TableView;
}

class MediaListView : public ZadiviDavTopBarBaseView {
public:
    explicit MediaListView(const ui::Rect& frame);
    std::string className() const override { return "MediaListView"; }

    // The Edit button at the right of the top bar, made on first use.
    void setUpEditBtnWithTarget(const void* owner, std::function<void()> action, unsigned events);

    ui::TableView& tableViewImage() const { return *tableViewImage_; }
    ui::Button& btnLeft() const { return *btnLeft_; }
    ui::Button& btnMiddle() const { return *btnMiddle_; }
    ui::Button* btnEdit() const { return btnEdit_.get(); }

private:
    std::shared_ptr<ui::TableView> tableViewImage_;
    std::shared_ptr<ui::Button> btnLeft_, btnMiddle_, btnEdit_;
};

class ImagePickView : public ZadiviDavTopBarBaseView {
public:
    explicit ImagePickView(const ui::Rect& frame);
    std::string className() const override { return "ImagePickView"; }
    ui::TableView& tvAblum() const { return *tvAblum_; }

private:
    std::shared_ptr<ui::TableView> tvAblum_;
};
