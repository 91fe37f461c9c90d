#pragma once
// The choice of the home picture: the two built-in pictures or a photo of the user's own.
#include <memory>

#include "UI/ViewController.h"

namespace ui {
class Button;
class Image;
class ImageView;
class ScrollView;
}  // namespace ui

class ChangeMainPanelBGViewController : public ui::ViewController {
public:
    std::string className() const override { return "ChangeMainPanelBGViewController"; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void back();
    void ImageBtnChecked(ui::Button& button);
    void imagePickerDidFinish(std::shared_ptr<const ui::Image> photo);

    ui::ImageView& checkMark() const { return *checkMark_; }
    ui::Button* buttonWithTag(int tag) const;

private:
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::ImageView> checkMark_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
