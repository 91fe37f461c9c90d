/*
 * Draws one grid thumbnail as layers over a frame picture: the content picture, an optional
 * duration strip, and on top a selection mark. The layers are made on first need and then kept, so
 * content may arrive before or after a selection or a change of edit mode. A touch shows the mark
 * at once, its end is reported to the delegate, and a cancelled touch takes the mark away.
 */
#include "ZadiviDav/Views/Media/ThumbnailImageView.h"

#include "UI/Font.h"
#include "UI/Image.h"
#include "UI/Label.h"
#include "UI/Text.h"

ThumbnailImageView::ThumbnailImageView(const ui::Rect& frame) : ui::ImageView(frame) {
    setUserInteractionEnabled(true);
    setContentMode(ui::ContentMode::ScaleAspectFill);
    setImage(ui::Image::imageNamed("pic_bg.png"));
}

void ThumbnailImageView::createContentImageViewIfNecessary() {
    if (contentImageView_) return;
    contentImageView_ = std::make_shared<ui::ImageView>(ui::Rect(kContentInset, kContentInset, kContentSide, kContentSide));
    contentImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    contentImageView_->setClipsToBounds(true);
    // Edit mode may have been set before any picture existed, so a new content view takes over the
    // remembered dimming.
    contentImageView_->setAlpha(dimmed_ ? kDimmedAlpha : 1.0);
}

void ThumbnailImageView::setContent(std::shared_ptr<const ui::Image> image) {
    createContentImageViewIfNecessary();
    contentImageView_->setImage(std::move(image));
    // Adding the content view puts it in front of its siblings, so the layers above it are raised
    // again afterwards, the strip first and the mark last.
    addSubview(contentImageView_);
    // The duration strip, then the check mark or pressed look, stay on top of a picture that
    // arrives later.
    if (durationStrip_) bringSubviewToFront(durationStrip_.get());
    // clearSelection keeps the view object and only detaches it, so a non-null pointer alone does
    // not mean the mark is shown; the parent has to be checked too.
    if (highlightView_ && highlightView_->superview() == this) bringSubviewToFront(highlightView_.get());
}

void ThumbnailImageView::setVideoContent(std::shared_ptr<const ui::Image> image, const std::string& duration) {
    setContent(std::move(image));
    if (!durationStrip_) {
        // Over the picture but not inside it: dimming the picture in edit mode leaves the duration
        // readable.
        durationStrip_ = std::make_shared<ui::View>(ui::Rect(kContentInset, kContentInset + 55, kContentSide, 15));
        durationStrip_->setBackgroundColor(ui::Color::clear());
        durationStrip_->setUserInteractionEnabled(false);
        durationStrip_->addSubview(std::make_shared<ui::ImageView>(ui::Image::imageNamed("videoInfoLayer.png")));
        durationStrip_->subviews().back()->setFrame(ui::Rect(0, 0, kContentSide, 15));
        lblDuration_ = std::make_shared<ui::Label>(ui::Rect(20, 2, 47, 11));
        lblDuration_->setTextColor(ui::Color::whiteColor());
        lblDuration_->setTextAlignment(ui::TextAlignment::Right);
        lblDuration_->setFont(ui::Font::systemFontOfSize(9));
        lblDuration_->setBackgroundColor(ui::Color::clear());
        durationStrip_->addSubview(lblDuration_);
        auto icon = std::make_shared<ui::ImageView>(ui::Rect(5, 4, 15, 8));
        icon->setImage(ui::Image::imageNamed("videoIcon.png"));
        durationStrip_->addSubview(icon);
        addSubview(durationStrip_);
        // A strip made while the mark is showing would cover it, so the mark goes back on top.
        if (highlightView_ && highlightView_->superview() == this) bringSubviewToFront(highlightView_.get());
    }
    lblDuration_->setText(duration);
}

void ThumbnailImageView::createHighlightImageViewIfNecessary() {
    if (!highlightView_) highlightView_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed("thumbnail.png"));
}

bool ThumbnailImageView::isShowingSelection() const { return highlightView_ && highlightView_->superview() == this; }

void ThumbnailImageView::didSelection() {
    createHighlightImageViewIfNecessary();
    // One view serves as both check mark and pressed look, so picture and opacity are set on every
    // call; the earlier call may have been made in the other mode.
    if (editing_) {
        highlightView_->setImage(ui::Image::imageNamed("thumbnail.png"));
        highlightView_->setAlpha(1.0);
    } else {
        highlightView_->setImage(ui::Image::imageNamed("ThumbnailHighlight"));
        highlightView_->setAlpha(0.5);
    }
    addSubview(highlightView_);
    bringSubviewToFront(highlightView_.get());
}

void ThumbnailImageView::clearSelection() {
    if (highlightView_) highlightView_->removeFromSuperview();
}

void ThumbnailImageView::setEditing(bool editing) {
    editing_ = editing;
    // The picture is dimmed, not the whole thumbnail: the duration over it keeps its contrast.
    dimmed_ = editing && !isShowingSelection();
    if (contentImageView_) contentImageView_->setAlpha(dimmed_ ? kDimmedAlpha : 1.0);
}

void ThumbnailImageView::touchesBegan(const ui::TouchSet&, const ui::Event&) { didSelection(); }

// The mark stays after the touch ends; whoever handles the selection decides whether to call
// clearSelection.
void ThumbnailImageView::touchesEnded(const ui::TouchSet&, const ui::Event&) {
    if (delegate_) delegate_->thumbnailImageViewWasSelected(*this);
}

void ThumbnailImageView::touchesCancelled(const ui::TouchSet&, const ui::Event&) { clearSelection(); }
