/*
 * Lays out a bottom bar with all its buttons made up front and switches between browsing and
 * choosing by flipping which of them are hidden. Owners attach their own actions to the buttons
 * and open the sheets themselves. The bar is the delegate of each sheet, and a confirmed delete is
 * passed on to the bar's delegate. The starting visibility set in the constructor matters, because
 * the later switch works from the current state.
 */
#include "ZadiviDav/Views/Media/BaseBarView.h"

#include "Foundation/Bundle.h"
#include "Foundation/Format.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

namespace {

// Makes a titled button whose background keeps its first leftCap points unstretched, so the left
// edge keeps its shape at the frame's width. titleKey is looked up in the localized strings, not
// shown as it is.
std::shared_ptr<ui::Button> toolButton(const ui::Rect& frame, const char* background, int leftCap, const char* titleKey) {
    auto b = std::make_shared<ui::Button>(frame);
    b->setBackgroundImage(kit::stretchable(ui::Image::imageNamed(background), leftCap, 0));
    b->titleLabel().setFont(ui::Font::boldSystemFontOfSize(14));
    b->setTitleColor(ui::Color::whiteColor());
    b->setTitle(fnd::localizedString(titleKey));
    return b;
}

}  // namespace

BaseBarView::BaseBarView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::patternImage(ui::Image::imageNamed("tool_background.png")));
    imageBottomBar_ = std::make_shared<ui::ImageView>(bounds());
    imageBottomBar_->setImage(ui::Image::imageNamed("bg_btn_creat_picturesafe.png"));
    imageBottomBar_->setBackgroundColor(ui::Color::clear());
    // The buttons are subviews of this image view, so it has to accept touches for them to receive
    // any.
    imageBottomBar_->setUserInteractionEnabled(true);
    addSubview(imageBottomBar_);

    btnEdit_ = toolButton({249, 7, 64, 34}, "btn_edit_cancel.png", 5, "Edit");
    // Has the same frame as Edit, so the two must not be visible together; Cancel starts hidden
    // and the mode switch swaps them.
    btnCancel_ = toolButton({249, 7, 64, 34}, "btn_edit_cancel.png", 5, "Cancel");
    btnCancel_->setHidden(true);

    // At the left, where Delete shows while choosing: at the right it would lie over Edit.
    btnImport_ = std::make_shared<ui::Button>(ui::Rect{0, 0, 80, 32});
    btnImport_->setImage(ui::Image::imageNamed("tool_ico_import.png"));
    btnImport_->setExclusiveTouch(true);
    btnImport_->setAccessibilityLabel(fnd::localizedString("Import"));
    // A separate view right below the 32 point high icon, so its visibility has to be changed
    // along with the button's.
    importLabel_ = std::make_shared<ui::Label>(ui::Rect{0, 32, 80, 15});
    importLabel_->setFont(ui::Font::systemFontOfSize(12));
    importLabel_->setTextColor(ui::Color::whiteColor());
    importLabel_->setTextAlignment(ui::TextAlignment::Center);
    importLabel_->setBackgroundColor(ui::Color::clear());
    importLabel_->setText(fnd::localizedString("Import"));

    // Covers x 96 to 177, between Delete, which ends at 87, and Edit or Cancel, which start at
    // 249.
    btnExport_ = toolButton({96, 7, 81, 34}, "btn_share_pic.png", 15, "Export");
    btnExport_->setHidden(true);
    btnDelete_ = toolButton({6, 7, 81, 34}, "btn_delete_items.png", 15, "btnDelete");
    btnDelete_->setHidden(true);

    for (auto& v : std::initializer_list<std::shared_ptr<ui::View>>{btnEdit_, btnCancel_, btnImport_, importLabel_, btnExport_, btnDelete_})
        imageBottomBar_->addSubview(v);
}

