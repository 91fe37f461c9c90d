/*
 * Builds a picture view whose whole area is covered by a centred white label, and switches that
 * label between two localized texts.
 */
#include "ContactsBackup/LoginMarkView.h"

#include "Foundation/Bundle.h"
#include "UI/Image.h"
#include "UI/Label.h"

LoginMarkView::LoginMarkView(const ui::Rect& frame) : ui::ImageView(frame) {
    setImage(ui::Image::imageNamed("login_mark_bg.png"));
    lblLoginMark_ = std::make_shared<ui::Label>(bounds());
    lblLoginMark_->setBackgroundColor(ui::Color::clear());
    lblLoginMark_->setTextColor(ui::Color::whiteColor());
    lblLoginMark_->setFont(ui::Font::boldSystemFontOfSize(14));
    lblLoginMark_->setTextAlignment(ui::TextAlignment::Center);
    addSubview(lblLoginMark_);
}

LoginMarkView::~LoginMarkView() = default;

// The constructor sets no text, so the owner has to call this once to give the label its first
// wording.
void LoginMarkView::setLogin(bool login) { lblLoginMark_->setText(fnd::localizedString(login ? "logout" : "Not logged in")); }
