#pragma once
// Picks a photo, lets the user move and zoom it under a fixed 240 x 320 window, and stores the
// cut as the user's own home background.
#include <memory>

#include "UI/ScrollView.h"
#include "UI/ViewController.h"

namespace ui {
class Button;
class Image;
class ImageView;
class View;
}  // namespace ui

class CutImageViewController : public ui::ViewController, public ui::ScrollViewDelegate {
public:
    std::string className() const override { return "CutImageViewController"; }
    void viewDidLoad() override;

    std::shared_ptr<const ui::Image> wallpaper() const { return wallpaper_; }
    // Keeps an upright copy of the image (when one is given) and previews the wallpaper.
    void setWallpaper(std::shared_ptr<const ui::Image> image);
    void getNewImage(int tag);
    void imagePickerDidFinishPickingImage(std::shared_ptr<const ui::Image> image);

    std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView&) override;
    ui::ScrollView& scrollView() const { return *scrollView_; }
    ui::ImageView& resultView() const { return *theImage_; }

    // The cut of the wallpaper's pixels for the scroll view's offset and zoom.
    static ui::Rect cropRect(ui::Point contentOffset, double zoomScale);

private:
    void setPreviewWallpaper(std::shared_ptr<const ui::Image> image);
    void showCropWindow(bool show);
    bool save(const ui::Image& image);

    std::shared_ptr<ui::ImageView> theImage_, imageView_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::vector<std::shared_ptr<ui::View>> bands_;
    std::shared_ptr<ui::ImageView> imageViewBase_;
    std::shared_ptr<const ui::Image> wallpaper_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
