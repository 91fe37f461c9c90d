#include "HomePanel/ChangeMainPanelBGViewController.h"

#include "AppShell/Configuration.h"
#include "Foundation/RunLoop.h"
#include "HomePanel/BackgroudImagePreviewViewController.h"
#include "HomePanel/HomeNavigation.h"
#include "HomePanel/HomePanelSettings.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/ScrollView.h"

namespace {
const char* pictureName(int tag) { return tag == 1 ? "夏日迷情" : "冬日晨曦"; }
}  // namespace

void ChangeMainPanelBGViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    setHomeTitle(*this, homeText("设置背景图片"));
    setHomeBackButton(*this, [this] { back(); });
}

void ChangeMainPanelBGViewController::back() {
    if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

ui::Button* ChangeMainPanelBGViewController::buttonWithTag(int tag) const {
    return dynamic_cast<ui::Button*>(scrollView_->viewWithTag(tag));
}

void ChangeMainPanelBGViewController::viewDidLoad() {
    view()->setBackgroundColor(ui::Color::whiteColor());
    scrollView_ = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, 320, view()->bounds().height() - 44));
    scrollView_->setScrollEnabled(false);
    scrollView_->setContentSize({320, 625});
    scrollView_->showsHorizontalScrollIndicator = scrollView_->showsVerticalScrollIndicator = false;
    scrollView_->setBackgroundColor(ui::Color::clear());
    view()->addSubview(scrollView_);
    const std::string stored = Configuration::objectForKey("KeyMainPanelBackImageTag").asString("");
    int storedTag = 0;
    if (stored == "1" || stored == "2") storedTag = stored[0] - '0';
    else if (!stored.empty()) storedTag = 3;
    checkMark_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed("MainPanel_bg_check.png"));
    for (int i = 0; i < 3; ++i) {
        auto b = std::make_shared<ui::Button>(ui::Rect(10 + (i % 2) * 155, 10 + (i / 2) * 205, 145, 195));
        b->setTag(i + 1);
        if (i < 2) {
            b->setBackgroundImage(ui::Image::imageNamed("MainPanelBackground_" + std::to_string(i + 1) + ".jpg"));
            auto strip = std::make_shared<ui::ImageView>(ui::Image::imageNamed("MainPanel_bg_title.png"));
            strip->setFrame(ui::Rect(0, 195 - 24, 145, 24));
            auto label = std::make_shared<ui::Label>(ui::Rect(8, 0, 137, 24));
            label->setText(pictureName(i + 1));
            label->setTextColor(ui::Color::whiteColor());
            label->setFont(ui::Font::systemFontOfSize(13));
            label->setBackgroundColor(ui::Color::clear());
            strip->addSubview(label);
            b->addSubview(strip);
        } else {
            b->setBackgroundImage(ui::Image::imageNamed("btn_pick_backgroundimage.png"));
        }
        ui::Button* raw = b.get();
        b->addTarget(this, [this, raw] { ImageBtnChecked(*raw); }, ui::ControlEventTouchUpInside);
        scrollView_->addSubview(b);
        if (b->tag() == storedTag) {
            const ui::Rect f = b->frame();
            checkMark_->setFrame(ui::Rect(f.maxX() - 21, f.maxY() - 21, 21, 21));
        }
    }
    checkMark_->setHidden(storedTag > 2 || storedTag == 0);
    scrollView_->addSubview(checkMark_);
}

void ChangeMainPanelBGViewController::ImageBtnChecked(ui::Button& button) {
    const ui::Rect f = button.frame();
    checkMark_->setFrame(ui::Rect(f.maxX() - 21, f.maxY() - 21, 21, 21));
    scrollView_->bringSubviewToFront(checkMark_.get());
    if (button.tag() == 3) {
        checkMark_->setHidden(true);
        if (!presentHomePhotoPicker(*this, alive_,
                                    [this](std::shared_ptr<const ui::Image> photo) { imagePickerDidFinish(std::move(photo)); }))
            return;  // no photo library here
        ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::BlackOpaque);
        return;
    }
    checkMark_->setHidden(false);
    Configuration::setObject(fnd::Value(std::to_string(button.tag())), "KeyMainPanelBackImageTag");
    Configuration::setObject(fnd::Value(pictureName(button.tag())), "KeyMainPanelBackImageName");
}

void ChangeMainPanelBGViewController::imagePickerDidFinish(std::shared_ptr<const ui::Image> photo) {
    dismissViewControllerAnimated(true);
    std::weak_ptr<bool> alive = alive_;
    fnd::RunLoop::main().postAfter(0.1, [this, alive, photo] {
        auto a = alive.lock();
        if (!a || !*a || !photo) return;
        auto preview = std::make_shared<BackgroudImagePreviewViewController>();
        preview->setImage(photo);
        preview->setParentCtrl(shared_from_this());
        if (auto* nav = navigationController()) nav->pushViewController(preview, true);
    });
}
