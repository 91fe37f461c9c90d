/*
 * Brings photos into the vault, either one camera shot or a batch gathered in the system picker,
 * and tells its host what was stored. The picker's callbacks fill a list of address and image
 * pairs under gatheredMutex_; addFile then resets the counters, and startBatch runs addPic as a
 * background task that stores the photos one by one and posts screen work to the main thread.
 * controlMutex_ guards the running flag and the task identifier. A cancel keeps the counters and
 * the photos still waiting, so that the import can go on from there.
 */
#include "ZadiviDav/Controllers/PhotoAdding.h"

#include <algorithm>

#include "AppShell/Configuration.h"
#include "AppShell/FeatureCount.h"
#include "Device/AssetsLibrary.h"
#include "Foundation/Format.h"
#include "Foundation/RunLoop.h"
#include "TrelvaneWorks/IndicatorView.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/ScrollView.h"
#include "ZadiviDav/Controllers/MediaPickerViewController.h"
#include "ZadiviDav/Controllers/VaultMedia.h"
#include "ZadiviDav/Controllers/VaultScreens.h"
#include "ZadiviDav/Data/Image+SafeBox.h"

namespace {
using namespace vaultscreens;
constexpr double kAddingWarningSeconds = 2.0;
constexpr double kCaptureStoreDelay = 0.1;
constexpr int kTakePhotoEvent = 10014;
constexpr int kCameraSource = 1, kLibrarySource = 2;
constexpr const char* kAddFileWarning =
    "If your photos are very privace, please delete the rolled photos.If you uninstall the app, you will lost your all data. "
    "please export your data before uninstall the app.";
}  // namespace

PhotoAdding::PhotoAdding(PhotoAddingHost& host) : host_(host) {}

PhotoAdding::~PhotoAdding() {
    // Drops the delayed photo store and the delayed hiding of the warning, whose closures hold a
    // bare pointer to this object. Work posted through onMain is held back by alive_ instead.
    fnd::RunLoop::main().cancelPerforms(this);
    dismissPopups();
    if (actionSheetAdd_) actionSheetAdd_->setDelegate(nullptr);
    if (ipc_) {
        ipc_->setPickerDelegate(nullptr);
        ipc_->setDelegate(nullptr);
    }
}

// Locked because the batch takes photos out of the list on its own thread.
std::size_t PhotoAdding::gatheredCount() const {
    std::lock_guard g(gatheredMutex_);
    return mdictSelectItem_.size();
}

bool PhotoAdding::isBatchRunning() const {
    std::lock_guard g(controlMutex_);
    return loopRunning_;
}

// Shows an alert and keeps it so that dismissPopups can close it later. Alerts no longer visible
// are dropped before the new one is added, so the list does not grow with old ones and the new one
// is kept whatever its state.
std::shared_ptr<ui::AlertView> PhotoAdding::alert(const std::string& title, const std::string& message, bool delegate,
                                                  const std::string& cancel, const std::optional<std::string>& other, int tag) {
    std::vector<std::string> others;
    if (other) others.push_back(*other);
    auto a = std::make_shared<ui::AlertView>(title, message, delegate ? this : nullptr, cancel, others);
    a->setTag(tag);
    a->show();
    std::erase_if(alerts_, [](const std::shared_ptr<ui::AlertView>& old) { return !old->isVisible(); });
    alerts_.push_back(a);
    return a;
}

// Closes what is open without any answer being handled, since each delegate is cleared before the
// dismissal.
void PhotoAdding::dismissPopups() {
    for (auto& a : alerts_) {
        a->setDelegate(nullptr);
        if (a->isVisible()) a->dismissWithClickedButtonIndex(a->cancelButtonIndex(), false);
    }
    alerts_.clear();
    if (actionSheetAdd_ && actionSheetAdd_->isVisible()) {
        actionSheetAdd_->setDelegate(nullptr);
        actionSheetAdd_->dismissWithClickedButtonIndex(actionSheetAdd_->cancelButtonIndex(), false);
        // The sheet is built once and shown again later, so it gets its delegate back; the alerts
        // are simply let go.
        actionSheetAdd_->setDelegate(this);
    }
}

void PhotoAdding::enterBackground() {
    // The batch looks at this flag before each photo and stops there with its position recorded;
    // addFile clears it for the next import.
    isEnterBackground_ = true;
    dismissPopups();
}

