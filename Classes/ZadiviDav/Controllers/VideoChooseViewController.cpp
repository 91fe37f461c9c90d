/*
 * Imports the ticked videos of a phone album into one vault folder. The tap on Import records the
 * totals, then hops to the main thread to queue a pass on a serial queue; the pass exports an
 * asset to a plain temporary file, hands it to the data provider and unticks it. The flags
 * bQuitImport_ and isViewDisappear_ are set from the screen and read by the running pass, which
 * stops at its next check. Closing prompts and the cancel question come back through the alert
 * tags.
 */
#include "ZadiviDav/Controllers/VideoChooseViewController.h"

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
#include "ZadiviDav/Controllers/VaultMedia.h"
#include "ZadiviDav/Controllers/VaultScreens.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Data/String+SafeBox.h"
#include "ZadiviDav/Views/Media/MediaListView.h"

namespace {
using namespace vaultscreens;
}  // namespace

void VideoChooseViewController::viewDidLoad() {
    MediaChooseViewController::viewDidLoad();
    mediaListView().setUpRightButtonWithTarget(this, [this] { addFile(); }, ui::ControlEventTouchUpInside);
    mediaListView().btnTopRight()->setTitle(text("Import"));
    isViewDisappear_ = false;
    isImportingItem_ = false;
    lblNumOfImageChoose_->setText(text("Please select the videos you want to import"));
    setupTitle(text("Choose videos"), ui::Font::boldSystemFontOfSize(21), ui::Color::whiteColor());
}

void VideoChooseViewController::albumContentsCellSelectedPhotoAtIndex(AlbumContentsCell& cell, unsigned column) {
    // Position in the album, counted row by row: row 2, column 1 is 2 * kColumns + 1.
    const int index = int(cell.rowNumber()) * kColumns + int(column);
    const std::vector<int> now = selectionNow();
    // Without a target folder nothing is counted as stored, and the limit applies to the selection
    // alone.
    const std::size_t inAlbum =
        dataDirId_ ? dataProvider_->getAllVideosWithDirId(*dataDirId_, true).value_or(SafeBoxDataProvider::Objects{}).size() : 0;
    // With 497 videos stored and 2 ticked, 499 is below 500 and a third tick passes. At 500 a tap
    // gets through just for a video already ticked, so it can still be unticked. The binary search
    // needs selectionNow() in ascending order.
    if (now.size() + inAlbum < std::size_t(kMaxVideosInAlbum) || std::binary_search(now.begin(), now.end(), index))
        return toggleWithinLimit(cell, column, "Sorry! 20 videos each time");
    cell.clearSelectionAtColumn(column);
    indicatorWarning(text("You can only import 500 photos in each ablum"));
}

void VideoChooseViewController::addFile() {
    if (!beginImport("Please choose the videos you want to import")) return;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    bgTask_ = beginBackgroundTaskWithHandler(
        [weak] {
            auto self = std::static_pointer_cast<VideoChooseViewController>(weak.lock());
            if (!self) return;
            // Both counters are written before any video is copied, so an import cut short can be
            // reported as done against total when the video list next appears.
            self->dataProvider_->setInterruptTotalVideo(self->totalSelectItem_);
            self->dataProvider_->setInterruptDoneVideo(0);
            self->onMain([](MediaChooseViewController& c) { static_cast<VideoChooseViewController&>(c).queueImport(); }, false);
        },
        false);
}

void VideoChooseViewController::queueImport() {
    if (!queue_) {
        queue_ = std::make_shared<fnd::OperationQueue>("VideoImport");
        // With one operation at a time, a pass queued by "Continue import" waits until the
        // cancelled one has ended.
        queue_->setMaxConcurrentOperationCount(1);
    }
    loopBegan();
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    queue_->addOperation([weak] {
        if (auto self = std::static_pointer_cast<VideoChooseViewController>(weak.lock())) self->addVideo(std::move(self));
    });
}

