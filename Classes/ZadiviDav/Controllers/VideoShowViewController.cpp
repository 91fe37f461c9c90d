/*
 * Runs the vault's video list: adding through the system picker, playing, exporting to the saved
 * photos and deleting. Playing and exporting first decipher a plain copy into the temporary media
 * folder away from the main thread, then bring the outcome back to the screen. Edit mode decides
 * what the bar's buttons do, and the selection holds indexes into marrItemInfos_, so it must be
 * dropped whenever that list shrinks. isViewDisappear_ keeps late results from opening alerts or
 * the player once the screen has gone, while the auto lock is paused around long work.
 */
#include "ZadiviDav/Controllers/VideoShowViewController.h"

#include <cfloat>
#include <cmath>
#include <filesystem>

#include "AppShell/Configuration.h"
#include "AppShell/FeatureCount.h"
#include "AppShell/Helper.h"
#include "Device/AssetsLibrary.h"
#include "Device/VideoReader.h"
#include "Foundation/FileManager.h"
#include "Foundation/Format.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Thread.h"
#include "TrelvaneWorks/IndicatorView.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/MoviePlayerViewController.h"
#include "UI/NavigationController.h"
#include "UI/SavedPhotosAlbum.h"
#include "UI/TableView.h"
#include "ZadiviDav/Controllers/VaultMedia.h"
#include "ZadiviDav/Controllers/VaultScreens.h"
#include "ZadiviDav/Data/AudioEncodeFile.h"
#include "ZadiviDav/Data/Image+SafeBox.h"
#include "ZadiviDav/Data/SafeBoxCipher.h"
#include "ZadiviDav/Data/String+SafeBox.h"
#include "ZadiviDav/Views/Media/MediaListView.h"

namespace {
using namespace vaultscreens;
// Seconds between the user's yes and the delete. The delete runs on the main thread, so the
// loading view needs this pause to be drawn.
constexpr double kVideoDeleteDelay = 0.5;
constexpr int kShootVideoEvent = 10016, kExportedVideoEvent = 10021, kDeletedVideoEvent = 10023;
constexpr std::uint32_t kVideoContainer = 2;
constexpr int kLibraryVideo = 2;
constexpr const char* kVideoAddFileWarning =
    "If your videos are very privace, please delete the rolled videos. If you uninstall the app, you will lost your all data. "
    "please export your data before uninstall the app.";

ui::Application& videoApp() { return ui::Application::sharedApplication(); }

}  // namespace

VideoShowViewController::VideoShowViewController() = default;

VideoShowViewController::~VideoShowViewController() {
    // The delayed saveVideoWithUrl and deleteItems calls capture a bare this, so none may stay
    // pending after the screen is gone.
    fnd::RunLoop::main().cancelPerforms(this);
    // The playback observer captures this as well. The address of playerObserver_ is the key it
    // was registered under.
    fnd::NotificationCenter::defaultCenter().removeObserversFor(&playerObserver_);
    if (actionSheetAdd_) actionSheetAdd_->setDelegate(nullptr);
    // A picker still open holds this screen as its delegate, and both delegate roles have to be
    // given up.
    if (imagePick_) {
        imagePick_->setPickerDelegate(nullptr);
        imagePick_->setDelegate(nullptr);
    }
    if (alertSingle()) alertSingle()->setDelegate(nullptr);
}

// ---- Set-up and life ----

store::ObjectPtr VideoShowViewController::videoFolder() {
    const bool ascending = vaultData().isSortedByAscending();
    auto folders = vaultData().getAllDirectoriesWithFileType(SafeBoxFileType::kVideo, ascending).value_or(SafeBoxDataProvider::Objects{});
    // With no video folder yet, one is created and the list is read again, so the caller gets the
    // stored object. When the second read is empty too, the result is null, which callers must
    // test.
    if (folders.empty()) {
        vaultData().createDirectory(text("My video"), SafeBoxFileType::kVideo);
        folders = vaultData().getAllDirectoriesWithFileType(SafeBoxFileType::kVideo, ascending).value_or(SafeBoxDataProvider::Objects{});
    }
    return folders.empty() ? nullptr : folders.front();
}

void VideoShowViewController::getItemInfos() {
    auto folder = videoFolder();
    if (!folder) return;
    setDirInfos(folder);
    auto videos = vaultData().getAllVideosWithDirId(dirId(), vaultData().isSortedByAscending());
    // An empty or failed read leaves the present list as it was, unlike the reload in
    // viewWillAppear, which replaces it in both cases.
    if (videos && !videos->empty()) marrItemInfos_ = *videos;
    // The items may be loaded before the view exists; the guide is part of the view and has to
    // wait for it.
    if (isViewLoaded() && mediaListView_) showGuideWhenEmpty();
}

