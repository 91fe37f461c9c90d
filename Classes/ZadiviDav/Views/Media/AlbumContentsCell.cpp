/*
 * Builds a row of thumbnails once through setColumn, then refills the same views for whatever row
 * the cell shows. Selection calls and taps both work by column, the thumbnail's place in
 * arrayThumbs_, so setColumn has to run before the rest has an effect. Taps travel from a
 * thumbnail to this cell and on to its selection delegate.
 */
#include "ZadiviDav/Views/Media/AlbumContentsCell.h"

#include <charconv>

#include "UI/Image.h"
#include "ZadiviDav/Views/Base/ClockText.h"

AlbumContentsCell::AlbumContentsCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {}

void AlbumContentsCell::setColumn(int count, ui::Size size, double gap, ui::Point margin) {
    for (int i = 0; i < count; ++i) {
        auto thumb = std::make_shared<ThumbnailImageView>(
            ui::Rect(margin.x + (size.width + gap) * i, margin.y, size.width, size.height));
        // The index is the thumbnail's place in arrayThumbs_ and comes back as the tapped column.
        // A second call would append more thumbnails whose indexes start at 0 again.
        thumb->setIndex(unsigned(i));
        thumb->setDelegate(this);
        addSubview(thumb);
        arrayThumbs_.push_back(std::move(thumb));
    }
}

void AlbumContentsCell::setAlbumContents(const std::vector<ImagePtr>& images) {
    for (std::size_t i = 0; i < arrayThumbs_.size(); ++i) {
        if (i < images.size()) arrayThumbs_[i]->setContent(images[i]);
        arrayThumbs_[i]->setHidden(i >= images.size());
    }
}

void AlbumContentsCell::setVideoAlbumContents(const std::vector<VideoItem>& items) {
    for (std::size_t i = 0; i < arrayThumbs_.size(); ++i) {
        // A duration without a clock text becomes an empty string, so a reused thumbnail does not
        // keep the previous video's time.
        if (i < items.size()) arrayThumbs_[i]->setVideoContent(items[i].thumbnail, getDuration(items[i].duration).value_or(""));
        arrayThumbs_[i]->setHidden(i >= items.size());
    }
}

std::optional<std::string> AlbumContentsCell::getDuration(double seconds) {
    // -3 becomes 0; NaN does not compare below 0 and is passed on as it is.
    return vaultClockText(seconds < 0 ? 0 : seconds, "", true);
}

void AlbumContentsCell::setEditing(bool editing, bool animated) {
    ui::TableViewCell::setEditing(editing, animated);
    for (auto& t : arrayThumbs_) {
        // Cleared before setEditing, which takes the selection into account when it dims.
        if (!editing) t->clearSelection();
        t->setEditing(editing);
    }
}

void AlbumContentsCell::clearSelection() {
    for (auto& t : arrayThumbs_) {
        t->clearSelection();
        t->setEditing(isEditing());
    }
}

void AlbumContentsCell::clearSelectionAtColumn(unsigned column) {
    if (column >= arrayThumbs_.size()) return;
    arrayThumbs_[column]->clearSelection();
    arrayThumbs_[column]->setEditing(isEditing());
}

void AlbumContentsCell::selectColumns(const std::vector<std::string>& columns) {
    for (const auto& text : columns) {
        unsigned column = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), column);
        // The whole text must be a number: "2" selects column 2, while "2a", "-1" and "" are
        // skipped.
        if (ec == std::errc() && end == text.data() + text.size()) selectColumn(column);
    }
}

void AlbumContentsCell::selectColumn(unsigned column) {
    if (column >= arrayThumbs_.size()) return;
    ThumbnailImageView& thumb = *arrayThumbs_[column];
    thumb.didSelection();
    thumb.setEditing(thumb.isEditing());  // a selected thumbnail is not dimmed
}


void AlbumContentsCell::thumbnailImageViewWasSelected(ThumbnailImageView& view) {
    if (selectionDelegate_) selectionDelegate_->albumContentsCellSelectedPhotoAtIndex(*this, view.index());
}
