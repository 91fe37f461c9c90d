/*
 * Builds the note editor: a title field and a content text view over background pictures, with
 * buttons on both bars. A large button beneath the fields catches taps on the empty area and calls
 * removeKeyBoard, which ends editing and resets the content view's height. Save starts hidden, and
 * the owner attaches the actions for Save, export and delete through the accessors.
 */
#include "ZadiviDav/Views/Notes/NoteEditView.h"

#include "Foundation/Bundle.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/TextField.h"
#include "UI/TextView.h"

namespace {
std::shared_ptr<ui::Label> caption(const ui::Rect& frame, const std::string& text) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setText(text);
    l->setFont(ui::Font::boldSystemFontOfSize(15));
    l->setTextColor(ui::Color::white(111 / 255.0));  // a grey of 151, darkened to read at 4.5:1
    l->setBackgroundColor(ui::Color::clear());
    return l;
}

std::shared_ptr<ui::Button> barButton(const ui::Rect& frame) {
    auto b = ui::Button::buttonWithType(ui::ButtonType::Custom);
    b->setFrame(frame);
    return b;
}
}  // namespace

NoteEditView::NoteEditView(const ui::Rect& frame) : ZadiviDavTopBarBaseView(frame) {
    setBackgroundColor(ui::Color::whiteColor());
    btnSave_ = barButton(ui::Rect(255, 7, 57, 30));
    btnSave_->setBackgroundImage(kit::stretchable(ui::Image::imageNamed("btn_right_green.png"), 10, 0));
    btnSave_->setBackgroundImage(kit::stretchable(ui::Image::imageNamed("btn_right_green_click.png"), 10, 0),
                                 ui::ControlStateHighlighted);
    btnSave_->setTitle(fnd::localizedString("Save"));
    btnSave_->titleLabel().setFont(ui::Font::boldSystemFontOfSize(13));
    btnSave_->setHidden(true);
    imgvTopbar().addSubview(btnSave_);

    addSubview(std::make_shared<ui::ImageView>(ui::Image::imageNamed("note_edit_deco.png")));
    // back() is the picture just added, so this has to come directly after its addSubview.
    subviews().back()->setFrame(ui::Rect(0, 44, 320, 6));
    // Covers y 44 to 411 and is added before the captions and fields. They therefore lie above it
    // and the fields keep their own touches; added later, it would block them.
    btnHideKeyBoard_ = barButton(ui::Rect(0, 44, 320, 367));
    btnHideKeyBoard_->addTarget(this, [this] { removeKeyBoard(); }, ui::ControlEventTouchUpInside);
    addSubview(btnHideKeyBoard_);
    addSubview(caption(ui::Rect(20, 65, 300, 16), fnd::localizedString("Title")));
    addSubview(caption(ui::Rect(20, 139, 300, 16), fnd::localizedString("Content")));

    txtfNoteTitle_ = std::make_shared<ui::TextField>(ui::Rect(10, 89, 300, 40));
    txtfNoteTitle_->background = ui::Image::imageNamed("note_edit_content_bg.png");
    txtfNoteTitle_->contentVerticalAlignment = ui::ContentVerticalAlignment::Center;
    txtfNoteTitle_->setFont(ui::Font::boldSystemFontOfSize(15));
    txtfNoteTitle_->textColor = ui::Color::black();
    // An empty view 2 points wide, always shown, that moves the text away from the field's left
    // edge.
    txtfNoteTitle_->setLeftView(std::make_shared<ui::View>(ui::Rect(0, 0, 2, 32)));
    txtfNoteTitle_->leftViewMode = ui::TextFieldViewMode::Always;
    addSubview(txtfNoteTitle_);

    // The background is a separate view behind the clear text view, so it stays still while the
    // text scrolls. Both have a flexible height and grow together when the editor is resized.
    imgvContentBg_ = std::make_shared<ui::ImageView>(ui::Rect(10, 161, 300, 238));
    imgvContentBg_->setImage(kit::stretchable(ui::Image::imageNamed("note_edit_content_bg.png"), 0, 20));
    imgvContentBg_->setAutoresizingMask(ui::FlexibleHeight);
    addSubview(imgvContentBg_);
    // Starts at x 10 like its background but is 310 wide, so it reaches x 320 while the background
    // stops at 310.
    txtvContent_ = std::make_shared<ui::TextView>(ui::Rect(10, 161, 310, 238));
    // Negative insets pull the text 5 points up and 6 points left.
    txtvContent_->contentInset = ui::EdgeInsets{-5, -6, 0, 0};
    txtvContent_->setFont(ui::Font::boldSystemFontOfSize(15));
    txtvContent_->textColor = ui::Color::black();
    txtvContent_->setBackgroundColor(ui::Color::clear());
    txtvContent_->setAutoresizingMask(ui::FlexibleHeight);
    addSubview(txtvContent_);

    btnExport_ = barButton(ui::Rect(11, 7, 144, 34));
    btnDelete_ = barButton(ui::Rect(166, 7, 144, 34));
    imgvBtm().addSubview(btnExport_);
    imgvBtm().addSubview(btnDelete_);
}

void NoteEditView::setNoteTitle(const std::string& title) { txtfNoteTitle_->setText(title); }

void NoteEditView::removeKeyBoard() {
    // Either field may hold the keyboard, so both are told to give it up.
    txtfNoteTitle_->resignFirstResponder();
    txtvContent_->resignFirstResponder();
    // The height is computed from the current bounds, not from the previous frame. With bounds 480
    // high it is 480 - 61 - 161 = 258, so the view ends at y 419, which is 61 points above the
    // lower edge.
    txtvContent_->setFrame(ui::Rect(10, 161, 310, bounds().height() - 61 - 161));
}
