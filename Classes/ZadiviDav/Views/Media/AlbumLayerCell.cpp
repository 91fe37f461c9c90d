/*
 * Lays out an album tile as stacked views and groups three such tiles into a table row. The row
 * builds its tiles once, and setArrayItems then refills or hides them for each row shown. Check
 * marks are kept apart from that filling, so a reused row needs clearSelection as well as new
 * items. A tap on a tile's cover button goes through the row to its delegate with the tile's
 * column.
 */
#include "ZadiviDav/Views/Media/AlbumLayerCell.h"

#include <cstdlib>

#include "Foundation/Bundle.h"
#include "Foundation/Format.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

// ---- A tile ----

AlbumView::AlbumView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::clear());
    imgvAlbumBg_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 77, 77));
    imgvAlbumBg_->setImage(ui::Image::imageNamed("bg_default_album_icon.png"));
    addSubview(imgvAlbumBg_);
    // The name lies under the cover's button, so that whatever looks for the album by its name
    // finds the button first.
    lblAlbumName_ = std::make_shared<ui::Label>(ui::Rect(0, 76, 77, 27));
    lblAlbumName_->setFont(ui::Font::systemFontOfSize(12));
    lblAlbumName_->setTextAlignment(ui::TextAlignment::Left);
    lblAlbumName_->setBackgroundColor(ui::Color::clear());
    addSubview(lblAlbumName_);
    btnAlbumIcon_ = std::make_shared<ui::Button>(ui::Rect(2, 8, 67, 67));
    addSubview(btnAlbumIcon_);
    // Ends at y 75, level with the bottom of the cover button (8 + 67), so the count lies along
    // the cover's lower edge.
    lblAlbumCount_ = std::make_shared<ui::Label>(ui::Rect(2, 59, 67, 16));
    lblAlbumCount_->setTextColor(ui::Color::whiteColor());
    lblAlbumCount_->setTextAlignment(ui::TextAlignment::Right);
    lblAlbumCount_->setFont(ui::Font::systemFontOfSize(11));
    // Dark enough that white stays readable over the lightest cover.
    lblAlbumCount_->setBackgroundColor(ui::Color(0, 0, 0, 0.6));
    // The label covers part of the button; without touches of its own it lets a tap there reach
    // the button. The check mark below is treated likewise.
    lblAlbumCount_->setUserInteractionEnabled(false);
    addSubview(lblAlbumCount_);
    auto check = ui::Image::imageNamed("imv_selected_check.png");
    imgvCheck_ = std::make_shared<ui::ImageView>(ui::Rect(61, 57, check->size().width, check->size().height));
    imgvCheck_->setImage(check);
    imgvCheck_->setHidden(true);
    imgvCheck_->setUserInteractionEnabled(false);
    addSubview(imgvCheck_);
}

void AlbumView::setImage(std::shared_ptr<const ui::Image> image) { btnAlbumIcon_->setImage(std::move(image)); }

void AlbumView::setStrAlbumName(const std::optional<std::string>& name) { lblAlbumName_->setText(name.value_or("")); }

void AlbumView::setStrAlbumCount(const std::optional<std::string>& count) {
    // A missing count or a text that does not start with a number gives 0 and hides the label. The
    // number only decides visibility; the label shows the text as it was given.
    const long n = count ? std::strtol(count->c_str(), nullptr, 10) : 0;
    lblAlbumCount_->setHidden(n < 1);
    if (n >= 1) lblAlbumCount_->setText(fnd::format(fnd::localizedString("%@张"), {*count}));
}

void AlbumView::setShowCheckImgv(bool show) {
    // The flag and the view's hidden state change together here, so showCheckImgv() matches what
    // is on screen.
    showCheckImgv_ = show;
    imgvCheck_->setHidden(!show);
}

// ---- A row ----

AlbumLayerCell::AlbumLayerCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setBackgroundColor(ui::Color::clear());
    contentView().setBackgroundColor(ui::Color::clear());
    auto strip = std::make_shared<ui::ImageView>(ui::Rect(0, 82, 320, 47));
    strip->setImage(ui::Image::imageNamed("bg_albums_cell.png"));
    strip->setTag(kStripTag);
    // Added before the tiles, so that they are drawn in front of it.
    contentView().addSubview(strip);
    // Left edges 99 apart: with tiles 77 wide that leaves gaps of 22, and the last tile ends at
    // 298 of the strip's 320.
    const double xs[kColumns] = {23, 122, 221};
    for (int c = 0; c < kColumns; ++c) {
        auto tile = std::make_shared<AlbumView>(ui::Rect(xs[c], 18, AlbumView::kWidth, AlbumView::kHeight));
        // The column is captured by value when the tile is made, so a tap needs no search for the
        // tile that sent it.
        tile->btnAlbumIcon().addTarget(this, [this, c] { btnAlbumIconClick(c); }, ui::ControlEventTouchUpInside);
        contentView().addSubview(tile);
        arrayAlbums_.push_back(std::move(tile));
    }
}

void AlbumLayerCell::setArrayItems(const std::optional<std::vector<Item>>& items) {
    for (std::size_t i = 0; i < arrayAlbums_.size(); ++i)
        setAlbum(*arrayAlbums_[i], items && i < items->size() ? &(*items)[i] : nullptr);
}

void AlbumLayerCell::setAlbum(AlbumView& tile, const Item* item) {
    tile.setHidden(!item);
    // A hidden tile keeps its old name, count and cover; the next item given to it replaces them
    // before it is seen.
    if (!item) return;
    if (item->addTile) {
        tile.setImage(ui::Image::imageNamed("sb_add_button.png"));
        // The tile may have shown an album before, so its count and name are emptied, and the
        // accessibility label is replaced too.
        tile.setStrAlbumCount(std::nullopt);
        tile.setStrAlbumName(std::nullopt);
        tile.btnAlbumIcon().setAccessibilityLabel(fnd::localizedString("Name of new album"));
        return;
    }
    tile.setStrAlbumName(item->dirName);
    tile.setStrAlbumCount(item->count);
    tile.setImage(item->cover);
    tile.btnAlbumIcon().setAccessibilityLabel(item->dirName);
}

void AlbumLayerCell::selectColumns(const std::vector<int>& columns) {
    for (int c : columns) {
        if (c < 0 || c >= int(arrayAlbums_.size())) continue;
        arrayAlbums_[std::size_t(c)]->setShowCheckImgv(true);
        // Shows the tile even if setArrayItems hid it for lack of an item. A later setArrayItems
        // decides the visibility again but leaves the check mark alone.
        arrayAlbums_[std::size_t(c)]->setHidden(false);
    }
}

void AlbumLayerCell::clearSelection() {
    // Takes off the check marks without hiding tiles that selectColumns made visible.
    for (auto& tile : arrayAlbums_) tile->setShowCheckImgv(false);
}

void AlbumLayerCell::clearSelectionAtColumn(int column) {
    if (column >= 0 && column < int(arrayAlbums_.size())) arrayAlbums_[std::size_t(column)]->setShowCheckImgv(false);
}

void AlbumLayerCell::btnAlbumIconClick(int column) {
    if (delegate_) delegate_->albumLayerCellDidSelectAlbumAtIndex(*this, column);
}
