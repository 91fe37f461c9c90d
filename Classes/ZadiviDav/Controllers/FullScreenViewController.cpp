/*
 * Builds the viewer's views and passes the owner's actions on to its buttons. loadView creates
 * both bars, puts the title and back button in the top one and the other four buttons in the
 * bottom one, then hands the finished tree over through setView. The status setters and the
 * addBtn...Target methods dereference buttons made there, so loadView has to run before them.
 */
#include "ZadiviDav/Controllers/FullScreenViewController.h"

#include "AppShell/SysUtils.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "ZadiviDav/Controllers/VaultScreens.h"

namespace {
using namespace vaultscreens;
// Touches are switched on for the bar because its buttons are subviews and could not be pressed
// through a parent that ignores them. The zero alpha agrees with hidden_, which starts as true.
std::shared_ptr<ui::ImageView> fullScreenBar(double y) {
    auto bar = std::make_shared<ui::ImageView>(ui::Rect(0, y, 320, FullScreenViewController::kBarHeight));
    bar->setImage(ui::Image::imageNamed("TranslucentBar.png"));
    bar->setUserInteractionEnabled(true);
    bar->setAlpha(0);
    return bar;
}

// A bar button: its picture, a glow while touched, and a name for whoever cannot see it.
std::shared_ptr<ui::Button> fullScreenButton(ui::ImageView& bar, double x, const char* image, const char* name) {
    auto b = std::make_shared<ui::Button>(ui::Rect(x, 0, 50, 44));
    b->setImage(ui::Image::imageNamed(image));
    b->showsTouchWhenHighlighted = true;
    b->setAccessibilityLabel(text(name));
    bar.addSubview(b);
    return b;
}
}  // namespace

FullScreenViewController::FullScreenViewController() = default;

void FullScreenViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 320, SysUtils::screenSize() == 1 ? 568 : 480));
    root->setBackgroundColor(ui::Color::black());
    imageViewTop_ = fullScreenBar(0);
    imageViewBase_ = fullScreenBar(417);
    // Centred by hand on the 320-wide bar: x 110 plus half the width of 100 gives 160.
    lblTitle_ = std::make_shared<ui::Label>(ui::Rect(110, 7, 100, 30));
    lblTitle_->setFont(ui::Font::systemFontOfSize(18));
    lblTitle_->setTextColor(ui::Color::whiteColor());
    lblTitle_->setTextAlignment(ui::TextAlignment::Center);
    lblTitle_->setBackgroundColor(ui::Color::clear());
    imageViewTop_->addSubview(lblTitle_);
    btnBack_ = fullScreenButton(*imageViewTop_, 15, "btnFullScreenBack.png", "  Back");
    btnExport_ = fullScreenButton(*imageViewBase_, 15, "btnExport.png", "Export normal");
    btnPre_ = fullScreenButton(*imageViewBase_, 90, "btnPre.png", "Previous photo");
    btnNext_ = fullScreenButton(*imageViewBase_, 180, "btnNext.png", "Next photo");
    btnDelete_ = fullScreenButton(*imageViewBase_, 265, "btnDelete.png", "Delete");
    root->addSubview(imageViewTop_);
    root->addSubview(imageViewBase_);
    setView(root);
}

void FullScreenViewController::setPreNextBtnStatus(bool enabled) {
    setPreBtnStatus(enabled);
    setNextBtnStatus(enabled);
}
void FullScreenViewController::setPreBtnStatus(bool enabled) { btnPre_->setEnabled(enabled); }
void FullScreenViewController::setNextBtnStatus(bool enabled) { btnNext_->setEnabled(enabled); }

// Owner, action and event mask reach the button unchanged, here and in the four methods below.
// What the action captures has to stay valid for as long as the button can call it.
void FullScreenViewController::addBtnExportTarget(const void* owner, std::function<void()> action, unsigned events) {
    btnExport_->addTarget(owner, std::move(action), events);
}
void FullScreenViewController::addBtnPreTarget(const void* owner, std::function<void()> action, unsigned events) {
    btnPre_->addTarget(owner, std::move(action), events);
}
void FullScreenViewController::addBtnNextTarget(const void* owner, std::function<void()> action, unsigned events) {
    btnNext_->addTarget(owner, std::move(action), events);
}
void FullScreenViewController::addBtnDeleteTarget(const void* owner, std::function<void()> action, unsigned events) {
    btnDelete_->addTarget(owner, std::move(action), events);
}
void FullScreenViewController::addBtnBackTarget(const void* owner, std::function<void()> action, unsigned events) {
    btnBack_->addTarget(owner, std::move(action), events);
}