void VideoChooseViewController::showImportItemIndicator() {
    showImportExportIndicator(fnd::format(text("Rolling the videos from system ablum, %d / %d, please waiting...,for your "
                                               "privace，after rolling, please delete the rolled videos in system ablum"),
                                          {long(currentLoadingItem_), long(totalSelectItem_)}));
}

std::optional<std::string> VideoChooseViewController::exportAsset(const dev::Asset& asset) {
    const dev::AssetRepresentation rep = asset.defaultRepresentation();
    // The store names the record and the thumbnail after "NAME.EXT": a refused extension gives
    // way to the phone's own for movies.
    const std::string name = vaultmedia::videoFileName(rep.url());
    // The plain copy goes to the vault's temporary folder, which a launch and every lock empty;
    // the video folder only ever receives the enciphered file.
    fnd::FileManager::createDirectory(mediaFolderPath());
    const std::string path = fnd::path::join(mediaFolderPath(), name);
    const bool copied = copyInChunks(
        [&rep](std::uint8_t* buffer, std::uint64_t offset, std::size_t length, bool* failed) {
            // A fresh error for this read, so a failure reported to the copier belongs to this
            // chunk.
            dev::AssetsError error;
            const std::size_t n = rep.getBytes(buffer, offset, length, &error);
            *failed = error.code != 0;
            return n;
        },
        rep.size(), path, [this] { return bQuitImport_.load(); });
    if (copied) return path;
    // A failed or cancelled copy leaves a partial plain file, which must not stay.
    fnd::FileManager::removeItem(path);
    return std::nullopt;
}

void VideoChooseViewController::addVideo(std::shared_ptr<VideoChooseViewController> self) {
    // The loop walks a snapshot, so unselect() inside it does not disturb the iteration. A pass
    // queued after a cancel takes a new snapshot and finds what is still ticked.
    const std::vector<int> keys = selectionNow();
    for (int key : keys) {
        onMain([](MediaChooseViewController& c) { static_cast<VideoChooseViewController&>(c).showImportItemIndicator(); }, false);
        // Stops when the user quits, and also when the data provider no longer gives a key to
        // encipher with.
        if (bQuitImport_ || !dataProvider_->defaultAudioName()) {
            restartAutoLockOnMain();
            break;
        }
        if (key < 0 || std::size_t(key) >= marrayAssets_.size()) continue;
        const dev::Asset& asset = *marrayAssets_[std::size_t(key)];
        const double duration = asset.duration();
        auto thumb = thumbnailJPEG(key);
        auto path = exportAsset(asset);
        // No path means the copy failed or was cancelled. The pass ends before unselect(), so the
        // video stays ticked for another try.
        if (!path) {
            restartAutoLockOnMain();
            break;
        }
        const int code = dataProvider_->addVideoWithFilePath(*path, thumb, dataDirId_, 2, duration, std::nullopt);
        // Any code but 0 means the video was not stored, so its plain copy is removed here.
        if (code != 0) fnd::FileManager::removeItem(*path);
        // Counts videos handled, not videos stored: of 3 videos with one returning 2, the counter
        // still reaches 3 and the closing message reports 1 broken.
        ++currentLoadingItem_;
        dataProvider_->setInterruptDoneVideo(currentLoadingItem_);
        unselect(key);
        if (code == 2) ++numOfBrokenVideo_;
        if (code == 28) {
            onMain([](MediaChooseViewController& c) { c.showAlertViewNotEnoughSpace(); }, true);
            restartAutoLockOnMain();
            break;
        }
        // Whatever the item's outcome, the stop checks follow it.
        if (isViewDisappear_) {
            isImportingItem_ = false;
            restartAutoLockOnMain();
            onMain([](MediaChooseViewController& c) { c.hideImportExportIndicator(); }, false);
            break;
        }
        if (currentLoadingItem_ == totalSelectItem_) {
            isImportingItem_ = false;
            onMain([](MediaChooseViewController& c) { static_cast<VideoChooseViewController&>(c).showClosingMessages(); }, false);
            restartAutoLockOnMain();
        }
    }
    // Reached after a full pass and after each break above, so the task is finished in both cases.
    onMain([](MediaChooseViewController& c) { c.finishImportTask(); }, true);
    loopEnded(std::move(self));
}