void VideoShowViewController::viewDidLoad() {
    MediaListViewController::viewDidLoad();
    isViewDisappear_ = false;
    isCapture_ = false;
    mediaListType_ = kVideos;
    setupTitle(text("My video"), ui::Font::boldSystemFontOfSize(21), ui::Color::whiteColor());
    MediaListView& v = mediaListView();
    v.setUpRightButtonWithTarget(this, [this] { changeEditCancelStatus(); }, ui::ControlEventTouchUpInside);
    v.btnTopRight()->setTitle(text("Edit"));
    // The titles stay empty because setBarButtonFace draws the title into the button's picture.
    v.btnMiddle().setTitle("");
    v.btnLeft().setTitle("");
    // Both actions are attached once. What a tap does is decided at that moment from bEditMode_,
    // so switching modes never rewires the buttons.
    v.btnMiddle().addTarget(this, [this] { AddOrExportItem(); }, ui::ControlEventTouchUpInside);
    v.btnLeft().addTarget(this, [this] { importOrDeleteItem(); }, ui::ControlEventTouchUpInside);
    layoutMiddleButton(false);
    v.btnLeft().setFrame(ui::Rect(165, 8, 144, 34));
    setBarButtonFace(v.btnLeft(), "btn_red.png", "btn_icon_del.png", "Delete", true);
    // Deleting needs a selection, so this button stays hidden until edit mode shows it.
    v.btnLeft().setHidden(true);
    ui::ImageView& guide = v.imgvBg();
    guide.setImage(getGuideImageWithIcon(ui::Image::imageNamed("sb_vid_guide_icon.png"), ui::Image::imageNamed("sb_vid_guide_indicator.png"),
                                         ui::Image::imageNamed("sb_vid_guide_arrow.png"), 64, 26, 0, 49, guide.bounds().size));
    showGuideWhenEmpty();
}

void VideoShowViewController::viewWillAppear(bool animated) {
    MediaListViewController::viewWillAppear(animated);
    isViewDisappear_ = false;
    if (vaultData().getVideoInterruptOperation()) {
        // Cleared before the notice, so one interruption is reported once. With a total of 5 and 3
        // done the notice appears; with 5 and 5 the work had finished and nothing is said.
        vaultData().setVideoInterruptOperation(false);
        const int total = vaultData().getInterruptTotalVideo(), done = vaultData().getInterruptDoneVideo();
        if (total != done) {
            showNotice(fnd::format(text("Something may interrupt the application last time, total videos are %d, operation success "
                                        "operation videos are %d"),
                                   {long(total), long(done)}));
        }
    }
    // Set by work that altered the stored videos, such as saveVideoWithUrl. The cached thumbnails
    // go first, then folder, list and table are refreshed in that order, so the table never
    // reloads from the old list.
    if (isDataChanged()) {
        mdictCaches_.clear();
        if (auto folder = videoFolder()) setDirInfos(folder);
        // A failed read counts as an empty list here.
        marrItemInfos_ = vaultData().getAllVideosWithDirId(dirId(), vaultData().isSortedByAscending()).value_or(SafeBoxDataProvider::Objects{});
        mediaListView().tableViewImage().reloadData();
        setDataChanged(false);
        showGuideWhenEmpty();
    }
    createLogoWindow();
}

void VideoShowViewController::viewWillDisappear(bool animated) {
    MediaListViewController::viewWillDisappear(animated);
    dismissAlerts();
    dismissActionSheets();
    // From here on, finished decipher and export work still does its bookkeeping but shows
    // nothing.
    isViewDisappear_ = true;
}

void VideoShowViewController::applicationDidEnterBackground() {
    MediaListViewController::applicationDidEnterBackground();
    startAutoLock();
    isViewDisappear_ = true;
    videoApp().setIdleTimerDisabled(false);
    if (videoVC_) {
        // The observer goes before the player is stopped, so stopping does not run
        // myMovieFinishedCallback. What that callback would restore, the auto lock and the idle
        // timer, was restored just above.
        fnd::NotificationCenter::defaultCenter().removeObserversFor(&playerObserver_);
        videoVC_->moviePlayer().stop();
    }
    createLogoWindow();
}



