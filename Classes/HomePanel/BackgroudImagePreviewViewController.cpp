#include "HomePanel/BackgroudImagePreviewViewController.h"

#include "AppShell/Configuration.h"
#include "Foundation/FileManager.h"
#include "HomePanel/HomeNavigation.h"
#include "HomePanel/HomePanelSettings.h"
#include "HomePanel/MetroBackgroundController.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/GestureRecognizer.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"

namespace {

std::shared_ptr<ui::Button> barButton(const ui::Rect& frame, const std::string& title) {
    auto b = std::make_shared<ui::Button>(frame);
    b->setTitle(title);
    b->setTitleColor(ui::Color::whiteColor());
    b->showsTouchWhenHighlighted = true;
    return b;
}

}  // namespace

bool BackgroudImagePreviewViewController::savePickerImageToMainBackgroundWithImage(const ui::Image& image) {
    const auto jpeg = image.jpegData(0.7);
    if (jpeg.empty()) return false;
    const std::string path = MetroBackgroundController::userImagePath();
    const std::string folder = fnd::path::deletingLastComponent(path);
    if (!fnd::FileManager::fileExists(folder)) fnd::FileManager::createDirectory(folder, false);
    if (!fnd::FileManager::writeFile(path, jpeg, true)) return false;
    Configuration::setObject(fnd::Value("3"), "KeyMainPanelBackImageTag");
    Configuration::setObject(fnd::Value("UserImage.jpg"), "KeyMainPanelBackImageName");
    return true;
}

void BackgroudImagePreviewViewController::sizePhoto(ui::Point center) {
    const ui::Size s = image_ ? image_->size() : ui::Size{};
    photoView_->setImage(image_);
    photoView_->setFrame(ui::Rect(0, 0, s.width / 1200 * 300, s.height / 1600 * 416));
    photoView_->setCenter(center);
}

void BackgroudImagePreviewViewController::viewDidLoad() {
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, false);
    ui::Rect b = view()->frame();
    b.size.height += 20;
    view()->setFrame(b);
    view()->setBackgroundColor(ui::Color::black());
    const double h = view()->bounds().height();
    photoView_ = std::make_shared<ui::ImageView>();
    sizePhoto({160, h / 2});
    photoView_->setUserInteractionEnabled(true);
    std::weak_ptr<bool> alive = alive_;
    photoView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this, alive](ui::GestureRecognizer&) {
        if (auto a = alive.lock(); a && *a) selectItem();
    }));
    view()->addSubview(photoView_);
    auto look = std::make_shared<ui::ImageView>(ui::Image::imageNamed("bg_mainpanel_picker.png"));
    look->setFrame(view()->bounds());
    look->setBackgroundColor(ui::Color::clear());
    look->setUserInteractionEnabled(false);
    view()->addSubview(look);

    auto top = std::make_shared<ui::ImageView>(ui::Image::imageNamed("TranslucentBar.png"));
    top->setFrame(ui::Rect(0, 0, 320, 44));
    top->setUserInteractionEnabled(true);
    auto title = std::make_shared<ui::Label>(ui::Rect(110, 7, 110, 30));
    title->setFont(ui::Font::systemFontOfSize(18));
    title->setTextColor(ui::Color::whiteColor());
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setBackgroundColor(ui::Color::clear());
    title->setText(homeText("背景图片预览"));
    top->addSubview(title);
    auto back = std::make_shared<ui::Button>(ui::Rect(15, 0, 50, 44));
    back->setImage(ui::Image::imageNamed("btnFullScreenBack.png"));
    back->setAccessibilityLabel("Back");
    back->addTarget(this, [this] { backToSettingView(); }, ui::ControlEventTouchUpInside);
    top->addSubview(back);
    topBar_ = top;

    auto bottom = std::make_shared<ui::ImageView>(ui::Image::imageNamed("TranslucentBar.png"));
    bottom->setFrame(ui::Rect(0, h - 64, 320, 44));
    bottom->setUserInteractionEnabled(true);
    auto again = barButton(ui::Rect(15, 0, 50, 44), "重选");
    again->addTarget(this, [this] { reselectImage(); }, ui::ControlEventTouchUpInside);
    auto use = barButton(ui::Rect(265, 0, 50, 44), "使用");
    use->addTarget(this, [this] { saveAndUseImage(); }, ui::ControlEventTouchUpInside);
    bottom->addSubview(again);
    bottom->addSubview(use);
    bottomBar_ = bottom;
    view()->addSubview(topBar_);
    view()->addSubview(bottomBar_);
}

void BackgroudImagePreviewViewController::selectItem() {
    barsHidden_ = !barsHidden_;
    const double alpha = barsHidden_ ? 0 : 1;
    ui::View::animate(0.5, [this, alpha] {
        topBar_->setAlpha(alpha);
        bottomBar_->setAlpha(alpha);
    });
    if (!barsHidden_) {
        ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::BlackOpaque);
        view()->bringSubviewToFront(topBar_.get());
        view()->bringSubviewToFront(bottomBar_.get());
    }
}

void BackgroudImagePreviewViewController::reselectImage() {
    const bool shown = presentHomePhotoPicker(*this, alive_, [this](std::shared_ptr<const ui::Image> photo) {
        dismissViewControllerAnimated(true);
        if (!photo) return;
        image_ = std::move(photo);
        sizePhoto({160, 240});
    });
    if (!shown) return;
    ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::BlackOpaque);
}

void BackgroudImagePreviewViewController::saveAndUseImage() {
    if (!image_ || !savePickerImageToMainBackgroundWithImage(*image_)) return;
    // The settings stack was presented from the panel; closing it brings the panel back.
    auto* nav = navigationController();
    if (auto* presenter = nav ? nav->presentingViewController() : nullptr)
        presenter->dismissViewControllerAnimated(false);
}

void BackgroudImagePreviewViewController::backToSettingView() {
    if (auto* nav = navigationController(); nav && parentCtrl_) nav->popToViewController(parentCtrl_.get(), true);
}