// ---- The sheet and the camera ----

void PhotoAdding::showAddPicsActionSheet() {
    if (!actionSheetAdd_) {
        actionSheetAdd_ = std::make_shared<ui::ActionSheet>(text("Add photos"), this, text("Cancel"), "",
                                                            std::vector<std::string>{text("Capture photo"), text("Import photos from Album")});
        actionSheetAdd_->actionSheetStyle = ui::ActionSheetStyle::BlackTranslucent;
    }
    actionSheetAdd_->showInView(screen().view().get());
}

void PhotoAdding::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) {
    // Only the first two buttons do anything; Cancel comes after them and needs no handling.
    if (&sheet != actionSheetAdd_.get()) return;
    if (buttonIndex == 0) captureToSaveItem();
    else if (buttonIndex == 1) importPhotos();
}

void PhotoAdding::captureToSaveItem() {
    if (!screen().isEnoughDiskSpaceWithOrigianlFile(std::nullopt)) return;
    if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::Camera)) {
        alert(text("Prompt"), text("Your device may not have capture function, or the capture device may be limited."), false,
              text("I know it"), std::nullopt, 0);
        return;
    }
    ipc_ = std::make_shared<ui::ImagePickerController>();
    ipc_->sourceType = ui::ImagePickerSourceType::Camera;
    ipc_->mediaTypes = {ui::MediaTypeImage};
    ipc_->setPickerDelegate(this);
    screen().presentViewController(ipc_, true);
    if (Configuration::objectForKey("KeyJoinUserExperience").truth()) FeatureCount::sharedFetureCount().count(kTakePhotoEvent);
    screen().changeLogoWindowLevelWithHidden(true);
}

// Stores the shot at once, with no batch and no counters. A null image is passed on with a null
// thumbnail, and the error that comes back decides what the host is told.
void PhotoAdding::saveTakePhotoImage(const ui::ImagePickerMediaInfo& info) {
    int error = 0;
    const auto& image = info.originalImage;
    vaultData().addPic(image, image ? thumbImage(*image) : nullptr, host_.addingDirId(), kCameraSource, &error);
    if (error == 28) showNotEnoughSizeAlert();
    // Told before the camera goes, so that the screen coming back shows the photo.
    host_.photoCaptured(error == 0);
    dismissPicker();
}

void PhotoAdding::showNotEnoughSizeAlert() {
    // The loading layer would otherwise stay up behind the alert.
    if (vLoading_) vLoading_->removeFromSuperview();
    alert(text("Import picture fail"), text("Not have enough space"), false, text("I know it"), std::nullopt, 0);
}

// Shared by the camera, the cancel and the start of a batch; a second call does nothing. The
// delegates are cleared before the picker closes, so it cannot call back while it animates away,
// and the logo window is set up again afterwards.
void PhotoAdding::dismissPicker() {
    if (!ipc_) return;
    ipc_->setPickerDelegate(nullptr);
    ipc_->setDelegate(nullptr);
    ipc_->dismissViewControllerAnimated(true);
    ipc_.reset();
    screen().createLogoWindow();
}

// ---- The import's road ----

void PhotoAdding::importPhotos() {
    // When the library may be read, the app's own picker screen is pushed and takes over. The
    // system picker serves the other case.
    if (vaultmedia::photoLibraryMayBeRead()) {
        if (!screen().isEnoughDiskSpaceWithOrigianlFile(std::nullopt)) return;
        auto picker = std::make_shared<ImagePickerViewController>();
        picker->setDataDirId(host_.addingDirId());
        picker->setMediaType(MediaPickerViewController::kPhotos);
        if (auto* nav = screen().navigationController()) nav->pushViewController(picker, true);
        return;
    }
    // The stored number counts how often the tip was answered. At 0, 1 and 2 the tip is shown and
    // its answer adds one, so from 3 on the picker opens directly, as it does whenever the library
    // answers an authorization status.
    if (vaultData().showAlertWhenLocationServiceOff() > 2 || dev::AssetsLibrary::answersAuthorizationStatus())
        importPhotosWithNoLocation();
    else
        alert(text("Tips"),
              text("If you user the location service of Trelvane, you will roll the pictures more convenience,, you can go "
                   "setting -> location -> open location service"),
              true, text("I know it"), std::nullopt, kLocationTipTag);
}

