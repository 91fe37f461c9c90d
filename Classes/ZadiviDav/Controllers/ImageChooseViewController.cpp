/*
 * Imports the chosen photos into a vault folder, one at a time, in a background task. addFile
 * records the import with the data provider and startImportTask launches addPic, which reads each
 * photo, stores it and then looks at the stop flags. Cancelling, leaving the screen and going to
 * the background do not break into an item: they set flags that the loop reads after it.
 * bQuitImport_ and loopsRunning_ are shared between threads under importMutex_, and interface work
 * from the loop goes through onMain.
 */
#include "ZadiviDav/Controllers/ImageChooseViewController.h"

#include <algorithm>

#include "Device/AssetsLibrary.h"
#include "Foundation/Bundle.h"
#include "Foundation/FileManager.h"
#include "Foundation/Format.h"
#include "Foundation/OperationQueue.h"
#include "UI/AlertView.h"
#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/TableView.h"
#include "ZadiviDav/Controllers/VaultScreens.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Data/String+SafeBox.h"
#include "ZadiviDav/Views/Media/MediaListView.h"

namespace {
using namespace vaultscreens;
// Photos too large for any picture the store reads are refused before they are read.
constexpr std::uint64_t kLargestPhoto = std::uint64_t(256) << 20;
}  // namespace

void ImageChooseViewController::viewDidLoad() {
    MediaChooseViewController::viewDidLoad();
    numOfBorkenPhotos_ = 0;
    bQuitImport_ = false;
    isViewDisappear_ = false;
    lblNumOfImageChoose_->setText(text("Select the photos you want to import"));
    mediaListView().setUpRightButtonWithTarget(this, [this] { addFile(); }, ui::ControlEventTouchUpInside);
    mediaListView().btnTopRight()->setTitle(text("Import"));
    setupTitle(text("Choose pictrues"), ui::Font::boldSystemFontOfSize(21), ui::Color::whiteColor());
}

void ImageChooseViewController::albumContentsCellSelectedPhotoAtIndex(AlbumContentsCell& cell, unsigned column) {
    toggleWithinLimit(cell, column, "Sorry! 20 pictures each time");
}

void ImageChooseViewController::addFile() {
    if (!beginImport("Please choose the photos you want to import")) return;
    // The total and the target folder are recorded before the loop starts, because the loop itself
    // reports only its running count and the interrupt flag.
    dataProvider_->setInterruptTotalImage(totalSelectItem_);
    dataProvider_->setInterruptDirId(dataDirId_);
    isViewDisappear_ = false;
    startImportTask();
}

void ImageChooseViewController::startImportTask() {
    {
        // Claiming the loop under the lock keeps a second one from running beside the first and
        // storing the same photos twice.
        std::lock_guard g(importMutex_);
        if (loopsRunning_ > 0) return;
        ++loopsRunning_;
    }
    // The waiting task holds only a weak reference, so it does not keep a closed screen alive.
    // Once it runs, the strong reference is moved into addPic and keeps the controller alive until
    // loopEnded takes it over.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    bgTask_ = beginBackgroundTaskWithHandler(
        [weak] {
            if (auto self = std::static_pointer_cast<ImageChooseViewController>(weak.lock())) self->addPic(std::move(self));
        },
        false);
}

void ImageChooseViewController::showImportLoadingIndicator() {
    showImportExportIndicator(fnd::format(text("Rolling the pictures from system ablum, %d / %d, please waiting...,for your "
                                               "privace，after rolling, please delete the rolled pictures in system ablum"),
                                          {long(currentLoadingItem_), long(totalSelectItem_)}));
}

