/*
 * Edits one note, new or stored, and writes it away from the main thread. Each change to a field
 * passes the length limit and is then compared with the stored note; the result shows or hides the
 * Save button, which the rest of the code reads as the mark for unsaved text. A store starts from
 * that button or from the vault's exit, and both go through save_, a state under a mutex that the
 * background job shares, so that one store runs at a time and the key is cleared only after it.
 * viewDidLoad builds the views that the other methods use without checking.
 */
#include "ZadiviDav/Controllers/NoteEditViewController.h"

#include "AppShell/Helper.h"
#include "Foundation/Bundle.h"
#include "Foundation/RunLoop.h"
#include "TrelvaneWorks/IndicatorView.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/AlertView.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/Keyboard.h"
#include "UI/TextField.h"
#include "ZadiviDav/Controllers/NoteSharing.h"
#include "ZadiviDav/Controllers/VaultScreens.h"
#include "ZadiviDav/Data/Image+SafeBox.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Views/Notes/NoteEditView.h"

namespace {
using namespace vaultscreens;
constexpr const char* kEncrypting = "data is encrypting,please wait ...";
// Saves run here, off the main thread.
const fnd::DispatchQueueRef& saveQueue() {
    static const fnd::DispatchQueueRef q = fnd::DispatchQueue::create("vault.notes.save");
    return q;
}
constexpr double kHintSeconds = 2.0;
constexpr double kHintY = 139;

}  // namespace

NoteEditViewController::NoteEditViewController() : sharing_(std::make_unique<NoteSharing>(*this)) {}

// Cuts the links through which something could still call a destroyed editor: the observers under
// both keys, the delayed hiding of the hint, and the delegate pointers of the sheets and the
// alert.
NoteEditViewController::~NoteEditViewController() {
    fnd::NotificationCenter::defaultCenter().removeObserversFor(this);
    fnd::NotificationCenter::defaultCenter().removeObserversFor(&keyboardHeight_);
    fnd::RunLoop::main().cancelPerforms(this);
    for (auto* sheet : {asDelete_.get(), asExport_.get()})
        if (sheet) sheet->setDelegate(nullptr);
    if (alertSave_) alertSave_->setDelegate(nullptr);
}

void NoteEditViewController::viewDidLoad() {
    BasicViewController::viewDidLoad();
    editView_ = std::make_shared<NoteEditView>(ui::Rect(0, 0, 320, 460));
    editView_->setFrame(view()->bounds());
    setView(editView_);
    editView_->setUpTitle(text("Notes"), ui::Font::boldSystemFontOfSize(21), ui::Color::whiteColor());
    editView_->setUpReturnButtonWithTarget(this, [this] { btnRetClick(); }, ui::ControlEventTouchUpInside);
    editView_->btnSave().addTarget(this, [this] { btnSaveClick(); }, ui::ControlEventTouchUpInside);
    editView_->txtvContent().setDelegate(this);
    editView_->txtfNoteTitle().addTarget(this, [this] { textFieldDidChange(); }, ui::ControlEventEditingChanged);

    // Share and Delete are wired for a stored note only; a new one has nothing in the vault to
    // send or remove.
    if (noteInfos_) {
        editView_->setNoteTitle(noteInfos_->valueForKey("title").asString(""));
        // Content that can't be read shows as empty. updateSaveButton uses the same fallback, so
        // such a note does not count as changed when it opens.
        editView_->txtvContent().setText(vaultData().getNoteContentWithNoteInfos(noteInfos_).value_or(""));
        ui::Button& exp = editView_->btnExport();
        ui::Button& del = editView_->btnDelete();
        exp.setBackgroundImage(kit::stretchable(ui::Image::imageNamed("btn_black.png"), 5, 0));
        exp.setImage(buttonFace("btn_share.png", "Share", exp.frame().size));
        exp.setAccessibilityLabel(text("Share"));
        del.setBackgroundImage(kit::stretchable(ui::Image::imageNamed("btn_red.png"), 5, 0));
        del.setImage(buttonFace("btn_icon_del.png", "Delete", del.frame().size));
        del.setAccessibilityLabel(text("Delete"));
        exp.addTarget(this, [this] { btnExportClick(); }, ui::ControlEventTouchUpInside);
        del.addTarget(this, [this] { btnDeleteClick(); }, ui::ControlEventTouchUpInside);
    }
    // The loading view is built once and hidden at once; btnSaveClick only sets its text and shows
    // it.
    createLoadingViewWithIndicator(text(kEncrypting), 0);
    hideLoadingView();
    indicatorLimit_ = std::make_shared<IndicatorView>(ui::Rect(0, 0, 230, 49), IndicatorView::DarkBoxWithImage);
    indicatorLimit_->setIndicator(text("Note title can not exceed 20."), false);
    indicatorLimit_->setHidden(true);
    editView_->addSubview(indicatorLimit_);
    addApplicationObserver();
    // The vault may lock with the application in the foreground too: pending changes are kept.
    fnd::NotificationCenter::defaultCenter().addObserverFor(this, "NoitficationExitPhotoSafe", nullptr,
                                                            [this](const fnd::Notification&) { startSaveNotesInBackground(); });
}