void PhotoAdding::importPhotosWithNoLocation() {
    if (!screen().isEnoughDiskSpaceWithOrigianlFile(std::nullopt)) return;
    ipc_ = std::make_shared<ui::ImagePickerController>();
    if (ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::PhotoLibrary)) {
        ipc_->sourceType = ui::ImagePickerSourceType::PhotoLibrary;
        ipc_->mediaTypes = {ui::MediaTypeImage};
    }
    {
        // Each picker starts with nothing gathered, whatever an earlier import left behind.
        std::lock_guard g(gatheredMutex_);
        mdictSelectItem_.clear();
    }
    // Made before the picker is shown, because didShowViewController puts this label into the
    // import bar.
    if (!lblShowDetail_) {
        lblShowDetail_ = std::make_shared<ui::Label>(ui::Rect(30, 15, 210, 17));
        lblShowDetail_->setTextColor(ui::Color::whiteColor());
        lblShowDetail_->setBackgroundColor(ui::Color::clear());
        lblShowDetail_->setFont(ui::Font::systemFontOfSize(14));
    }
    // Two roles are taken: one delegate hears of chosen photos, the other of the pages shown,
    // which is when the import bar can be added.
    ipc_->setPickerDelegate(this);
    ipc_->setDelegate(this);
    screen().presentViewController(ipc_, true);
    ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::BlackOpaque);
}

// Tells the picker's pages apart by the depth of its navigation stack: one page is the list of
// albums, two an album's photos. Going back to the albums drops the photos gathered so far.
void PhotoAdding::didShowViewController(ui::NavigationController& nav, ui::ViewController& shown, bool) {
    if (&nav != ipc_.get()) return;
    const std::size_t pages = nav.viewControllers().size();
    if (pages == 1) {
        std::lock_guard g(gatheredMutex_);
        mdictSelectItem_.clear();
    } else if (pages == 2) {
        // An album's photos: the grid gives the bottom of the page to the bar that counts the
        // photos gathered and carries the Import button.
        ui::View& page = *shown.view();
        const ui::Rect b = page.bounds();
        for (auto& v : page.subviews())
            if (auto* grid = dynamic_cast<ui::ScrollView*>(v.get())) {
                grid->setFrame(ui::Rect(0, 0, b.width(), b.height() - kPickerBarHeight));
                break;
            }
        // The bar is built once and then moved to whichever album page is showing, which is why
        // its frame is set anew each time.
        if (!importBar_) {
            auto bar = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 320, kPickerBarHeight));
            bar->setBackgroundColor(ui::Color::black());
            bar->setImage(ui::Image::imageFromBundleFile("black.png"));
            bar->setUserInteractionEnabled(true);
            bar->setAutoresizingMask(ui::FlexibleTopMargin);
            bar->addSubview(lblShowDetail_);
            btnImport_ = std::make_shared<ui::Button>(ui::Rect(250, 7, 60, 30));
            btnImport_->titleLabel().setFont(ui::Font::boldSystemFontOfSize(14));
            btnImport_->setTitle(text("Import"));
            btnImport_->setTitleColor(ui::Color::whiteColor());
            btnImport_->setBackgroundImage(kit::stretchable(ui::Image::imageNamed("btn_edit_cancel.png"), 5, 0));
            btnImport_->addTarget(this, [this] { addFile(); }, ui::ControlEventTouchUpInside);
            bar->addSubview(btnImport_);
            importBar_ = bar;
        }
        importBar_->removeFromSuperview();
        importBar_->setFrame(ui::Rect(0, b.height() - kPickerBarHeight, b.width(), kPickerBarHeight));
        page.addSubview(importBar_);
        lblShowDetail_->setText(text("Select the photos you want to import"));
        // Import stays off until a photo is gathered; the picking callback turns it on.
        btnImport_->setEnabled(gatheredCount() > 0);
    }
    ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::BlackOpaque);
}