void VideoShowViewController::onMain(std::function<void(VideoShowViewController&)> work) {
    // The queued work holds the screen weakly: if the screen is destroyed before its turn, the
    // work is dropped. The locked pointer then keeps the screen alive for the length of the call.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    fnd::RunLoop::main().post([weak, work = std::move(work)] {
        if (auto self = std::static_pointer_cast<VideoShowViewController>(weak.lock())) work(*self);
    });
}

// ---- Edit mode and the bar ----

void VideoShowViewController::layoutMiddleButton(bool editing) {
    ui::Button& middle = mediaListView().btnMiddle();
    if (editing) {
        // The frame comes before the face, which is composed at the button's size. In edit mode
        // the two buttons cover 11 to 155 and 165 to 309, leaving 11 points at either end of 320.
        middle.setFrame(ui::Rect(11, 8, 144, 34));
        setBarButtonFace(middle, "btn_black.png", "btn_icon_daochu.png", "Export normal", true);
    } else {
        // Alone, the button covers 88 to 232, the middle of 320 points.
        middle.setFrame(ui::Rect(88, 8, 144, 34));
        setBarButtonFace(middle, "btn_green.png", "btn_icon_add.png", "Add video", false);
    }
}

void VideoShowViewController::changeEditCancelStatus() {
    bEditMode_ = !bEditMode_;
    MediaListView& v = mediaListView();
    ui::Button& middle = v.btnMiddle();
    ui::Button& left = v.btnLeft();
    if (!bEditMode_) {
        v.btnTopRight()->setTitle(text("Edit"));
        layoutMiddleButton(false);
        left.setHidden(true);
        // Adding needs no selection, so the dimming left over from edit mode is undone here.
        for (ui::Button* b : {&left, &middle}) {
            b->setEnabled(true);
            b->setAlpha(1.0);
        }
        // The selection ends with edit mode; a later edit starts with nothing ticked.
        mdictSelectItem_.clear();
    } else {
        v.btnTopRight()->setTitle(text("Done"));
        layoutMiddleButton(true);
        left.setHidden(false);
        // Nothing is ticked yet, so neither export nor delete is possible.
        // albumContentsCellSelectedPhotoAtIndex lights the buttons as the selection grows.
        for (ui::Button* b : {&left, &middle}) {
            b->setEnabled(false);
            b->setAlpha(0.3);
        }
        refreshSelectedIndicator();
    }
    showSelectedIndicator();
    v.tableViewImage().setEditing(bEditMode_);
    // Reloaded last, after the mode and the selection have settled.
    v.tableViewImage().reloadData();
}

void VideoShowViewController::leaveEditMode() {
    // The toggle would switch edit mode on if it were off, hence the test.
    if (bEditMode_) changeEditCancelStatus();
}

void VideoShowViewController::AddOrExportItem() {
    if (bEditMode_)
        showExportActionSheet();
    else
        showAddVideosActionSheet();
}

void VideoShowViewController::importOrDeleteItem() {
    if (!bEditMode_) return;
    if (mdictSelectItem_.empty()) return showNotice(text("Please choose the videos you want to delete"));
    // Nothing is deleted yet. The answer arrives in actionSheetClickedButtonAtIndex, which
    // recognizes this sheet by its tag.
    auto sheet = std::make_shared<ui::ActionSheet>(
        fnd::format(text("You have chosen %d videos, are you sure want to delete them"), {long(mdictSelectItem_.size())}), this,
        text("取消"), text("删除视频"));
    sheet->setTag(kDeleteTag);
    showActionSheet(sheet);
}

void VideoShowViewController::albumContentsCellSelectedPhotoAtIndex(AlbumContentsCell& cell, unsigned column) {
    // The base class handles the tap first, so the count below already includes it.
    MediaListViewController::albumContentsCellSelectedPhotoAtIndex(cell, column);
    if (!bEditMode_) return;
    const std::size_t n = mdictSelectItem_.size();
    ui::Button& middle = mediaListView().btnMiddle();
    ui::Button& left = mediaListView().btnLeft();
    // Export takes exactly one video, delete takes one or more. With 2 ticked, export is dimmed to
    // 0.3 while delete stays lit.
    middle.setEnabled(n == 1);
    middle.setAlpha(n == 1 ? 1.0 : 0.3);
    left.setEnabled(n > 0);
    left.setAlpha(n > 0 ? 1.0 : 0.3);
    refreshSelectedIndicator();
}

