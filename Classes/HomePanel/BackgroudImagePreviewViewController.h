#pragma once
// The picked photo under the panel's look, with "重选" (pick again) and "使用" (use); using it
// writes the photo as the home background and closes the settings stack.
#include <memory>

#include "UI/ViewController.h"

namespace ui {
class Image;
class ImageView;
class View;
}  // namespace ui

class BackgroudImagePreviewViewController : public ui::ViewController {
public:
    std::string className() const override { return "BackgroudImagePreviewViewController"; }
    void viewDidLoad() override;

    std::shared_ptr<const ui::Image> image() const { return image_; }
    void setImage(std::shared_ptr<const ui::Image> image) { image_ = std::move(image); }
    void setParentCtrl(std::shared_ptr<ui::ViewController> parent) { parentCtrl_ = std::move(parent); }

    void backToSettingView();
    void reselectImage();
    void saveAndUseImage();
    void selectItem();
    // JPEG of quality 0.7 to <Library>/MainPanelBackground/UserImage.jpg, then the settings that
    // select it; false (and the settings untouched) when the photo cannot be written.
    static bool savePickerImageToMainBackgroundWithImage(const ui::Image& image);

    bool barsHidden() const { return barsHidden_; }
    ui::ImageView& photoView() const { return *photoView_; }

private:
    void sizePhoto(ui::Point center);
    std::shared_ptr<const ui::Image> image_;
    std::shared_ptr<ui::ViewController> parentCtrl_;
    std::shared_ptr<ui::ImageView> photoView_;
    std::shared_ptr<ui::View> topBar_, bottomBar_;
    bool barsHidden_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
