/*
 * Fills a list with the notes of one folder and routes the opening, deleting and sharing of them.
 * viewDidLoad opens the folder and marks the data as changed; viewWillAppear reads the notes only
 * while that mark stands, so the editor, which sets it again through a callback, finds a fresh
 * list on return. In edit mode checkedNotes turns the ticked rows into notes, and the export sheet
 * passes their text to the owned NoteSharing. The ticked rows are read again when the sheet
 * closes, not kept from when it opened.
 */
#include "ZadiviDav/Controllers/NotesListViewController.h"

#include "AppShell/Helper.h"
#include "Foundation/Bundle.h"
#include "Foundation/Format.h"
#include "Foundation/RunLoop.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/AlertView.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "ZadiviDav/Controllers/NoteEditViewController.h"
#include "ZadiviDav/Controllers/NoteSharing.h"
#include "ZadiviDav/Controllers/VaultScreens.h"
#include "ZadiviDav/Data/Image+SafeBox.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Views/Base/BaseListView.h"
#include "ZadiviDav/Views/Base/SafeBoxCheckListCell.h"

namespace {
using namespace vaultscreens;
constexpr const char* kNoteCellIdentifier = "SafeBoxNoteListCellIdentifier";
constexpr int kNotesFileType = 4;
}  // namespace

// NoteSharing keeps a reference to this screen, which holds because the screen owns it and
// destroys it with itself.
NotesListViewController::NotesListViewController() : sharing_(std::make_unique<NoteSharing>(*this)) {}

// The sheet is held by a shared pointer and may outlive the screen, so its way back is cut here.
NotesListViewController::~NotesListViewController() {
    if (asExport_) asExport_->setDelegate(nullptr);
}

void NotesListViewController::viewDidLoad() {
    SafeBoxCheckTableViewController::viewDidLoad();
    BaseListView& list = listView();
    list.imgvBg().setImage(getGuideImageWithIcon(ui::Image::imageNamed("sb_note_guide_icon.png"),
                                                 ui::Image::imageNamed("sb_note_guide_indicator.png"),
                                                 ui::Image::imageNamed("sb_note_guide_arrow.png"), 59, 26, 0, 49,
                                                 list.imgvBg().bounds().size));
    list.setUpTitle(text("Notes"), ui::Font::boldSystemFontOfSize(21), ui::Color::whiteColor());
    list.setUpReturnButtonWithTarget(this, [this] { btnRetClick(); }, ui::ControlEventTouchUpInside);
    list.tableView().separatorStyle = ui::TableViewCellSeparatorStyle::None;
    endEditingWithTableView(list.tableView());  // the add button's face
    setUpBottomLeftFace("btn_share.png", "Share");
    btnBtmLeft().addTarget(this, [this] { btnExportClick(); }, ui::ControlEventTouchUpInside);

    openFolder(kNotesFileType, "Default Notes");
    // Makes the first viewWillAppear load the notes; without the mark it would return early.
    setDataChange(true);
    addApplicationObserver();
}

// The mark is cleared only after both tests, so a change noted while no folder is open stays
// pending. A read without a result shows as an empty list.
void NotesListViewController::viewWillAppear(bool animated) {
    SafeBoxCheckTableViewController::viewWillAppear(animated);
    if (!dataChanged() || !haveFolder()) return;
    setDataChange(false);
    showObjects(vaultData().getAllNotesWithDirId(dirId(), vaultData().isSortedByAscending()).value_or(SafeBoxDataProvider::Objects{}));
}

void NotesListViewController::applicationDidEnterBackground() {
    SafeBoxCheckTableViewController::applicationDidEnterBackground();
    // The delegate goes first, so that closing the alert is not taken for the user's answer.
    if (alertSingle() && alertSingle()->isVisible()) {
        alertSingle()->setDelegate(nullptr);
        alertSingle()->dismissWithClickedButtonIndex(0, false);
    }
}

// Outside edit mode a null note is passed on, which stands for a new one; in edit mode the base
// class's handling is all that happens.
void NotesListViewController::btnBtmClick() {
    SafeBoxCheckTableViewController::btnBtmClick();
    if (!isEditingList()) goNextPageWithNoteInfos(nullptr);
}

void NotesListViewController::goNextPageWithNoteInfos(store::ObjectPtr note) {
    auto editor = std::make_shared<NoteEditViewController>();
    editor->setNoteInfos(std::move(note));
    editor->setDirId(dirId());
    // The editor's callback holds the list weakly, so it neither keeps the list alive nor touches
    // it once gone. It only sets the mark, on the main thread; the reading waits for the next
    // viewWillAppear.
    std::weak_ptr<ViewController> weak = weak_from_this();
    editor->setOnDataChange([weak] {
        fnd::performOnMainThread(
            [weak] {
                if (auto self = std::static_pointer_cast<NotesListViewController>(weak.lock())) self->setDataChange(true);
            },
            false);
    });
    if (navigationController()) navigationController()->pushViewController(editor, true);
}

void NotesListViewController::setBottomButtonsEnabled(bool enabled) {
    for (ui::Button* b : {&btnBtm(), &btnBtmLeft()}) {
        b->setEnabled(enabled);
        b->setAlpha(enabled ? 1.0 : 0.3);
    }
}

// Both buttons go off here and come back through didSelectRowAtIndexPath once a row is ticked. The
// label shows the total until setSelectedNumber replaces it.
void NotesListViewController::beginEditingWithTableView(ui::TableView& table) {
    SafeBoxCheckTableViewController::beginEditingWithTableView(table);
    setBottomButtonsEnabled(false);
    showBottomDeleteFace();
    lblSelectedNum().setText(fnd::format(text("Total notes %d"), {long(items().size())}));
}