void VideoChooseViewController::showClosingMessages() {
    const int broken = numOfBrokenVideo_;
    // While the first-import flag is set, the user is asked to delete the originals, with or
    // without broken videos. Afterwards a clean import goes straight back to the library.
    if (dataProvider_->getVideoFirstTimeImport()) {
        doneImportItems();
        if (isViewDisappear_) return;
        if (broken > 0)
            createAlertView(text("Prompt"),
                            fnd::format(text("Done rolling videos, but %d of videos can not be rolled.If your videos are very "
                                             "privace, please delete the rolled videos"),
                                        {long(broken)}),
                            this, text("I know it"), text("Do not prompt any more"), kPromptFailedTag);
        else
            showAlertViewWithMessage(text("If your videos are very privace, please delete the rolled videos"), text("Prompt"), this,
                                     text("I know it"), text("Do not prompt any more"), kPromptTag);
        return;
    }
    if (broken == 0) {
        doneImportItems();
        gobackToLibryView();
        return;
    }
    if (!isViewDisappear_)
        createAlertView(text("Prompt"),
                        fnd::format(text("Done loading videos, but %d of them can not be recognized, can not be rolled"), {long(broken)}),
                        this, text("I know it"), std::nullopt, kFailedTag);
}

void VideoChooseViewController::btnUpdateCancelClick() {
    // The flag is raised before the question is asked, so copying stops while the alert is up.
    bQuitImport_ = true;
    doneImportItems();
    createAlertView(text("Do you want to cancel import videos"), text("Importing videos, are you sure want to quit importing?"),
                    this, text("quit improting"), text("Continue import"), kCancelTag);
}

void VideoChooseViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    switch (alert.tag()) {
    case kPromptTag:
    case kPromptFailedTag:
        // Button 1 is "Do not prompt any more"; either answer returns to the library.
        if (buttonIndex == 1) dataProvider_->setVideoFirstTimeImport(false);
        gobackToLibryView();
        break;
    case kFailedTag: gobackToLibryView(); break;
    case kCancelTag:
        // Lowered for both answers, as a new pass would otherwise stop at its first check.
        // Continuing copies the interrupted video again from its start, since its partial file was
        // removed.
        bQuitImport_ = false;
        if (buttonIndex == 1) {
            isImportingItem_ = true;
            stopAutoLock();
            queueImport();
        } else if (buttonIndex == 0) {
            gobackToLibryView();
        }
        break;
    default: break;
    }
}

VideoChooseViewController::~VideoChooseViewController() {
    if (alertSingle()) alertSingle()->setDelegate(nullptr);
}

void VideoChooseViewController::viewWillDisappear(bool animated) {
    dismissAlerts();
    // The first closing prompt is the screen's single alert, not one of the list's.
    if (auto* prompt = alertSingle(); prompt && prompt->tag() == kPromptTag) {
        // Detached before it is dismissed, so the dismissal is not taken as an answer that leaves
        // for the library.
        prompt->setDelegate(nullptr);
        if (prompt->isVisible()) prompt->dismissWithClickedButtonIndex(0, false);
    }
    MediaChooseViewController::viewWillDisappear(animated);
    // A running pass sees this after its current video and stops there.
    isViewDisappear_ = true;
}

void VideoChooseViewController::applicationEnterBackground() {
    // Read by the video list when it next appears, which then compares the two counters.
    if (isImportingItem_) dataProvider_->setVideoInterruptOperation(true);
    isViewDisappear_ = true;
}
