#pragma once
// One thumbnail of a vault grid row: the frame picture with the thumbnail inside, for a video a
// strip with a camera icon and the duration over its bottom, a pressed look while touched and a
// check mark when selected in edit mode (where an unselected thumbnail's picture is dimmed). A tap goes to
// its row, which names the column to the grid's owner.
#include <memory>
#include <string>

#include "UI/ImageView.h"

namespace ui {
class Label;
}

class ThumbnailImageView;

class ThumbnailImageViewSelectionDelegate {
public:
    virtual ~ThumbnailImageViewSelectionDelegate() = default;
    virtual void thumbnailImageViewWasSelected(ThumbnailImageView& view) = 0;
};

class ThumbnailImageView : public ui::ImageView {
public:
    // The thumbnail sits at (3, 3) inside the frame picture, 70 x 70 points.
    static constexpr double kContentInset = 3, kContentSide = 70;

    explicit ThumbnailImageView(const ui::Rect& frame);
    std::string className() const override { return "ThumbnailImageView"; }

    // A null image leaves the frame empty: the item is there but its thumbnail is not (yet) read.
    void setContent(std::shared_ptr<const ui::Image> image);
    // The same with the duration strip; an empty text leaves the strip's label empty.
    void setVideoContent(std::shared_ptr<const ui::Image> image, const std::string& duration);
    void didSelection();
    void clearSelection();
    void setEditing(bool editing);
    bool isEditing() const { return editing_; }
    // The check mark or the pressed look is shown.
    bool isShowingSelection() const;
    // In edit mode an unselected thumbnail's picture is dimmed (to half its opacity).
    bool isDimmed() const { return dimmed_; }
    static constexpr double kDimmedAlpha = 0.5;

    unsigned index() const { return index_; }
    void setIndex(unsigned index) { index_ = index; }
    ThumbnailImageViewSelectionDelegate* delegate() const { return delegate_; }
    void setDelegate(ThumbnailImageViewSelectionDelegate* d) { delegate_ = d; }  // not owned
    ui::ImageView* contentImageView() const { return contentImageView_.get(); }
    ui::Label* durationLabel() const { return lblDuration_.get(); }

    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesCancelled(const ui::TouchSet& touches, const ui::Event& event) override;

private:
    void createHighlightImageViewIfNecessary();
    void createContentImageViewIfNecessary();
    std::shared_ptr<ui::ImageView> highlightView_, contentImageView_;
    std::shared_ptr<ui::View> durationStrip_;
    std::shared_ptr<ui::Label> lblDuration_;
    ThumbnailImageViewSelectionDelegate* delegate_ = nullptr;
    bool editing_ = false, dimmed_ = false;
    unsigned index_ = 0;
};
