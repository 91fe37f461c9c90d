#pragma once
// A row of a vault thumbnail grid: a fixed number of thumbnails side by side, one a column. It
// keeps no item data: its owner fills it for the row it shows (edit state, selection cleared, the
// contents, the selected columns, the row number) and hears which column was tapped, from which it
// works out the item (row x columns + column).
//
// Every item of the row keeps its own column: an item whose thumbnail is not read yet is given as
// a null picture and shows an empty frame, so that taps and selections always name the right item.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UI/TableViewCell.h"
#include "ZadiviDav/Views/Media/ThumbnailImageView.h"

namespace ui {
class Image;
}

class AlbumContentsCell;

class AlbumContentsCellSelectionDelegate {
public:
    virtual ~AlbumContentsCellSelectionDelegate() = default;
    virtual void albumContentsCellSelectedPhotoAtIndex(AlbumContentsCell& cell, unsigned column) = 0;
};

class AlbumContentsCell : public ui::TableViewCell, public ThumbnailImageViewSelectionDelegate {
public:
    using ImagePtr = std::shared_ptr<const ui::Image>;
    struct VideoItem {
        ImagePtr thumbnail;  // null: not read yet
        double duration = 0;
    };

    AlbumContentsCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "AlbumContentsCell"; }

    // Called once, right after the cell is made: `count` thumbnails of `size`, `gap` apart, the
    // first at `margin`.
    void setColumn(int count, ui::Size size, double gap, ui::Point margin);
    // Thumbnail i shows item i; thumbnails past the items are hidden.
    void setAlbumContents(const std::vector<ImagePtr>& images);
    void setVideoAlbumContents(const std::vector<VideoItem>& items);
    // The duration text of a video thumbnail: seconds rounded (a negative value counts as 0), then
    // "00:SS" (at least 00:01), "MM:SS" or "HH:MM:SS"; none from a day on or for no number.
    static std::optional<std::string> getDuration(double seconds);

    void setEditing(bool editing, bool animated) override;
    void clearSelection();
    void clearSelectionAtColumn(unsigned column);
    void selectColumns(const std::vector<std::string>& columns);  // decimal texts of column numbers
    void selectColumn(unsigned column);

    const std::vector<std::shared_ptr<ThumbnailImageView>>& arrayThumbs() const { return arrayThumbs_; }
    std::uint32_t rowNumber() const { return rowNumber_; }
    void setRowNumber(std::uint32_t row) { rowNumber_ = row; }
    AlbumContentsCellSelectionDelegate* selectionDelegate() const { return selectionDelegate_; }
    void setSelectionDelegate(AlbumContentsCellSelectionDelegate* d) { selectionDelegate_ = d; }  // not owned

    void thumbnailImageViewWasSelected(ThumbnailImageView& view) override;

private:
    std::vector<std::shared_ptr<ThumbnailImageView>> arrayThumbs_;
    std::uint32_t rowNumber_ = 0;
    AlbumContentsCellSelectionDelegate* selectionDelegate_ = nullptr;
};
