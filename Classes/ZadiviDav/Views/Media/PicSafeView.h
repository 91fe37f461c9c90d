#pragma once
// The view of the vault's photo albums: the grid of album tiles between the bars, the Add photos
// button (and, while editing, Rename and Delete Album) on the bottom bar, the Edit button on the
// top bar, a guide picture before the grid is shown, and the strip above the bottom bar that
// counts the albums or the selection while editing. The screen sets the actions and pictures.
#include <memory>

#include "ZadiviDav/Views/Base/ZadiviDavTopBarBaseView.h"

namespace ui {
class Button;
class ImageView;
class Label;
class TableView;
}  // namespace ui

class PicSafeView : public ZadiviDavTopBarBaseView {
public:
    explicit PicSafeView(const ui::Rect& frame);
    std::string className() const override { return "PicSafeView"; }

    ui::Button& btnAddPics() const { return *btnAddPics_; }
    ui::Button& btnRenameAlbum() const { return *btnRenameAlbum_; }
    ui::Button& btnDeleteAlbum() const { return *btnDeleteAlbum_; }
    ui::Button& btnEditOrCancel() const { return *btnEditOrCancel_; }
    ui::TableView& albumTableView() const { return *albumTableView_; }
    ui::ImageView& imgvBgGuide() const { return *imgvBgGuide_; }
    ui::ImageView& imgvSelectedNumBg() const { return *imgvSelectedNumBg_; }
    ui::Label& lblSelectedNum() const { return *lblSelectedNum_; }

private:
    std::shared_ptr<ui::Button> btnAddPics_, btnRenameAlbum_, btnDeleteAlbum_, btnEditOrCancel_;
    std::shared_ptr<ui::TableView> albumTableView_;
    std::shared_ptr<ui::ImageView> imgvBgGuide_, imgvSelectedNumBg_;
    std::shared_ptr<ui::Label> lblSelectedNum_;
};