void VideoShowViewController::refreshSelectedIndicator() {
    // With nothing ticked the label gives the size of the whole list instead of a selection of 0.
    selectedIndicatorLabel().setText(mdictSelectItem_.empty() ? fnd::format(text("Total Videos %d"), {long(marrItemInfos_.size())})
                                                              : fnd::format(text("Selected %d Videos"), {long(mdictSelectItem_.size())}));
}

void VideoShowViewController::showAddVideosActionSheet() {
    // Built once and shown again later. It has no tag; the answer handler knows it by its address.
    if (!actionSheetAdd_) {
        actionSheetAdd_ = std::make_shared<ui::ActionSheet>(text("Add video"), this, text("Cancel"), "",
                                                            std::vector<std::string>{text("Capture video"), text("Import videos from Album")});
        actionSheetAdd_->actionSheetStyle = ui::ActionSheetStyle::BlackTranslucent;
    }
    actionSheetAdd_->showInView(view().get());
}

// ---- Adding ----

void VideoShowViewController::captureToSaveItem() {
    if (!isEnoughDiskSpaceWithOrigianlFile(std::nullopt)) return;
    if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::Camera)) {
        createAlertView(text("Prompt"), text("Your device may not have capture function for video, or the capture device may be limited."),
                        nullptr, text("I know it"), std::nullopt, 0);
        return;
    }
    imagePick_ = std::make_shared<ui::ImagePickerController>();
    imagePick_->sourceType = ui::ImagePickerSourceType::Camera;
    imagePick_->mediaTypes = {ui::MediaTypeMovie};
    imagePick_->setPickerDelegate(this);
    // The largest double, so no practical limit is put on the length of a recording.
    imagePick_->videoMaximumDuration = DBL_MAX;
    // saveVideoWithUrl skips the advice to delete the original for a recording.
    isCapture_ = true;
    if (Configuration::objectForKey("KeyJoinUserExperience").truth()) FeatureCount::sharedFetureCount().count(kShootVideoEvent);
    // Paused before the camera opens, since recording may take long. Cancelling the picker or
    // saving the video starts the auto lock again.
    stopAutoLock();
    presentViewController(imagePick_, true);
    changeLogoWindowLevelWithHidden(true);
}

void VideoShowViewController::importVideosWithNoLocation() {
    if (!isEnoughDiskSpaceWithOrigianlFile(std::nullopt)) return;
    if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::PhotoLibrary)) {
        createAlertView(text("无法获取视频"), text("Your device may not have capture function for video, or the capture device may be limited."),
                        nullptr, text("确定"), std::nullopt, 0);
        return;
    }
    imagePick_ = std::make_shared<ui::ImagePickerController>();
    imagePick_->sourceType = ui::ImagePickerSourceType::PhotoLibrary;
    imagePick_->mediaTypes = {ui::MediaTypeMovie};
    imagePick_->setPickerDelegate(this);
    // This second delegate role brings didShowViewController, which the camera picker does
    // without.
    imagePick_->setDelegate(this);
    // Clears the mark of an earlier recording, so the advice to delete the original can be given
    // for this video.
    isCapture_ = false;
    stopAutoLock();
    videoApp().setIdleTimerDisabled(true);
    presentViewController(imagePick_, true);
    videoApp().setStatusBarStyle(ui::StatusBarStyle::BlackOpaque);
}

void VideoShowViewController::didShowViewController(ui::NavigationController&, ui::ViewController&, bool) {
    // Set again for each screen the picker shows, so that moving about inside it keeps the same
    // status bar.
    videoApp().setStatusBarStyle(ui::StatusBarStyle::BlackOpaque);
}

void VideoShowViewController::imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                                                 const ui::ImagePickerMediaInfo& info) {
    videoApp().setStatusBarStyle(ui::StatusBarStyle::BlackOpaque);
    // Without a file there is nothing to save, and the picker is closed straight away.
    if (info.mediaURL.empty()) {
        createAlertView(text("Prompt"), text("Can not get the video file. Maybe your disk is full."), nullptr, text("I know it"),
                        std::nullopt, 0);
        hideIndicatorInPicker();
        dismissPicker();
        return;
    }
    // The layer goes into the picker's own view, which covers this screen while the video is
    // saved.
    vaultmedia::showLoadingLayerInView(pickerLoading_, *picker.view(), {320, 410}, kPickerLoadingTag, text("Encryping your photo"),
                                       IndicatorView::DarkBoxWithSpinner);
    // Copied out of info, which is a reference and may not outlive this callback.
    const std::string path = info.mediaURL;
    // Saving blocks the main thread. Putting it off to a later turn of the run loop lets the
    // loading layer be drawn first.
    fnd::RunLoop::main().performAfter(this, "saveVideoWithUrl", 0, [this, path] { saveVideoWithUrl(path); });
}

