#pragma once
// A row of the vault's album grid: three album tiles over a shelf strip. AlbumView is one tile:
// the album frame with the cover (the newest picture's thumbnail) inside, the number of pictures
// over the cover's bottom, the name below, and a check mark while it is selected. The row keeps no
// album data: its owner hands it up to three tile items and hears which column was tapped.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UI/TableViewCell.h"

namespace ui {
class Button;
class Image;
class ImageView;
class Label;
}  // namespace ui

class AlbumView : public ui::View {
public:
    static constexpr double kWidth = 77, kHeight = 100;

    explicit AlbumView(const ui::Rect& frame);
    std::string className() const override { return "AlbumView"; }

    // The cover, or none (the frame's default icon shows through).
    void setImage(std::shared_ptr<const ui::Image> image);
    void setStrAlbumName(const std::optional<std::string>& name);
    // A count below 1 hides the count label; otherwise it reads "N张".
    void setStrAlbumCount(const std::optional<std::string>& count);
    void setShowCheckImgv(bool show);
    bool showCheckImgv() const { return showCheckImgv_; }

    ui::ImageView& imgvAlbumBg() const { return *imgvAlbumBg_; }
    ui::Button& btnAlbumIcon() const { return *btnAlbumIcon_; }
    ui::Label& lblAlbumCount() const { return *lblAlbumCount_; }
    ui::Label& lblAlbumName() const { return *lblAlbumName_; }
    ui::ImageView& imgvCheck() const { return *imgvCheck_; }

private:
    std::shared_ptr<ui::ImageView> imgvAlbumBg_, imgvCheck_;
    std::shared_ptr<ui::Button> btnAlbumIcon_;
    std::shared_ptr<ui::Label> lblAlbumCount_, lblAlbumName_;
    bool showCheckImgv_ = false;
};

class AlbumLayerCell;

class AlbumLayerCellDelegate {
public:
    virtual ~AlbumLayerCellDelegate() = default;
    virtual void albumLayerCellDidSelectAlbumAtIndex(AlbumLayerCell& cell, int column) = 0;
};

class AlbumLayerCell : public ui::TableViewCell {
public:
    static constexpr double kRowHeight = 122;
    static constexpr int kColumns = 3;
    static constexpr int kStripTag = 11111;

    // What one tile shows: the add tile, or an album with its name, its count as a decimal text
    // and its cover when the cover is read.
    struct Item {
        bool addTile = false;
        std::string dirName, count;
        std::shared_ptr<const ui::Image> cover;
    };

    AlbumLayerCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "AlbumLayerCell"; }

    // Tile i shows item i; tiles past the items, and every tile without items, are hidden.
    void setArrayItems(const std::optional<std::vector<Item>>& items);
    void selectColumns(const std::vector<int>& columns);
    void clearSelection();
    void clearSelectionAtColumn(int column);

    AlbumLayerCellDelegate* delegate() const { return delegate_; }
    void setDelegate(AlbumLayerCellDelegate* d) { delegate_ = d; }  // not owned
    int row() const { return row_; }
    void setRow(int row) { row_ = row; }
    const std::vector<std::shared_ptr<AlbumView>>& arrayAlbums() const { return arrayAlbums_; }

private:
    void setAlbum(AlbumView& tile, const Item* item);
    void btnAlbumIconClick(int column);

    std::vector<std::shared_ptr<AlbumView>> arrayAlbums_;
    AlbumLayerCellDelegate* delegate_ = nullptr;
    int row_ = 0;
};
