/*
 * Adapts the base checklist screen to notes through its overridable hooks, supplying the cells,
 * the texts and the reading and removing of notes. Shared notes leave through an owned
 * NoteSharing, and the export sheet is kept as a member so that its answer can be told from those
 * of the base class's sheets.
 */
#pragma once
// The vault's notes: the notes of its one notes folder with their dates; a row opens the editor,
// "Add Notes" a new note; in edit mode ticked notes are deleted or shared.
#include <cstdint>
#include <memory>

#include "Store/ManagedObject.h"
#include "ZadiviDav/Controllers/SafeBoxCheckTableViewController.h"

class NoteSharing;

class NotesListViewController : public SafeBoxCheckTableViewController {
public:
    NotesListViewController();
    // Defined in the source file, where NoteSharing is a complete type, as the unique_ptr needs in
    // order to delete it.
    ~NotesListViewController() override;
    std::string className() const override { return "NotesListViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Replaces the base class's handling with nothing; this screen acts in
    // applicationDidEnterBackground.
    void applicationWillResignActive() override {}
    void applicationDidEnterBackground() override;

    void btnBtmClick() override;
    // A null note opens the editor for a new one.
    void goNextPageWithNoteInfos(store::ObjectPtr note);
    void btnExportClick();
    std::string getShareMessage() const;

    void beginEditingWithTableView(ui::TableView& tableView) override;
    void endEditingWithTableView(ui::TableView& tableView) override;
    void setSelectedNumber(int count) override;
    void initDeleteActionSheet() override;
    std::string deleteButtonTitle() const override { return "Delete note"; }
    bool deleteSavedObject(const std::any& item) override;
    std::shared_ptr<ui::TableViewCell> getSafeBoxCheckListCellForTableView(ui::TableView& tableView, ui::IndexPath ip) override;
    void setCell(ui::TableViewCell& cell, const std::any& data) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 51; }
    void didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath ip) override;
    void actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet, int buttonIndex) override;

    NoteSharing& sharing() const { return *sharing_; }

private:
    // Notes behind the ticked rows, in the order of checkedRows.
    std::vector<store::ObjectPtr> checkedNotes() const;
    void setBottomButtonsEnabled(bool enabled);

    std::shared_ptr<ui::ActionSheet> asExport_;
    std::unique_ptr<NoteSharing> sharing_;
};