// Like the four methods after it, this only hands the action to its button and changes no
// visibility; an action that enters or leaves choosing has to call setBaseBarBtnStatus itself.
void BaseBarView::addBtnEditTarget(const void* owner, std::function<void()> action, unsigned events) {
    btnEdit_->addTarget(owner, std::move(action), events);
}
void BaseBarView::addBtnCancelTarget(const void* owner, std::function<void()> action, unsigned events) {
    btnCancel_->addTarget(owner, std::move(action), events);
}
void BaseBarView::addBtnImportTarget(const void* owner, std::function<void()> action, unsigned events) {
    btnImport_->addTarget(owner, std::move(action), events);
}
void BaseBarView::addBtnExportTarget(const void* owner, std::function<void()> action, unsigned events) {
    btnExport_->addTarget(owner, std::move(action), events);
}
void BaseBarView::addBtnDeleteTarget(const void* owner, std::function<void()> action, unsigned events) {
    btnDelete_->addTarget(owner, std::move(action), events);
}

void BaseBarView::setBaseBarBtnStatus() {
    // Flips each button instead of setting a given mode: from the starting state, one call shows
    // Cancel, Export and Delete, and a second call brings back Edit and Import. Calls therefore
    // have to come in pairs.
    for (auto* b : {btnEdit_.get(), btnCancel_.get(), btnImport_.get(), btnExport_.get(), btnDelete_.get()})
        b->setHidden(!b->isHidden());
    // Copied from the button after the flip, so the caption follows the icon.
    importLabel_->setHidden(btnImport_->isHidden());
}

void BaseBarView::setAllBtnHidden() {
    for (auto* b : {btnEdit_.get(), btnImport_.get(), btnExport_.get(), btnDelete_.get()}) b->setHidden(true);
    importLabel_->setHidden(true);
}

std::shared_ptr<ui::ActionSheet> BaseBarView::dialogDeleteAction() {
    // The count is read once, when the sheet is made, so intSelectPage must be set before this
    // call; later changes do not alter the question.
    auto sheet = std::make_shared<ui::ActionSheet>(
        fnd::format(fnd::localizedString("You have chosen %d pictures, are you sure delete them"), {long(intSelectPage.load())}), this,
        fnd::localizedString("取消"), fnd::localizedString("删除照片"));
    sheet->actionSheetStyle = ui::ActionSheetStyle::BlackTranslucent;
    sheet->setTag(kDeleteSheetTag);
    sheet->showInView(this);
    return sheet;
}

std::shared_ptr<ui::ActionSheet> BaseBarView::dialogShareAction() {
    // The e-mail text takes the argument place that the delete text has in the delete sheet. The
    // different tag keeps a press on it from being taken for a delete.
    auto sheet = std::make_shared<ui::ActionSheet>(
        "", this, fnd::localizedString("取消"), fnd::localizedString("用电子邮件发送"),
        std::vector<std::string>{fnd::localizedString("推特信息"), fnd::localizedString("信息"), fnd::localizedString("打印")});
    sheet->actionSheetStyle = ui::ActionSheetStyle::Default;
    sheet->setTag(kShareSheetTag);
    sheet->showInView(this);
    return sheet;
}

std::shared_ptr<ui::ActionSheet> BaseBarView::dialogAddToAction() {
    // Gets no tag here, unlike the other two sheets, so the handler below does not act on its
    // choice.
    auto sheet = std::make_shared<ui::ActionSheet>("", this, fnd::localizedString("取消"), fnd::localizedString("添加到新相簿"));
    sheet->actionSheetStyle = ui::ActionSheetStyle::Default;
    sheet->showInView(this);
    return sheet;
}

void BaseBarView::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) {
    // Both the tag and index 0 must match, and a missing delegate means nothing happens. The bar's
    // Delete button is passed as the sender, although the press came from the sheet.
    if (sheet.tag() == kDeleteSheetTag && buttonIndex == 0 && delegate) delegate->btnDeletePress(*btnDelete_);
}