void NoteEditViewController::viewWillAppear(bool animated) {
    BasicViewController::viewWillAppear(animated);
    // The address of keyboardHeight_ serves as a second observer key. It lets viewWillDisappear
    // drop the keyboard notice alone, while the vault's exit notice, registered under this, stays
    // active as long as the editor lives.
    fnd::NotificationCenter::defaultCenter().addObserverFor(
        &keyboardHeight_, ui::KeyboardDidChangeFrameNotification, nullptr, [this](const fnd::Notification& n) {
            const ui::Rect r = ui::rectFromString(n.userInfo[ui::KeyboardBoundsUserInfoKey].asString(""));
            keyboardHeight_ = r.height();
            changeEditViewContentFrameWithKeyboardHeight(keyboardHeight_);
        });
}

void NoteEditViewController::viewWillDisappear(bool animated) {
    BasicViewController::viewWillDisappear(animated);
    if (alertSave_ && alertSave_->isVisible()) {
        // Button 0 is YES here, Delete or SMS in the sheets below, so a dismissal with the
        // delegate attached would act as if the user had chosen it. The delegate is put back
        // because the same objects are shown again later.
        alertSave_->setDelegate(nullptr);
        alertSave_->dismissWithClickedButtonIndex(0, false);
        alertSave_->setDelegate(this);
    }
    for (auto* sheet : {asDelete_.get(), asExport_.get()})
        if (sheet && sheet->isVisible()) {
            sheet->setDelegate(nullptr);
            sheet->dismissWithClickedButtonIndex(0, false);
            sheet->setDelegate(this);
        }
    fnd::NotificationCenter::defaultCenter().removeObserversFor(&keyboardHeight_);
}

void NoteEditViewController::changeEditViewContentFrameWithKeyboardHeight(double height) {
    ui::TextView& content = editView_->txtvContent();
    if (!editView_->txtfNoteTitle().isFirstResponder() && !content.isFirstResponder()) return;
    const ui::Rect f = content.frame();
    // The content reaches from its own top down to the keyboard: in a view 460 high, with a
    // keyboard of 216 and the content starting at 90, its height becomes 460 - 216 - 90 = 154.
    content.setFrame(ui::Rect(f.x(), f.y(), f.width(), view()->bounds().height() - height - f.y()));
}

std::optional<bool> NoteEditViewController::textViewShouldBeginEditing(ui::TextView&) {
    // Uses the last height reported, or 216 before the first notice. While neither field has focus
    // the call changes nothing, and the sizing is left to the keyboard notice.
    changeEditViewContentFrameWithKeyboardHeight(keyboardHeight_);
    return true;
}