void ImageChooseViewController::addPic(std::shared_ptr<ImageChooseViewController> self) {
    isImportingItem_ = true;
    // A snapshot, so that unselecting items below does not disturb the iteration.
    const std::vector<int> keys = selectionNow();
    for (int key : keys) {
        // The vault may be locked between two photos. Nothing more is stored then, and the import
        // is marked as interrupted.
        if (!dataProvider_->defaultAudioName()) {
            restartAutoLockOnMain();
            dataProvider_->setInterruptOperation(true);
            break;
        }
        std::optional<fnd::Data> bytes;
        if (key >= 0 && std::size_t(key) < marrayAssets_.size()) {
            const dev::AssetRepresentation rep = marrayAssets_[std::size_t(key)]->defaultRepresentation();
            // The bytes stay empty for an index out of range, an empty or oversized photo (the
            // limit is 256 shifted by 20 bits, 268435456 bytes) or a short read. Such an item
            // still goes to addPicWithData and is counted like the others.
            if (rep.size() > 0 && rep.size() <= kLargestPhoto) {
                fnd::Data whole(std::size_t(rep.size()));
                dev::AssetsError error;
                if (rep.getBytes(whole.data(), 0, whole.size(), &error) == whole.size()) bytes = std::move(whole);
            }
        }
        auto thumb = thumbnailJPEG(key);
        onMain([](MediaChooseViewController& c) { static_cast<ImageChooseViewController&>(c).showImportLoadingIndicator(); }, true);
        const int code = dataProvider_->addPicWithData(bytes, thumb, dataDirId_, 2);
        // Counted and unselected whatever the result code, so a restarted loop, which takes a new
        // selection, carries the count on: with 8 chosen and a stop after 3, the remaining 5 bring
        // it to 8.
        ++currentLoadingItem_;
        unselect(key);
        // Code 2 marks a photo that could not be taken in and the loop goes on; code 28 means
        // storage is short, which ends it.
        if (code == 2) ++numOfBorkenPhotos_;
        if (code == 28) {
            onMain([](MediaChooseViewController& c) { c.showAlertViewNotEnoughSpace(); }, true);
            restartAutoLockOnMain();
            break;
        }
        // Whatever the item's outcome, the stop checks follow it.
        dataProvider_->setInterruptExectuingImage(currentLoadingItem_);
        if (isViewDisappear_) {
            dataProvider_->setInterruptOperation(true);
            break;
        }
        {
            std::lock_guard g(importMutex_);
            // Checked before the completion test, so a cancel during the last photo suppresses the
            // closing message here; resumeImport shows it instead if the user continues.
            if (bQuitImport_) {
                restartAutoLockOnMain();
                break;
            }
        }
        if (currentLoadingItem_ == totalSelectItem_) {
            isImportingItem_ = false;
            onMain([](MediaChooseViewController& c) { static_cast<ImageChooseViewController&>(c).showMessageWhenImportDone(); }, false);
            restartAutoLockOnMain();
        }
    }
    // Reached from every break as well as from a full run, so the task is finished and the loop
    // reported as ended in each case.
    isImportingItem_ = false;
    onMain([](MediaChooseViewController& c) { c.finishImportTask(); }, false);
    loopEnded(std::move(self));
}

void ImageChooseViewController::btnUpdateCancelClick() { cancelImportItem(); }

void ImageChooseViewController::cancelImportItem() {
    reloadData();
    startAutoLock();
    isImportingItem_ = false;
    {
        std::lock_guard g(importMutex_);
        // The photo in progress is still completed, as the loop reads this flag only after storing
        // it. The question goes up without waiting for the loop to stop.
        bQuitImport_ = true;
    }
    hideImportExportIndicator();
    lblNumOfImageChoose_->setText(selectedText());
    createAlertView(text("Do you want to cancel import photos"), text("Importing photos, are you sure want to quit importing?"),
                    this, text("quit improting"), text("Continue import"), kCancelTag);
}

void ImageChooseViewController::resumeImport() {
    showImportLoadingIndicator();
    bool restart = false, finished = false;
    {
        std::lock_guard g(importMutex_);
        bQuitImport_ = false;
        isViewDisappear_ = false;
        // Three outcomes. If the old loop is still running, clearing the flags lets it go on; if
        // it has ended with all items counted, only the closing steps remain; otherwise a new loop
        // is needed. The choice is made under the lock but acted on after its release, because
        // startImportTask takes the same mutex.
        if (loopsRunning_ == 0) {
            finished = totalSelectItem_ == currentLoadingItem_;
            restart = !finished;
        }
    }
    if (finished) {
        startAutoLock();
        showMessageWhenImportDone();
        doneImportItems();
    } else if (restart) {
        stopAutoLock();
        isImportingItem_ = true;
        startImportTask();
    }
}

