#include "HomePanel/CutImageViewController.h"

#include "HomePanel/BackgroudImagePreviewViewController.h"
#include "HomePanel/HomeNavigation.h"
#include "HomePanel/Image+scale.h"
#include "HomePanel/MainPanelRules.h"
#include "UI/AlertView.h"
#include "UI/Button.h"
#include "UI/Device.h"
#include "UI/ImageView.h"

ui::Rect CutImageViewController::cropRect(ui::Point offset, double zoom) { return MainPanelRules::cropRect(offset, zoom); }

void CutImageViewController::viewDidLoad() {
    view()->setBackgroundColor(ui::Color::black());
    auto back = std::make_shared<ui::ImageView>(ui::Image::imageNamed("contextview_bg.png"));
    back->setFrame(ui::Rect(0, 0, 320, 416));
    back->setTag(2);
    view()->addSubview(back);
    auto placeholder = std::make_shared<ui::ImageView>(ui::Image::imageNamed("people_photo.png"));
    placeholder->setFrame(ui::Rect(78, 93, 163, 163));
    placeholder->setTag(6);
    view()->addSubview(placeholder);

    scrollView_ = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, 320, 416));
    scrollView_->setContentInset({10, 40, 56, 40});
    scrollView_->showsHorizontalScrollIndicator = scrollView_->showsVerticalScrollIndicator = false;
    scrollView_->setMinimumZoomScale(0.2);
    scrollView_->setMaximumZoomScale(2.0);
    scrollView_->setDelegate(this);
    imageView_ = std::make_shared<ui::ImageView>();
    scrollView_->addSubview(imageView_);
    view()->addSubview(scrollView_);

    const ui::Rect frames[] = {{0, 0, 320, 8},   {0, 8, 38, 324},   {282, 8, 38, 324}, {0, 332, 320, 49},
                               {38, 8, 244, 2},  {38, 10, 2, 320},  {280, 10, 2, 320}, {38, 330, 244, 2}};
    for (int i = 0; i < 8; ++i) {
        auto v = std::make_shared<ui::View>(frames[i]);
        v->setBackgroundColor(i < 4 ? ui::Color(1, 1, 1, 0.6) : ui::Color::whiteColor());
        v->setUserInteractionEnabled(false);
        view()->addSubview(v);
        bands_.push_back(v);
    }
    theImage_ = std::make_shared<ui::ImageView>(ui::Rect(38, 10, 240, 320));
    view()->addSubview(theImage_);

    imageViewBase_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed("statement_btm_bg.png"));
    imageViewBase_->setFrame(ui::Rect(0, 367, 320, 49));
    imageViewBase_->setUserInteractionEnabled(true);
    const bool five = ui::Device::currentDevice().majorVersion() >= 5;
    auto green = ui::Image::imageNamed("btn_green.png");
    auto stretched = five ? green->resizableImage({7, 7, 7, 7}) : green->stretchableImage(7, 7);
    for (auto [x, title, tag] : {std::tuple{20.0, "重选", 3}, std::tuple{220.0, "使用", 4}}) {
        auto b = std::make_shared<ui::Button>(ui::Rect(x, 8, 80, 32));
        b->setTag(tag);
        b->setTitle(title);
        b->setBackgroundImage(stretched);
        b->titleLabel().setFont(ui::Font::boldSystemFontOfSize(13));
        b->setTitleColor(ui::Color::whiteColor());
        const int t = tag;
        b->addTarget(this, [this, t] { getNewImage(t); }, ui::ControlEventTouchUpInside);
        imageViewBase_->addSubview(b);
    }
    view()->addSubview(imageViewBase_);
    theImage_->setHidden(false);
    showCropWindow(false);
    setPreviewWallpaper(wallpaper_);
}

void CutImageViewController::showCropWindow(bool show) {
    for (auto& b : bands_) b->setHidden(!show);
    scrollView_->setHidden(!show);
}

void CutImageViewController::setPreviewWallpaper(std::shared_ptr<const ui::Image> image) {
    imageView_->setImage(image);
    theImage_->setImage(nullptr);
    theImage_->setHidden(true);
    showCropWindow(true);
    const ui::Size s = image ? ui::Size{image->pixelWidth() / 5.0, image->pixelHeight() / 5.0} : ui::Size{};
    imageView_->setFrame(ui::Rect(0, 0, s.width, s.height));
    scrollView_->setContentSize(s);
}

void CutImageViewController::setWallpaper(std::shared_ptr<const ui::Image> image) {
    if (image) wallpaper_ = autoCorrectOrientaion(*image);
    if (isViewLoaded()) setPreviewWallpaper(wallpaper_);
}

std::shared_ptr<ui::View> CutImageViewController::viewForZoomingInScrollView(ui::ScrollView&) { return imageView_; }

void CutImageViewController::imagePickerDidFinishPickingImage(std::shared_ptr<const ui::Image> image) {
    if (image) setWallpaper(image);
    dismissViewControllerAnimated(true);
}

void CutImageViewController::getNewImage(int tag) {
    if (tag == 3) {
        presentHomePhotoPicker(*this, alive_, [this](std::shared_ptr<const ui::Image> photo) {
            imagePickerDidFinishPickingImage(std::move(photo));
        });
        return;
    }
    if (tag != 4) return;
    if (!imageView_->image() || !wallpaper_) {
        auto alert = std::make_shared<ui::AlertView>("错误!", "请先选择图片!", nullptr, "确定");
        alert->show();
        return;
    }
    auto cut = imageByCropping(*wallpaper_, cropRect(scrollView_->contentOffset(), scrollView_->zoomScale()));
    if (!cut) return;  // the window lies beside the photo: nothing to keep
    showCropWindow(false);
    theImage_->setBackgroundColor(ui::Color::black());
    theImage_->setImage(cut);
    theImage_->setHidden(false);
    if (save(*cut)) dismissViewControllerAnimated(false);
}

bool CutImageViewController::save(const ui::Image& image) {
    return BackgroudImagePreviewViewController::savePickerImageToMainBackgroundWithImage(image);
}