// ---- Limits and the dirty mark ----

bool NoteEditViewController::applyLimit(std::string& value, unsigned limit, const char* hint) {
    const std::string cut = Helper::subString(value, limit);
    // A hide still pending from an earlier cut would take the new hint away too soon. With cuts at
    // 0 and 1.5 seconds, the hint now stays until 3.5 instead of vanishing at 2.
    fnd::RunLoop::main().cancelPerforms(this, "hideLimitIndicator");
    // Text that came back whole is within the limit, so a hint still on screen is taken down at
    // once and the caller need not rewrite its field.
    if (cut == value) {
        hideLimitIndicator();
        return false;
    }
    value = cut;
    indicatorLimit_->setIndicator(text(hint), false);
    const ui::Rect f = indicatorLimit_->frame();
    indicatorLimit_->setFrame(ui::Rect(f.x(), kHintY, f.width(), f.height()));
    indicatorLimit_->setHidden(false);
    fnd::RunLoop::main().performAfter(this, "hideLimitIndicator", kHintSeconds, [this] { hideLimitIndicator(); });
    return true;
}

void NoteEditViewController::hideLimitIndicator() { indicatorLimit_->setHidden(true); }

void NoteEditViewController::textFieldDidChange() {
    ui::TextField& field = editView_->txtfNoteTitle();
    std::string value = field.text();
    if (applyLimit(value, kTitleLimit, "Note title can not exceed 20.")) field.setText(value);
    updateSaveButton();
}

void NoteEditViewController::textViewDidChange(ui::TextView& textView) {
    std::string value = textView.text();
    if (applyLimit(value, kContentLimit, "Note content can not exceed 2000.")) textView.setText(value);
    updateSaveButton();
}

void NoteEditViewController::updateSaveButton() {
    const std::string title = editView_->txtfNoteTitle().text();
    const std::string content = editView_->txtvContent().text();
    bool clean;
    // The comparison is with the stored note, not with the previous text, so typing a letter and
    // deleting it again hides the button. A new note counts as unchanged only while both fields
    // are empty.
    if (noteInfos_)
        clean = title == noteInfos_->valueForKey("title").asString("") &&
                content == vaultData().getNoteContentWithNoteInfos(noteInfos_).value_or("");
    else
        clean = title.empty() && content.empty();
    if (!clean) {
        // The save job writes this flag on its own thread, hence the lock. Once the text differs
        // from the stored note, an exit must store it again.
        std::lock_guard g(save_->mu);
        save_->stored = false;
    }
    editView_->btnSave().setHidden(clean);
}

// ---- Saving ----

int NoteEditViewController::storeNote(const store::ObjectPtr& note, std::int64_t dirId, const std::string& title,
                                      const std::string& content) {
    // Without a note a new one is added, otherwise the given one is modified; the callers take
    // code 0 as success. The method is static so that the exit job can use it without holding the
    // editor.
    return note ? vaultData().modifyNoteInfo(note, content, dirId, title)
                : vaultData().addNoteWithString(content, dirId, title);
}