void VideoShowViewController::imagePickerControllerDidCancel(ui::ImagePickerController&) {
    mdictSelectItem_.clear();
    // Undoes what was switched off when the picker was opened.
    videoApp().setIdleTimerDisabled(false);
    startAutoLock();
    dismissPicker();
    createLogoWindow();
}

void VideoShowViewController::hideIndicatorInPicker() {
    if (pickerLoading_) pickerLoading_->setHidden(true);
}

void VideoShowViewController::dismissPicker() {
    // A second call finds no picker and does nothing. The delegates are cleared before the
    // dismissal, so the closing picker cannot call back.
    if (!imagePick_) return;
    imagePick_->setPickerDelegate(nullptr);
    imagePick_->setDelegate(nullptr);
    imagePick_->dismissViewControllerAnimated(true);
    imagePick_.reset();
}

void VideoShowViewController::saveVideoWithUrl(const std::string& picked) {
    // Makes viewWillAppear read the list again once the picker has gone.
    setDataChanged(true);
    stopAutoLock();
    videoApp().setIdleTimerDisabled(true);
    // The picker's plain copy moves to the vault's temporary folder, which a launch and every lock
    // empty; the video folder only ever receives the enciphered file.
    const std::string path = fnd::path::join(mediaFolderPath(), vaultmedia::videoFileName(picked));
    bool stored = false;
    // A file exactly as large as the usable free space is refused too: 300 MB does not go into 300
    // MB.
    if (Helper::getFileSizeWithPath(picked) >= usableFreeSpace()) {
        createAlertView(text("Prompt"), text("No enough sapce, please clean the cell phone"), nullptr, text("I know it"), std::nullopt, 0);
    } else {
        fnd::FileManager::createDirectory(mediaFolderPath());
        // The move decides what follows: if it fails, no reader is opened, the duration stays 0
        // and nothing is stored.
        const bool copied = fnd::FileManager::moveItem(picked, path);
        auto reader = copied ? dev::VideoReader::open(path) : nullptr;
        const double duration = reader ? reader->duration() : 0;
        // The duration doubles as the test that the file is a readable movie. Zero, infinite and
        // not-a-number values all fail it, and the file is then removed below.
        if (std::isfinite(duration) && duration > 0) {
            auto folder = videoFolder();
            // The folder is looked up first because the video is stored under dirId(). With no
            // folder the code is kFailed, which is handled like any other refusal.
            const int code = folder ? vaultData().addVideoWithFilePath(path, videoThumbnailData(reader.get()), dirId(), kLibraryVideo, duration,
                                                                       std::nullopt)
                                    : SafeBoxCode::kFailed;
            stored = code == SafeBoxCode::kOk;
            if (code == SafeBoxCode::kNoSpace)
                createAlertView(text("Prompt"), text("No enough sapce, please clean the cell phone"), nullptr, text("I know it"),
                                std::nullopt, 0);
        }
        // A video that was not stored leaves nothing behind in the vault's folder.
        if (!stored) fnd::FileManager::removeItem(path);
    }
    // The picker's copy is the video in plain: it goes once the vault holds its own.
    fnd::FileManager::removeItem(picked);
    // Needs three things at once: the video was stored, the user has not turned the prompt off,
    // and the video came from the library.
    if (stored && vaultData().getVideoFirstTimeImport() && !isCapture_) showDeleteOriginalAlert();
    if (stored) isCapture_ = false;
    // Stored or not, each path through the save ends here with the auto lock running, the idle
    // timer restored and the picker closed.
    startAutoLock();
    videoApp().setIdleTimerDisabled(false);
    hideIndicatorInPicker();
    dismissPicker();
}

void VideoShowViewController::showDeleteOriginalAlert() {
    // A true result ends the matter, so the shorter prompt below is not shown on top.
    if (showAddFileWarningWithDelegate(nullptr, text(kVideoAddFileWarning))) return;
    // The answer falls to the default case of alertViewClickedButtonAtIndex, where button 1 stops
    // the prompt for later imports.
    showAlertViewWithMessage(text("If your videos are very privace, please delete the rolled videos"), text("Prompt"), this,
                             text("I know it"), text("Do not prompt any more"), kDeleteOriginalTag);
}

// ---- Playing ----