void ImageChooseViewController::showMessageWhenImportDone() {
    const int broken = numOfBorkenPhotos_;
    // The general warning is tried only when no photo failed, so that it cannot hide the number of
    // failures. When it shows, it stands in for the messages below.
    if (broken == 0 && !isViewDisappear_ &&
        showAddFileWarningWithDelegate(this, text("If your photos are very privace, please delete the rolled photos.If you uninstall "
                                                  "the app, you will lost your all data. please export your data before uninstall the app.")))
        return;
    // This stays true until the user picks the second button of the alert, so the prompt can
    // follow several imports, not just one.
    if (dataProvider_->getFirstTimeImport()) {
        doneImportItems();
        if (isViewDisappear_) return;
        if (broken > 0)
            createAlertView(text("Prompt"),
                            fnd::format(text("Done rolling photos, but %d of photos can not be rolled.If your photos are very "
                                             "privace, please delete the rolled photos"),
                                        {long(broken)}),
                            this, text("I know it"), text("Do not prompt any more"), kPromptFailedTag);
        else
            createAlertView(text("Prompt"), text("If your photos are very privace, please delete the rolled photos"), this,
                            text("I know it"), text("Do not prompt any more"), kPromptTag);
        return;
    }
    if (broken > 0 && !isViewDisappear_) {
        createAlertView(text("Prompt"),
                        fnd::format(text("Done loading photos, but %d of them can not be recognized, can not be rolled"), {long(broken)}),
                        this, text("I know it"), std::nullopt, kFailedTag);
        return;
    }
    doneImportItems();
    gobackToLibryView();
}

void ImageChooseViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    const bool prompt = alert.tag() == kPromptFailedTag || alert.tag() == kPromptTag || &alert == alertUninstall();
    if (prompt) {
        // Button 1 is the choice not to be prompted any more; either button leads back to the
        // library.
        if (buttonIndex == 1) dataProvider_->setFirstTimeImport(false);
        gobackToLibryView();
        return;
    }
    if (alert.tag() == kCancelTag) {
        // Button 1 continues the import, button 0 leaves. Photos already stored are not removed
        // here.
        if (buttonIndex == 1) resumeImport();
        if (buttonIndex == 0) gobackToLibryView();
        return;
    }
    gobackToLibryView();
}

void ImageChooseViewController::viewWillDisappear(bool animated) {
    // Set first, so that a loop still running stops after its current photo and a closing message
    // still to come stays silent.
    isViewDisappear_ = true;
    dismissAlerts();
    MediaChooseViewController::viewWillDisappear(animated);
    if (auto* nav = navigationController()) {
        const auto stack = nav->viewControllers();
        // Takes the controller just below the top of the stack, index 2 in a stack of 4, and tells
        // it to refresh only if at least one item was processed.
        if (stack.size() >= 2 && currentLoadingItem_ != 0)
            if (auto* grid = dynamic_cast<MediaListViewController*>(stack[stack.size() - 2].get())) grid->setDataChanged(true);
    }
    startAutoLock();
    isImportingItem_ = false;
    {
        std::lock_guard g(importMutex_);
        bQuitImport_ = true;
    }
    hideImportExportIndicator();
}

void ImageChooseViewController::applicationEnterBackground() {
    isViewDisappear_ = true;
    // The table is cut off from this controller so that it asks for no more cells or selections.
    mediaListView().tableViewImage().setDelegate(nullptr);
    mediaListView().tableViewImage().setDataSource(nullptr);
    // Marked as interrupted only when work is left, for example at 3 of 8; an import that has
    // counted all its items is not.
    if (isImportingItem_ && totalSelectItem_ != currentLoadingItem_) dataProvider_->setInterruptOperation(true);
}