void PhotoAdding::imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                                     const ui::ImagePickerMediaInfo& info) {
    if (picker.sourceType == ui::ImagePickerSourceType::Camera) {
        vaultmedia::showLoadingLayerInView(vLoading_, *picker.view(), {320, 372}, kPickerLoadingTag, text("Encryping your photo"),
                                           IndicatorView::DarkBoxWithSpinner);
        // The short delay returns control to the run loop, so the loading layer can be drawn
        // before the storing holds up the main thread. The closure keeps its own copy of the info,
        // as the picker's reference ends with this call.
        fnd::RunLoop::main().performAfter(this, "saveTakePhotoImage", kCaptureStoreDelay, [this, info] { saveTakePhotoImage(info); });
        return;
    }
    // The limit is tested before anything is added; the image is checked next, so a photo without
    // one is never gathered.
    if (gatheredCount() >= std::size_t(kMaxPhotos)) return indicatorWarning(text("Sorry! 20 pictures each time"));
    if (!info.originalImage) return indicatorWarning(text("Wrong image"));
    if (btnImport_) btnImport_->setEnabled(true);
    indicatorStop();
    std::size_t count;
    {
        std::lock_guard g(gatheredMutex_);
        // Photos are told apart by their address. Picking the same one again replaces its image
        // and leaves the count alone: with 3 gathered it stays 3, while a new address makes it 4.
        auto same = std::find_if(mdictSelectItem_.begin(), mdictSelectItem_.end(),
                                 [&](const auto& item) { return item.first == info.referenceURL; });
        if (same != mdictSelectItem_.end())
            same->second = info.originalImage;
        else
            mdictSelectItem_.emplace_back(info.referenceURL, info.originalImage);
        count = mdictSelectItem_.size();
    }
    if (lblShowDetail_) lblShowDetail_->setText(fnd::format(text("You already have chosen %d / 20 pictures"), {long(count)}));
}

void PhotoAdding::imagePickerControllerDidCancel(ui::ImagePickerController&) {
    {
        std::lock_guard g(gatheredMutex_);
        mdictSelectItem_.clear();
    }
    dismissPicker();
}

void PhotoAdding::indicatorWarning(const std::string& message) {
    if (!indicator_) indicator_ = std::make_shared<IndicatorView>(ui::Rect(80, 148, 160, 45), IndicatorView::DarkBoxWithImage);
    if (ipc_) {
        // The warning moves to the picker now open, since the one it last appeared in may be gone.
        indicator_->removeFromSuperview();
        ipc_->view()->addSubview(indicator_);
    }
    indicator_->setIndicator(message, false);
    // Without this, the timer of an earlier warning would hide the new one too soon: with warnings
    // at 0 and 1.5 seconds, the text would vanish at 2 instead of 3.5.
    fnd::RunLoop::main().cancelPerforms(this, "indicatorStop");
    indicator_->setHidden(false);
    fnd::RunLoop::main().performAfter(this, "indicatorStop", kAddingWarningSeconds, [this] { indicatorStop(); });
}

void PhotoAdding::indicatorStop() {
    if (indicator_) indicator_->setHidden(true);
}

// ---- The batch ----

void PhotoAdding::addFile() {
    // Closing the picker leaves the gathered photos in place; only the cancel callback clears
    // them.
    dismissPicker();
    currentLoadingPic_ = 0;
    numOfBrokenImage_ = 0;
    isPressImportCancelBtn_ = false;
    isEnterBackground_ = false;
    itemActionImport_ = true;
    screen().stopAutoLock();
    host_.importStarted();
    // The total is fixed here and stays the same while the batch empties the list. The folder is
    // copied too, so that the batch keeps to it even if the host moves on.
    numImageToImport_ = int(gatheredCount());
    batchDirId_ = host_.addingDirId();
    showProgress();
    // Total and folder are recorded ahead, so that an interruption has only to add the position.
    vaultData().setInterruptTotalImage(numImageToImport_);
    vaultData().setInterruptDirId(batchDirId_);
    startBatch();
}

// Does nothing while a batch runs, so two never work on the same list.
void PhotoAdding::startBatch() {
    std::lock_guard g(controlMutex_);
    if (loopRunning_) return;
    loopRunning_ = true;
    // The batch holds the screen until it ends; the identifier is stored before the batch can
    // reach its first check, which takes the same lock.
    std::shared_ptr<ui::ViewController> keep = screen().shared_from_this();
    bgTask_ = screen().beginBackgroundTaskWithHandler([this, keep]() mutable { addPic(std::move(keep)); }, false);
}

