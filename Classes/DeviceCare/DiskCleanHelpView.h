#pragma once
// One page of the disk-clean help: a large and a small title, three texts and two pictures, each
// picture at its own size, centred across the page at a fixed top edge.
#include <memory>

#include "UI/View.h"

namespace ui {
class Image;
class ImageView;
class Label;
}  // namespace ui

class DiskCleanHelpView : public ui::View {
public:
    static constexpr double kWidth = 310, kHeight = 356;
    static constexpr double kFirstImageTop = 175, kSecondImageTop = 283;

    explicit DiskCleanHelpView(const ui::Rect& frame);
    std::string className() const override { return "DiskCleanHelpView"; }

    // A null image leaves the picture as it is.
    void setImgvFirstImage(std::shared_ptr<const ui::Image> image);
    void setImgvSecondImage(std::shared_ptr<const ui::Image> image);

    ui::Label& lblTitleLarge() const { return *lblTitleLarge_; }
    ui::Label& lblTitleSmall() const { return *lblTitleSmall_; }
    ui::Label& lblContentLarge() const { return *lblContentLarge_; }
    ui::Label& lblContentSmallFirst() const { return *lblContentSmallFirst_; }
    ui::Label& lblContentSmallOther() const { return *lblContentSmallOther_; }
    ui::ImageView& imgvFirst() const { return *imgvFirst_; }
    ui::ImageView& imgvSecond() const { return *imgvSecond_; }

private:
    void place(ui::ImageView& view, std::shared_ptr<const ui::Image> image, double top);

    std::shared_ptr<ui::Label> lblTitleLarge_, lblTitleSmall_, lblContentLarge_, lblContentSmallFirst_,
        lblContentSmallOther_;
    std::shared_ptr<ui::ImageView> imgvFirst_, imgvSecond_;
};