void NotesListViewController::endEditingWithTableView(ui::TableView& table) {
    SafeBoxCheckTableViewController::endEditingWithTableView(table);
    showBottomAddFace("Add Notes");
}

void NotesListViewController::setSelectedNumber(int count) {
    lblSelectedNum().setText(fnd::format(text("Selected %d notes"), {long(count)}));
}

void NotesListViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    SafeBoxCheckTableViewController::didSelectRowAtIndexPath(table, ip);
    // Read after the base class has handled the tap, so that the buttons follow the ticks as they
    // now stand: with none left they go off again.
    if (isEditingList())
        setBottomButtonsEnabled(!checkedRows().empty());
    else if (ip.row >= 0 && ip.row < int(items().size()))
        goNextPageWithNoteInfos(objectAt(items()[std::size_t(ip.row)]));
}

std::shared_ptr<ui::TableViewCell> NotesListViewController::getSafeBoxCheckListCellForTableView(ui::TableView& table,
                                                                                               ui::IndexPath ip) {
    // A new cell is made when the table has none to reuse or hands back one of another type.
    auto cell = std::dynamic_pointer_cast<SafeBoxNoteListCell>(table.dequeueReusableCellWithIdentifier(kNoteCellIdentifier));
    if (!cell) cell = std::make_shared<SafeBoxNoteListCell>(ui::TableViewCellStyle::Default, kNoteCellIdentifier);
    cell->setCheckUpPosition({286, 16});
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    if (ip.row >= 0 && ip.row < int(items().size())) setCell(*cell, items()[std::size_t(ip.row)]);
    return cell;
}

// Both labels are written even when a value is missing, since a reused cell would otherwise keep
// the text of its former row.
void NotesListViewController::setCell(ui::TableViewCell& cell, const std::any& data) {
    auto* row = dynamic_cast<SafeBoxNoteListCell*>(&cell);
    auto note = objectAt(data);
    if (!row || !note) return;
    row->lblNoteTitle().setText(note->valueForKey("title").asString(""));
    const fnd::Value modified = note->valueForKey("modifiedTime");
    row->lblTime().setText(modified.isDate() ? Helper::getStringForTime(modified.asDate(), "yyyy年MM月dd日") : "");
}

void NotesListViewController::initDeleteActionSheet() {
    SafeBoxCheckTableViewController::initDeleteActionSheet();
    asDelete()->setTitle("");
    // In edit mode the ticked rows count; outside it a single row waiting for deletion counts as
    // 1. With 0 the title stays blank.
    const int n = isEditingList() ? int(checkedRows().size()) : indexPathDelete() ? 1 : 0;
    if (n) asDelete()->setTitle(fnd::format(text("You have selected %d notes. Do you want to delete these notes?"), {long(n)}));
}

bool NotesListViewController::deleteSavedObject(const std::any& item) {
    auto note = objectAt(item);
    return note && vaultData().removeNote(note);
}

// Row numbers outside the present items are skipped, so ticks left from a longer list cannot read
// past its end. The cast is there because items() is reached through a non-const object.
std::vector<store::ObjectPtr> NotesListViewController::checkedNotes() const {
    std::vector<store::ObjectPtr> out;
    auto& all = const_cast<NotesListViewController*>(this)->items();
    for (int r : checkedRows())
        if (r >= 0 && r < int(all.size())) out.push_back(objectAt(all[std::size_t(r)]));
    return out;
}

// A missing title or content becomes an empty string, and listMessage drops notes with neither.
// Ticking ("A", "x") and ("", "y") gives the lines "A x" and "y"; a single note also ends with a
// line break.
std::string NotesListViewController::getShareMessage() const {
    std::vector<std::pair<std::string, std::string>> notes;
    for (auto& n : checkedNotes())
        notes.emplace_back(n->valueForKey("title").asString(""), vaultData().getNoteContentWithNoteInfos(n).value_or(""));
    return notesharing::listMessage(notes);
}

void NotesListViewController::btnExportClick() {
    const auto notes = checkedNotes();
    if (notes.empty()) {
        showEmptyIndicator();
        return;
    }
    std::vector<std::string> buttons;
    // The choice of buttons must match the index tests in actionSheetDidDismissWithButtonIndex:
    // one note offers three channels, several offer e-mail alone.
    if (notes.size() == 1)
        buttons = {text("Send by SMS"), text("Send by Email"), text("Copy to pasteboard")};
    else
        buttons = {text("Send by Email")};
    asExport_ = std::make_shared<ui::ActionSheet>("", this, text("Cancel"), "", buttons);
    asExport_->showInView(view().get());
}

void NotesListViewController::actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet, int buttonIndex) {
    // The base class has sheets of its own, such as the one for deletion, and their answers are
    // passed on to it.
    if (&sheet != asExport_.get()) {
        SafeBoxCheckTableViewController::actionSheetDidDismissWithButtonIndex(sheet, buttonIndex);
        return;
    }
    const auto notes = checkedNotes();
    // Cancel is the last button, so its index is the count less one: 3 of 4 buttons for one note,
    // 1 of 2 for several. A negative index is ignored too.
    if (notes.empty() || buttonIndex < 0 || buttonIndex >= sheet.numberOfButtons() - 1) return;
    if (notes.size() > 1) {
        sharing_->sendByMail(text("My Note"), getShareMessage());
        return;
    }
    const auto& note = notes.front();
    // A single note's e-mail carries the title as its subject and only the content as its body,
    // while the other two channels send both in one text.
    if (buttonIndex == 0)
        sharing_->sendBySms(getShareMessage());
    else if (buttonIndex == 1)
        sharing_->sendByMail(note->valueForKey("title").asString(""), vaultData().getNoteContentWithNoteInfos(note).value_or(""));
    else
        sharing_->copyToPasteboard(getShareMessage());
}