void NoteEditViewController::btnSaveClick() {
    {
        // The running flag is tested and taken in one locked step, before any other work, so a
        // second tap does nothing and an exit during the store knows that it has to wait.
        std::lock_guard g(save_->mu);
        if (save_->running) return;
        save_->running = true;
    }
    editView_->removeKeyBoard();
    setLoadingViewIndicator(text(kEncrypting), true);
    showLoadingView();
    // The text is copied here, on the main thread, so the job never reads the views.
    const std::string title = editView_->txtfNoteTitle().text();
    const std::string content = editView_->txtvContent().text();
    // The job holds the editor itself, which keeps it alive until the result has been shown.
    auto self = std::static_pointer_cast<NoteEditViewController>(shared_from_this());
    auto state = save_;
    bgTask_ = beginBackgroundTaskOnQueue(saveQueue(), [self, state, title, content, note = noteInfos_, dirId = dirId_] {
        // The store runs outside the lock. An exit on the main thread can then take the mutex at
        // once and leave its request in clearKeyWhenDone instead of waiting for the store.
        const int code = storeNote(note, dirId, title, content);
        {
            // The vault exited meanwhile: the key goes now that the store is done with it.
            std::lock_guard g(state->mu);
            // running and stored change under the same lock, so an exit sees either a store in
            // progress or its outcome, and nothing in between.
            state->running = false;
            state->stored = code == 0;
            if (state->clearKeyWhenDone) {
                state->clearKeyWhenDone = false;
                vaultData().setDefaultAudioName(std::nullopt);
            }
        }
        if (code == 0) self->dataDidChange();
        fnd::performOnMainThread([self, code] { self->showEncryptionDoneIndicator(code); }, true);
    });
}

void NoteEditViewController::showEncryptionDoneIndicator(int code) {
    endBackgroundTask(bgTask_);
    bgTask_ = 0;
    if (code != 0) {
        // Nothing was stored: the changes stay, and so does the Save button.
        hideLoadingView();
        showAlertViewWithMessage("", text("Save change Error"), nullptr, text("OK"), std::nullopt, 0);
        return;
    }
    // The button is also the mark for unsaved text, so with it hidden btnRetClick leaves without
    // asking.
    editView_->btnSave().setHidden(true);
    if (exitHandled_) {
        // The vault exited while the note was stored: nothing more is said of it over what the
        // exit left on screen.
        hideLoadingView();
        return;
    }
    // When this warning is shown, closing it leads back through
    // alertViewDidDismissWithButtonIndex, so the timed return below is not set up as well.
    if (showAddFileWarningWithDelegate(this, text("Note saved.If you uninstall the app, you will lost your all data. "
                                                  "please export your data before uninstall the app."))) {
        hideLoadingView();
        return;
    }
    setLoadingViewIndicator(text("Encryption is done."), false);
    // The editor may be gone before the two seconds are over; a weak pointer neither keeps it
    // alive nor lets the timer call into it.
    std::weak_ptr<ViewController> weak = weak_from_this();
    fnd::RunLoop::main().postAfter(2.0, [weak] {
        if (auto self = std::static_pointer_cast<NoteEditViewController>(weak.lock())) self->goBackAfterEncryptionDone();
    });
}

void NoteEditViewController::goBackAfterEncryptionDone() {
    hideLoadingView();
    BasicViewController::btnRetClick();
}

void NoteEditViewController::dataDidChange() {
    if (onDataChange_) onDataChange_();
}

void NoteEditViewController::applicationDidEnterBackground() {
    BasicViewController::applicationDidEnterBackground();
    if (alertSingle() && alertSingle()->isVisible()) {
        // The dismissal is not the user's answer. For the uninstall warning below, a callback
        // would leave the screen, so both alerts lose their delegate first.
        alertSingle()->setDelegate(nullptr);
        alertSingle()->dismissWithClickedButtonIndex(0, false);
    }
    if (alertUninstall() && alertUninstall()->isVisible()) {
        alertUninstall()->setDelegate(nullptr);
        alertUninstall()->dismissWithClickedButtonIndex(0, false);
    }
    startSaveNotesInBackground();
}