// The identifier is read under the lock that startBatch holds while storing it, so a batch that
// ends at once still sees the right value.
void PhotoAdding::endTask() {
    std::lock_guard g(controlMutex_);
    screen().endBackgroundTask(bgTask_);
}

// The position is the number of photos already handled, which is also the index of the first one
// not yet tried.
void PhotoAdding::recordInterruption() {
    vaultData().setInterruptOperation(true);
    vaultData().setInterruptExectuingImage(currentLoadingPic_);
}

// Posts work to the main thread and drops it if this object is gone by then, which the weak
// pointer to alive_ shows. The test runs just before the work, not when it is posted.
void PhotoAdding::onMain(std::function<void(PhotoAdding&)> work) {
    std::weak_ptr<bool> alive = alive_;
    fnd::RunLoop::main().post([this, alive, work = std::move(work)] {
        if (!alive.expired()) work(*this);
    });
}

void PhotoAdding::addPic(std::shared_ptr<ui::ViewController> keep) {
    Gathered photos;
    {
        std::lock_guard g(gatheredMutex_);
        // The loop walks a copy, because handled photos are erased from the shared list along the
        // way. After a restart the copy holds only those still waiting.
        photos = mdictSelectItem_;
    }
    bool noRoom = false;
    for (const auto& [url, image] : photos) {
        {
            std::lock_guard g(controlMutex_);
            // The vault counts as locked when defaultAudioName gives nothing. A lock is recorded
            // as an interruption; a cancel is not, since the user may still choose to continue.
            const bool locked = !vaultData().defaultAudioName();
            if (locked || isPressImportCancelBtn_) {
                onMain([](PhotoAdding& a) { a.screen().startAutoLock(); });
                if (locked) recordInterruption();
                // Called directly rather than through endTask, which would take the mutex already
                // held here.
                screen().endBackgroundTask(bgTask_);
                break;
            }
        }
        if (isEnterBackground_ && currentLoadingPic_ != numImageToImport_) {
            recordInterruption();
            endTask();
            break;
        }
        int error = 0;
        auto row = vaultData().addPic(image, image ? thumbImage(*image) : nullptr, batchDirId_, kLibrarySource, &error);
        // Counts every photo tried, stored or not, so the total can be reached even when some are
        // refused.
        ++currentLoadingPic_;
        // Called on the batch's own thread, unlike the reload and the alerts, which are posted to
        // the main thread.
        if (row && error == 0) host_.photoImported(row);
        {
            std::lock_guard g(gatheredMutex_);
            // A handled photo leaves the list whatever its result, so a batch started again does
            // not store it twice.
            std::erase_if(mdictSelectItem_, [&, &u = url](const auto& item) { return item.first == u; });
        }
        if (photoHandled_) photoHandled_(currentLoadingPic_);
        if (error == 0) {
            // After a cancel the indicator is already hidden, and a late update would bring it
            // back.
            if (!isPressImportCancelBtn_) onMain([](PhotoAdding& a) { a.showProgress(); });
        } else if (error == 2) {
            ++numOfBrokenImage_;
        } else if (error == 28) {
            // Lack of space ends the whole batch: the alert is shown, the indicator goes and the
            // host reloads what was stored. noRoom then keeps the outcome below from being shown
            // as well.
            onMain([](PhotoAdding& a) {
                a.showNotEnoughSizeAlert();
                a.doneImportingImages();
                a.host_.reloadImportedPhotos();
            });
            endTask();
            noRoom = true;
            break;
        }
    }
    // The outcome follows once every photo is handled, whatever the last one's result.
    if (!noRoom && currentLoadingPic_ == numImageToImport_) {
        // With 5 photos and a cancel after 2, the next batch copies the remaining 3 and counts
        // from 2 to 5, which ends here. A batch with no photos gets here too, as 0 equals 0. If
        // the cancel question is still open, the outcome is held back for continueImportImage to
        // show.
        onMain([](PhotoAdding& a) {
            a.doneImportingImages();
            a.host_.reloadImportedPhotos();
            if (!a.isPressImportCancelBtn_) a.showOutcome();
        });
        endTask();
    }
    {
        std::lock_guard g(controlMutex_);
        loopRunning_ = false;
    }
    // The batch's hold on the screen is let go on the main thread, like every view.
    fnd::RunLoop::main().post([keep = std::move(keep)] {});
}