int VideoShowViewController::plainCopy(const std::string& fileName, const std::string& plain) {
    // A plain copy made earlier is used again, so a video that was played and is then exported is
    // deciphered once. Its name is the stored file name, which ties the copy to its video.
    if (fnd::FileManager::fileExists(plain)) return 0;
    // The key as it is now: nothing is deciphered once the vault locked.
    const auto key = vaultData().defaultAudioName();
    // Without a key the call fails before the folder or a file is created.
    if (!key) return SafeBoxCode::kFailed;
    fnd::FileManager::createDirectory(mediaFolderPath());
    // The container layer writes the plain copy beside its name and renames it only when whole.
    return AudioEncodeFile::audioConvertorWithPath(fnd::path::join(videoFolderPath(), fileName), plain, *key, kVideoContainer);
}

void VideoShowViewController::selectItem(int index) {
    if (index < 0 || std::size_t(index) >= marrItemInfos_.size()) return;
    createLoadingViewWithIndicator(text("Decrypting file"), IndicatorView::DarkBoxWithSpinner);
    showLoadingView();
    // Read on the main thread, so the worker gets a plain string and does not touch the stored
    // object.
    const std::string fileName = marrItemInfos_[std::size_t(index)]->valueForKey("fileName").asString("");
    // Counted up here and down in the work decryptFile posts, once for each video opened.
    ++working_;
    // Held strongly, so the screen outlives the worker and the result that decryptFile posts still
    // finds it. The worker posts its own release after that result.
    std::shared_ptr<ui::ViewController> keep = shared_from_this();
    fnd::Thread::detachNewThread([keep, fileName]() mutable {
        std::static_pointer_cast<VideoShowViewController>(keep)->decryptFile(fileName);
        // The screen is let go on the main thread, like every view.
        fnd::RunLoop::main().post([keep = std::move(keep)] {});
    });
}

void VideoShowViewController::decryptFile(const std::string& fileName) {
    const std::string plain = fnd::path::join(mediaFolderPath(), fileName);
    const int code = plainCopy(fileName, plain);
    // The file on disk decides, not a code of 0. Lack of room is ruled out first, because it has
    // its own message.
    const bool playable = code != SafeBoxCode::kNoSpace && fnd::FileManager::fileExists(plain);
    onMain([code, playable, plain](VideoShowViewController& c) {
        // Counted down before the visibility test, so a screen that has gone from view still
        // balances its count.
        --c.working_;
        if (c.isViewDisappear_) return;
        if (playable)
            c.playVideo(plain);
        else if (code == SafeBoxCode::kNoSpace)
            c.getVideoFailedWithNoSpaceError();
        else
            c.getVideoFileFailed();
    });
}

void VideoShowViewController::playVideo(const std::string& path) {
    stopAutoLock();
    videoApp().setIdleTimerDisabled(true);
    hideLoadingView();
    // Drops the observer of an earlier player, so one ending leads to one callback.
    fnd::NotificationCenter::defaultCenter().removeObserversFor(&playerObserver_);
    videoVC_ = std::make_shared<ui::MoviePlayerViewController>(path);
    // Registered for this player alone and before play(), so even a film that ends at once is
    // noticed.
    fnd::NotificationCenter::defaultCenter().addObserverFor(&playerObserver_, ui::MoviePlayerPlaybackDidFinishNotification,
                                                            &videoVC_->moviePlayer(),
                                                            [this](const fnd::Notification& n) { myMovieFinishedCallback(n); });
    videoVC_->moviePlayer().movieSourceType = ui::MovieSourceType::File;
    presentViewController(videoVC_, true);
    videoApp().setStatusBarStyle(ui::StatusBarStyle::BlackOpaque);
    changeLogoWindowLevelWithHidden(true);
    videoVC_->moviePlayer().play();
}

void VideoShowViewController::myMovieFinishedCallback(const fnd::Notification&) {
    videoApp().setIdleTimerDisabled(false);
    startAutoLock();
    // Removed before stop(), so the stop cannot bring the same notification back into this method.
    fnd::NotificationCenter::defaultCenter().removeObserversFor(&playerObserver_);
    if (videoVC_) videoVC_->moviePlayer().stop();
}

void VideoShowViewController::getVideoFileFailed() {
    hideLoadingView();
    createAlertView(text("Prompt"), text("Video play fail"), nullptr, text("I know"), std::nullopt, 0);
}

void VideoShowViewController::getVideoFailedWithNoSpaceError() {
    hideLoadingView();
    createAlertView(text("Prompt"), text("No enough sapce, please clean the cell phone"), nullptr, text("I know it"), std::nullopt, 0);
}

// ---- Export ----

