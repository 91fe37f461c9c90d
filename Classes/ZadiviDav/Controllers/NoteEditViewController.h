#pragma once
// The note editor: a title of at most 20 length units and a content of at most 2000, saved into
// the vault in the background (the content enciphered), deleted or sent out. The Save button shows
// exactly while the note differs from what is stored.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Store/ManagedObject.h"
#include "UI/ActionSheet.h"
#include "UI/TextView.h"
#include "ZadiviDav/Controllers/BasicViewController.h"

class IndicatorView;
class NoteEditView;
class NoteSharing;

class NoteEditViewController : public BasicViewController,
                               public ui::TextViewDelegate,
                               public ui::ActionSheetDelegate,
                               public ui::AlertViewDelegate {
public:
    static constexpr unsigned kTitleLimit = 20;
    static constexpr unsigned kContentLimit = 2000;

    NoteEditViewController();
    ~NoteEditViewController() override;
    std::string className() const override { return "NoteEditViewController"; }

    // The note to edit; none for a new one.
    void setNoteInfos(store::ObjectPtr note) { noteInfos_ = std::move(note); }
    void setDirId(std::int64_t dirId) { dirId_ = dirId; }
    // Called once a save or delete changed the notes, for the list to reload.
    void setOnDataChange(std::function<void()> f) { onDataChange_ = std::move(f); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void applicationWillResignActive() override {}
    void applicationDidEnterBackground() override;

    void btnSaveClick();
    void btnRetClick();
    void btnDeleteClick();
    void btnExportClick();
    // The vault exits: unsaved changes are saved, then the file key is cleared.
    void startSaveNotesInBackground();
    bool saveAndForgetFileKeyOnExit() override {
        startSaveNotesInBackground();
        return true;
    }
    std::optional<std::string> getShareMessage() const;

    NoteEditView& editView() const { return *editView_; }
    IndicatorView& limitIndicator() const { return *indicatorLimit_; }
    NoteSharing& sharing() const { return *sharing_; }

    void textViewDidChange(ui::TextView& textView) override;
    std::optional<bool> textViewShouldBeginEditing(ui::TextView&) override;
    void actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet, int buttonIndex) override;
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) override;

private:
    struct SaveState {
        std::mutex mu;
        bool running = false;
        bool clearKeyWhenDone = false;
        // The text shown is stored: a save landed and nothing was typed since. Its result reaches
        // the main thread (and hides the Save button) only later, and an exit in between must not
        // store the same note again.
        bool stored = false;
    };

    void textFieldDidChange();
    // Cuts the text to the limit; true when something was cut (the hint is then shown).
    bool applyLimit(std::string& text, unsigned limit, const char* hint);
    void hideLimitIndicator();
    void updateSaveButton();
    void showEncryptionDoneIndicator(int code);
    void goBackAfterEncryptionDone();
    void dataDidChange();
    void changeEditViewContentFrameWithKeyboardHeight(double height);
    // Adds or modifies the note; the store's code.
    static int storeNote(const store::ObjectPtr& note, std::int64_t dirId, const std::string& title,
                         const std::string& content);

    std::shared_ptr<NoteEditView> editView_;
    store::ObjectPtr noteInfos_;
    std::int64_t dirId_ = 0;
    std::function<void()> onDataChange_;
    TaskId bgTask_ = 0;
    std::shared_ptr<ui::AlertView> alertSave_;
    double keyboardHeight_ = 216;
    std::shared_ptr<ui::ActionSheet> asDelete_, asExport_;
    std::unique_ptr<NoteSharing> sharing_;
    std::shared_ptr<IndicatorView> indicatorLimit_;
    std::shared_ptr<SaveState> save_ = std::make_shared<SaveState>();
    bool exitHandled_ = false;
};
