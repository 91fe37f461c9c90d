/*
 * Shows one fixed help picture inside a titled content view, whose back button leads through
 * btnBackClick() to the inherited btnRetClick().
 */
#include "PasswordKeeper/Controllers/HelpViewController.h"

#include "PasswordKeeper/Views/ContentView.h"
#include "PasswordKeeper/Views/KeeperLook.h"
#include "UI/Button.h"
#include "UI/ImageView.h"

void HelpViewController::viewDidLoad() {
    BasicViewController::viewDidLoad();
    auto v = view();
    auto picture = std::make_shared<ui::ImageView>(ui::Rect(9, 44, 302, 405));
    picture->setImage(keeper::fileImage("setStrongPwd.png"));
    // contentView() dereferences this pointer, so it may be called only once the view has loaded.
    contentView_ = std::make_shared<ContentView>(v->bounds(), keeper::text("How to set strong password"));
    contentView_->addBackBtnTarget(this, [this] { btnBackClick(); }, ui::ControlEventTouchUpInside);
    contentView_->addSubview(picture);
    v->addSubview(contentView_);
}

void HelpViewController::btnBackClick() { btnRetClick(); }