// The number shown is that of photos already handled: a batch of 5 starts at 0 / 5 and last shows
// 4 / 5, because nothing is shown once the total is reached.
void PhotoAdding::showProgress() {
    if (currentLoadingPic_ >= numImageToImport_) return;
    screen().showImportExportIndicator(fnd::format(text("Rolling the pictures from system ablum, %d / %d, please waiting...,for your "
                                                        "privace，after rolling, please delete the rolled pictures in system ablum"),
                                                   {long(currentLoadingPic_), long(numImageToImport_)}));
}

void PhotoAdding::doneImportingImages() {
    screen().hideImportExportIndicator();
    screen().startAutoLock();
}

void PhotoAdding::showOutcome() {
    const int broken = numOfBrokenImage_;
    // The general warning comes only when no photo was refused, and if it was shown nothing more
    // follows.
    if (broken == 0 && screen().showAddFileWarningWithDelegate(nullptr, text(kAddFileWarning))) return;
    // While this setting is on, the prompt appears with or without refused photos and names their
    // number if there are some. Once the user turns it off, only a batch with refused photos gets
    // an alert.
    if (vaultData().getFirstTimeImport()) {
        const std::string message =
            broken > 0 ? fnd::format(text("Done rolling photos, but %d of photos can not be rolled.If your photos are very privace, "
                                          "please delete the rolled photos"),
                                     {long(broken)})
                       : text("If your photos are very privace, please delete the rolled photos");
        alert(text("Prompt"), message, true, text("I know it"), text("Do not prompt any more"), kClosingPromptTag);
        return;
    }
    if (broken == 0) return;
    alert(text("Prompt"), fnd::format(text("Done loading photos, but %d of them can not be recognized, can not be rolled"), {long(broken)}),
          false, text("I know it"), std::nullopt, kRefusedTag);
}

// Returns false when no import has been started here, so the caller can tell that the press was
// not handled. Otherwise the flag is raised before the question appears; a photo already being
// stored is finished, and the batch stops at the next one.
bool PhotoAdding::btnUpdateCancelClick() {
    if (!itemActionImport_) return false;
    isPressImportCancelBtn_ = true;
    doneImportingImages();
    host_.importStopped();
    alert(text("Do you want to cancel import photos"), text("Importing photos, are you sure want to quit importing?"), true,
          text("quit improting"), text("Continue import"), kCancelImportTag);
    return true;
}

void PhotoAdding::continueImportImage() {
    bool restart = false;
    {
        std::lock_guard g(controlMutex_);
        isPressImportCancelBtn_ = false;
        // Flag and counter are looked at under the lock together with the clearing of the cancel,
        // and a new batch is wanted only if none is running and photos remain. The start itself
        // waits until the lock is released, as startBatch takes it too.
        restart = !loopRunning_ && currentLoadingPic_ < numImageToImport_;
    }
    if (currentLoadingPic_ >= numImageToImport_) {
        // Every photo was handled while the question was up: what a finished batch shows.
        showOutcome();
        return;
    }
    screen().stopAutoLock();
    showProgress();
    if (restart) startBatch();
}

// One handler serves the alerts that were given a delegate, told apart by tag; the purely
// informative ones have none and do not arrive here.
void PhotoAdding::alertViewClickedButtonAtIndex(ui::AlertView& a, int buttonIndex) {
    switch (a.tag()) {
    case kLocationTipTag:
        // Any answer to the tip counts towards the three and then opens the picker.
        vaultData().setShowAlertWhenLocationServiceOff(vaultData().showAlertWhenLocationServiceOff() + 1);
        importPhotosWithNoLocation();
        break;
    case kClosingPromptTag:
        if (buttonIndex == 1) vaultData().setFirstTimeImport(false);
        break;
    case kCancelImportTag:
        // Index 1 is the added button, which continues the import. The cancel button confirms the
        // stop, and the host then reloads to show the photos stored before it.
        if (buttonIndex == 1) {
            continueImportImage();
        } else {
            doneImportingImages();
            host_.reloadImportedPhotos();
        }
        break;
    default: break;
    }
}
