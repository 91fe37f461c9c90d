/*
 * Lays out one help page at fixed positions and leaves its contents to the owner, who fills the
 * labels through their accessors and hands over the two pictures. The constructor creates all the
 * subviews, so the accessors are valid from then on. Only the pictures' frames change later, when
 * an image arrives.
 */
#include "DeviceCare/DiskCleanHelpView.h"

#include "DeviceCare/DeviceCareKit.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

DiskCleanHelpView::DiskCleanHelpView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    const ui::Color text = ui::Color::rgb255(67, 82, 95);
    auto label = [&](const ui::Rect& r, double size, bool bold, const ui::Color& color, int lines) {
        auto l = devicecare::plainLabel(r, size, color, bold);
        l->setNumberOfLines(lines);
        l->setLineBreakMode(ui::LineBreakMode::WordWrap);
        addSubview(l);
        return l;
    };
    // The titles' green is dark enough to read at 4.5:1 on the page.
    const ui::Color titleGreen = ui::Color::rgb255(46, 125, 16);
    lblTitleLarge_ = label(ui::Rect(15, 18, 280, 22), 20, true, titleGreen, 1);
    lblContentLarge_ = label(ui::Rect(15, 44, 280, 60), 13, false, text, 3);
    lblTitleSmall_ = label(ui::Rect(15, 104, 280, 22), 16, true, titleGreen, 1);
    // This text ends at 130 + 45 = 175, just where the first picture starts. The next text starts
    // at 243, which leaves that picture 68 points of height before it runs into the text.
    lblContentSmallFirst_ = label(ui::Rect(15, 130, 280, 45), 13, false, text, 3);
    // The picture has no size until an image is set, so a page without one shows a gap here.
    imgvFirst_ = std::make_shared<ui::ImageView>(ui::Rect(0, kFirstImageTop, 0, 0));
    addSubview(imgvFirst_);
    lblContentSmallOther_ = label(ui::Rect(15, 243, 280, 38), 13, false, text, 2);
    imgvSecond_ = std::make_shared<ui::ImageView>(ui::Rect(0, kSecondImageTop, 0, 0));
    addSubview(imgvSecond_);
}

void DiskCleanHelpView::place(ui::ImageView& view, std::shared_ptr<const ui::Image> image, double top) {
    if (!image) return;
    // The size is read before the image is moved into the view, after which the pointer can no
    // longer be used.
    const ui::Size size = image->size();
    view.setImage(std::move(image));
    // On a page 310 wide, a picture 200 wide starts at 155 - 100 = 55.
    view.setFrame(ui::Rect(bounds().width() / 2 - size.width / 2, top, size.width, size.height));
}

void DiskCleanHelpView::setImgvFirstImage(std::shared_ptr<const ui::Image> image) { place(*imgvFirst_, std::move(image), kFirstImageTop); }
void DiskCleanHelpView::setImgvSecondImage(std::shared_ptr<const ui::Image> image) { place(*imgvSecond_, std::move(image), kSecondImageTop); }