void NoteEditViewController::startSaveNotesInBackground() {
    // The exit arrives once as the vault's notice and once as the application's: one is enough.
    if (exitHandled_) return;
    exitHandled_ = true;
    sharing_->dismissComposers();
    {
        std::lock_guard g(save_->mu);
        // The running store still needs the key, so the job is asked to clear it at the end. The
        // text it copied is what gets saved.
        if (save_->running) {
            save_->clearKeyWhenDone = true;
            return;
        }
        // Nothing is left to store, so the key can go at once.
        if (save_->stored || editView_->btnSave().isHidden()) {
            vaultData().setDefaultAudioName(std::nullopt);
            return;
        }
        save_->running = true;
    }
    const std::string title = editView_->txtfNoteTitle().text();
    const std::string content = editView_->txtvContent().text();
    auto state = save_;
    auto onDataChange = onDataChange_;
    // The job captures copies of the text, the note and the callback, not the editor, so the save
    // completes even if the screen is destroyed meanwhile.
    bgTask_ = beginBackgroundTaskWithHandler(
        [state, title, content, note = noteInfos_, dirId = dirId_, onDataChange] {
            const int code = storeNote(note, dirId, title, content);
            std::lock_guard g(state->mu);
            state->running = false;
            state->clearKeyWhenDone = false;
            // The key goes whether or not the store succeeded; only the callback depends on the
            // code.
            vaultData().setDefaultAudioName(std::nullopt);
            if (code == 0 && onDataChange) onDataChange();
        },
        true);
}

// ---- Delete, export, leave ----

void NoteEditViewController::btnDeleteClick() {
    if (!noteInfos_) return;
    // The sheet is built at the first use and kept, which is why viewWillDisappear gives its
    // delegate back after closing it.
    if (!asDelete_)
        asDelete_ = std::make_shared<ui::ActionSheet>(
            text("If you delete the note, the data will lost. Are you want to delete this note?"), this, text("Cancel"),
            text("Delete note"));
    asDelete_->showInView(editView_.get());
}

void NoteEditViewController::btnExportClick() {
    if (!noteInfos_) return;
    if (!asExport_)
        asExport_ = std::make_shared<ui::ActionSheet>(
            "", this, text("Cancel"), "",
            std::vector<std::string>{text("Send by SMS"), text("Send by Email"), text("Copy to pasteboard")});
    asExport_->showInView(editView_.get());
}

std::optional<std::string> NoteEditViewController::getShareMessage() const {
    // Takes the text from the fields, not from the store, so edits not yet saved are shared too.
    return notesharing::editorMessage(editView_->txtfNoteTitle().text(), editView_->txtvContent().text());
}

void NoteEditViewController::actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet, int buttonIndex) {
    if (&sheet == asDelete_.get()) {
        // Button 0 confirms the delete; any other index leaves the note alone.
        if (buttonIndex != 0) return;
        vaultData().removeNote(noteInfos_);
        dataDidChange();
        // The base version is called directly: it leaves without the question about unsaved text,
        // which no longer has a note to go to.
        BasicViewController::btnRetClick();
    } else if (&sheet == asExport_.get()) {
        // The indexes follow the order of the titles in btnExportClick: 0 SMS, 1 mail, 2
        // pasteboard. Any other index does nothing.
        if (buttonIndex == 0)
            sharing_->sendBySms(getShareMessage().value_or(""));
        else if (buttonIndex == 1)
            sharing_->sendByMail(editView_->txtfNoteTitle().text(), editView_->txtvContent().text());
        else if (buttonIndex == 2)
            sharing_->copyToPasteboard(getShareMessage().value_or(""));
    }
}

void NoteEditViewController::btnRetClick() {
    if (editView_->btnSave().isHidden()) {
        BasicViewController::btnRetClick();
        return;
    }
    // Reached only with unsaved text, since a hidden Save button has already returned above. The
    // alert is kept for the next time.
    if (!alertSave_)
        alertSave_ = std::make_shared<ui::AlertView>(
            text("Prompt"), text("You will lost your input data if quit, do you really want to quit?"), this, text("YES"),
            std::vector<std::string>{text("NO")});
    alertSave_->show();
}

void NoteEditViewController::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) {
    // The uninstall warning leaves on any button, the quit question only on YES, index 0. Calling
    // this class's own btnRetClick would ask again, because the Save button is still visible.
    if (&alert == alertUninstall() || (&alert == alertSave_.get() && buttonIndex == 0)) BasicViewController::btnRetClick();
}