void VideoShowViewController::showExportActionSheet() {
    // The count is tested here again rather than relying on the button being dimmed. The two
    // notices cover 0 and more than 1, and exactly one video passes.
    const std::size_t n = mdictSelectItem_.size();
    if (n == 0) return showNotice(text("Please choose the videos you want to export"));
    if (n > 1) return showNotice(text("Only one video each time"));
    auto sheet = std::make_shared<ui::ActionSheet>("", this, text("Cancel"), "", std::vector<std::string>{text("Export to Cameraroll")});
    sheet->setTag(kExportTag);
    showActionSheet(sheet);
}

void VideoShowViewController::startExport() {
    // Asked before anything is deciphered, so a refusal creates no plain copy.
    if (!vaultmedia::photoLibraryMayBeWritten()) {
        createAlertView("", text("Dear, You don't authorize the app access your photo data, it can not complete your request"), nullptr,
                        text("OK"), std::nullopt, 0);
        return;
    }
    if (mdictSelectItem_.empty()) return;
    // The export sheet is offered for a single ticked video, so the first index is the whole
    // selection.
    const int index = *mdictSelectItem_.begin();
    if (index < 0 || std::size_t(index) >= marrItemInfos_.size()) return;
    const std::string fileName = marrItemInfos_[std::size_t(index)]->valueForKey("fileName").asString("");
    const int total = int(mdictSelectItem_.size());
    createLoadingViewWithIndicator(text("Exporting the video"), IndicatorView::DarkBoxWithSpinner);
    showLoadingView();
    stopAutoLock();
    // Every way out of the export leads through endExport, which counts this down.
    ++working_;
    std::shared_ptr<ui::ViewController> keep = shared_from_this();
    // Run as a background task, so the export can go on for a while if the app leaves the
    // foreground. endExport gives the task back.
    bgTask_ = beginBackgroundTaskWithHandler(
        [keep, fileName, total]() mutable {
            vaultData().setInterruptTotalVideo(total);
            // The strong pointer keeps the screen alive during the deciphering. It is then
            // released on the main thread, as in selectItem.
            std::static_pointer_cast<VideoShowViewController>(keep)->exportItemsToUserAblum(fileName);
            fnd::RunLoop::main().post([keep = std::move(keep)] {});
        },
        false);
}

void VideoShowViewController::exportItemsToUserAblum(const std::string& fileName) {
    const std::string plain = fnd::path::join(mediaFolderPath(), fileName);
    const int code = plainCopy(fileName, plain);
    // Tested before the file is looked for, since a full disk also leaves no file and would
    // otherwise get the general message.
    if (code == SafeBoxCode::kNoSpace) return onMain([](VideoShowViewController& c) { c.exportFailWithNoSpaceError(); });
    if (!fnd::FileManager::fileExists(plain)) return onMain([](VideoShowViewController& c) { c.exportVideoCanNot(); });
    // A copy the saved photos do not take, made now or before, is a failed export.
    if (!ui::VideoAtPathIsCompatibleWithSavedPhotosAlbum(plain)) return onMain([](VideoShowViewController& c) { c.exportVideoFail(); });
    // Saving to the album finishes later through the callback. The weak pointer lets the screen be
    // destroyed in the meantime.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    ui::SaveVideoAtPathToSavedPhotosAlbum(plain, [weak](const std::optional<dev::AssetsError>& error) {
        if (auto self = std::static_pointer_cast<VideoShowViewController>(weak.lock())) self->videoDidFinishSaving(error);
    });
}

void VideoShowViewController::endExport() {
    // Gives back what startExport took: the count, the background task and the paused auto lock.
    // Call it once for each export.
    --working_;
    endBackgroundTask(bgTask_);
    startAutoLock();
}

void VideoShowViewController::videoDidFinishSaving(const std::optional<dev::AssetsError>& error) {
    hideLoadingView();
    if (error) {
        // The bookkeeping is done even when the screen is out of view; just the alert depends on
        // visibility.
        endExport();
        if (!isViewDisappear_) createAlertView(text("Prompt"), text("this video can not export"), nullptr, text("I know it"), std::nullopt, 0);
        return;
    }
    FeatureCount::sharedFetureCount().count(kExportedVideoEvent);
    exportItemsDone();
    endExport();
}

void VideoShowViewController::exportItemsDone() {
    startAutoLock();
    if (isViewDisappear_) return;
    // The exported video is still ticked while this question is open, and "Delete" works on that
    // selection.
    createAlertView(text("Done export videos"),
                    text("Done export videos, do you need to delete the videos you exported. if deleted, you also can import from your "
                         "ablum"),
                    this, text("Cancel"), text("Delete"), kExportDoneTag);
}

