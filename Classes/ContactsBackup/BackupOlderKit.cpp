/*
 * Gathers the pieces that several backup screens would otherwise repeat: builders for buttons,
 * tables and rows, toast handling, the way back through the navigation stack, and the wording of a
 * finished restore. The functions keep no state of their own; a screen owns its toast pointer and
 * passes it in. Text comes from one string table through olderText(), so the builders expect
 * titles that are already localised.
 */
#include "ContactsBackup/BackupOlderKit.h"

#include "AccountCentre/UCAccount.h"
#include "ContactsBackup/ContactsArchiveRestore.h"
#include "Foundation/Bundle.h"
#include "Foundation/Format.h"
#include "Foundation/Timer.h"
#include "TrelvaneWorks/CustomAlertView.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Button.h"
#include "UI/Font.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/NavigationController.h"
#include "UI/TableView.h"
#include "UI/TableViewCell.h"
#include "UI/ViewController.h"

std::string olderText(std::string_view key) { return fnd::Bundle::main().localizedString(key, "ContactsBackupOlder"); }

namespace backupolder {

std::shared_ptr<ui::Button> makeActionButton(const ui::Rect& frame, const std::string& title) {
    auto button = std::make_shared<ui::Button>(frame, ui::ButtonType::Custom);
    // The 10 is the left cap kept unstretched, which preserves the rounded end of the picture at
    // whatever width the frame has.
    button->setBackgroundImage(kit::stretchable(ui::Image::imageNamed("backup_button_click.png"), 10, 0));
    button->setBackgroundImage(kit::stretchable(ui::Image::imageNamed("backup_button_normal.png"), 10, 0),
                               ui::ControlStateHighlighted);
    button->setTitle(title);
    button->setTitleColor(kActionTitle);
    button->setTitleColor(ui::Color::rgb255(96, 96, 96), ui::ControlStateHighlighted);
    button->titleLabel().setFont(ui::Font::systemFontOfSize(17));
    return button;
}

std::shared_ptr<ui::TableView> makeFormTable(const ui::Rect& frame, ui::TableViewDataSource* dataSource) {
    auto table = std::make_shared<ui::TableView>(frame, ui::TableViewStyle::Plain);
    table->setDataSource(dataSource);
    table->setBackgroundColor(ui::Color::clear());
    table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    table->allowsSelection = false;
    table->setScrollEnabled(false);
    // Matches the height of the background that makeFormCell() gives its rows; change both
    // together.
    table->rowHeight = 45;
    return table;
}

std::shared_ptr<ui::TableViewCell> makeFormCell(int row, std::shared_ptr<ui::View> content) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
    auto background = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 280, 45));
    background->setImage(kit::stretchable(ui::Image::imageNamed(row == 0 ? "input_top.png" : "input_mid.png"), 10, 0));
    cell->setBackgroundView(background);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->contentView().addSubview(std::move(content));
    return cell;
}

ui::ViewController* firstBackupHome(ui::NavigationController& nav) {
    for (const auto& vc : nav.viewControllers())
        if (vc->className() == kBackupHomeClass) return vc.get();
    return nullptr;
}

void returnTo(ui::ViewController* screen, ui::ViewController* preferred) {
    ui::NavigationController* nav = screen ? screen->navigationController() : nullptr;
    if (!nav) return;
    ui::ViewController* target = nullptr;
    // `preferred` is only compared by address here, and a null one matches nothing, so callers may
    // pass null to go straight to the backup home.
    for (const auto& vc : nav->viewControllers())
        if (vc.get() == preferred) target = preferred;
    if (!target) target = firstBackupHome(*nav);
    if (target) nav->popToViewController(target, true);
}

std::string passwordDigest(std::string_view password) { return ucaccount::md5Lower(password); }

void stopToast(const std::shared_ptr<CustomAlertView>& toast) {
    if (!toast) return;
    // The timer is stopped before the toast is hidden, so it cannot fire later for a toast that is
    // already gone. The caller's pointer is left set, and a second call just hides the toast
    // again.
    if (const auto& timer = toast->timer(); timer && timer->isValid()) timer->invalidate();
    toast->hide();
}

void replaceToast(std::shared_ptr<CustomAlertView>& toast, ui::View& view, const std::string& text) {
    // The old toast must be stopped while the pointer still refers to it; after the assignment its
    // timer could no longer be reached from here.
    stopToast(toast);
    toast = std::make_shared<CustomAlertView>(text, CustomAlertView::Top);
    toast->showInView(view);
}

std::int32_t kilobytes(std::int64_t bytes) {
    // Division rounds down and only sizes below 1024 get the extra 1: 0 and 1023 give 1, 1024
    // gives 1, 2047 gives 1 and 2048 gives 2.
    return std::int32_t(bytes / 1024 + (bytes < 1024 ? 1 : 0));
}

RestoreAlertText restoreAlertText(const ContactsArchiveRestore& outcome, std::int32_t kilobytesDownloaded) {
    // Readability is tested first, since the counts mean nothing for an archive that could not be
    // read; a negative total counts as unreadable too.
    if (!outcome.readable || outcome.result.total < 0)
        return {olderText("recovery failed"), olderText("recovery unreadable tips")};
    // One failed card is enough for the failure title, but the message still tells what was saved:
    // 40 added and 2 failed passes 40, then 2, to the format. With no failures the second number
    // is the kilobytes instead, so the two format strings are not interchangeable.
    if (outcome.result.failed > 0)
        return {olderText("recovery failed"),
                fnd::format(olderText("recovery partly failed tips"), {outcome.result.added, outcome.result.failed})};
    return {olderText("recovery success"),
            fnd::format(olderText("recovery success tips"), {outcome.result.added, kilobytesDownloaded})};
}

}  // namespace backupolder