void VideoShowViewController::failExport(const char* message) {
    // Before the visibility test, so a failure behind another screen still ends the background
    // task.
    endExport();
    if (isViewDisappear_) return;
    hideLoadingView();
    createAlertView(text("Prompt"), text(message), nullptr, text("I know it"), std::nullopt, 0);
}

void VideoShowViewController::exportVideoFail() { failExport("Export video fail"); }
void VideoShowViewController::exportVideoCanNot() { failExport("this video can not export"); }
void VideoShowViewController::exportFailWithNoSpaceError() { failExport("No enough sapce, please clean the cell phone"); }

// ---- Delete ----

std::vector<std::string> VideoShowViewController::getDeleteFilePath(const store::ObjectPtr& video) {
    // The thumbnail has the video's name without its extension: a record named "clip.mov" gives
    // "clip.mov" in the video folder and "clip" in the thumbnail folder.
    const std::string name = video ? video->valueForKey("fileName").asString("") : std::string();
    // The video itself first: a delete cut short leaves a record without it, which the next login
    // drops with its thumbnail.
    return {fnd::path::join(videoFolderPath(), name), fnd::path::join(videoThumbFolderPath(), fnd::path::deletingExtension(name))};
}

void VideoShowViewController::deleteItems() {
    // Removed videos are gathered first and leave the list after the loop, because the selection
    // holds indexes. With 1 and 3 ticked, erasing 1 at once would move video 3 to index 2.
    std::vector<store::ObjectPtr> gone;
    for (int index : mdictSelectItem_) {
        if (index < 0 || std::size_t(index) >= marrItemInfos_.size()) continue;
        const auto& video = marrItemInfos_[std::size_t(index)];
        for (const auto& path : getDeleteFilePath(video)) fnd::FileManager::removeItem(path);
        // Done while the record still exists, since the cache name is worked out from it.
        mdictCaches_.erase(thumbnailName(video));
        vaultData().removeVideo(video);
        FeatureCount::sharedFetureCount().count(kDeletedVideoEvent);
        gone.push_back(video);
    }
    // Compares the objects themselves, so two videos with equal values are not confused.
    std::erase_if(marrItemInfos_, [&](const store::ObjectPtr& v) { return std::find(gone.begin(), gone.end(), v) != gone.end(); });
    showGuideWhenEmpty();
    // Leaving edit mode clears the selection, whose indexes no longer fit the shortened list. It
    // also reloads the table, so the list has to be shortened before this.
    leaveEditMode();
    mediaListView().tableViewImage().reloadData();
    hideLoadingView();
}

// ---- Answers ----

void VideoShowViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) {
    // Index 0 records and 1 imports; Cancel matches neither and ends here.
    if (&sheet == actionSheetAdd_.get()) {
        if (buttonIndex == 0) captureToSaveItem();
        else if (buttonIndex == 1) importVideosWithNoLocation();
        return;
    }
    // On the export and delete sheets index 0 is the one action, and anything else is a cancel.
    if (buttonIndex != 0) return;
    if (sheet.tag() == kExportTag) startExport();
    if (sheet.tag() == kDeleteTag) {
        createLoadingViewWithIndicator(text("Deleting"), IndicatorView::DarkBoxWithSpinner);
        // The delete is scheduled first but runs after the delay, by which time the loading view
        // below is on screen. The destructor cancels it if the screen goes sooner.
        fnd::RunLoop::main().performAfter(this, "deleteItems", kVideoDeleteDelay, [this] { deleteItems(); });
        showLoadingView();
    }
}

void VideoShowViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    switch (alert.tag()) {
    case kLocationTipTag: importVideosWithNoLocation(); break;
    case kExportDoneTag:
        // Button 1 deletes the video just exported from the vault. Any other answer keeps it and
        // drops the selection by leaving edit mode.
        if (buttonIndex == 1) {
            createLoadingViewWithIndicator(text("Deleting"), IndicatorView::DarkBoxWithSpinner);
            fnd::RunLoop::main().performAfter(this, "deleteItems", kVideoDeleteDelay, [this] { deleteItems(); });
            showLoadingView();
        } else {
            leaveEditMode();
        }
        break;
    default:
        // The advice to delete the originals is answered here; its second button turns that advice
        // off.
        if (buttonIndex == 1) vaultData().setVideoFirstTimeImport(false);
        break;
    }
}
