/*
 * Shows the photos of one vault album and runs the work on them: adding, exporting, mailing,
 * moving and deleting. Rows are read from the vault store into marrItemInfos_, and the selection
 * in mdictSelectItem_ holds indexes into that vector, so the two have to change together. An
 * export is a chain driven by one counter: exportItemsToUserAblum starts a save, and
 * imageDidFinishSaving starts the next one or ends the run. Answers to sheets and alerts are told
 * apart by tag. Adding is left to PhotoAdding, which reports back through the host callbacks.
 */
#include "ZadiviDav/Controllers/ImageShowViewController.h"

#include <algorithm>

#include "AppShell/FeatureCount.h"
#include "Device/AssetsLibrary.h"
#include "Foundation/FileManager.h"
#include "Foundation/Format.h"
#include "Foundation/RunLoop.h"
#include "TrelvaneWorks/IndicatorView.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/MailComposeViewController.h"
#include "UI/NavigationController.h"
#include "UI/SavedPhotosAlbum.h"
#include "UI/TableView.h"
#include "ZadiviDav/Controllers/AlbumChooseViewController.h"
#include "ZadiviDav/Controllers/PictureFullscreenViewController.h"
#include "ZadiviDav/Controllers/VaultMedia.h"
#include "ZadiviDav/Controllers/VaultScreens.h"
#include "ZadiviDav/Data/Image+SafeBox.h"
#include "ZadiviDav/Data/String+SafeBox.h"
#include "ZadiviDav/Views/Media/MediaListView.h"

namespace {
using namespace vaultscreens;
// Deleting runs on the main run loop and holds it until done, so the half second lets the
// "Deleting" box appear first.
constexpr double kPhotoDeleteDelay = 0.5;
constexpr int kExportedPictureEvent = 10020, kDeletedPictureEvent = 10022;
constexpr int kFullSizePicture = 0;
}  // namespace

ImageShowViewController::ImageShowViewController() : adding_(std::make_unique<PhotoAdding>(*this)) {}

// The delayed deleteItems captures a bare this, so a perform still waiting has to be cancelled
// before the screen goes.
ImageShowViewController::~ImageShowViewController() { fnd::RunLoop::main().cancelPerforms(this); }

// ---- Set-up and life ----

void ImageShowViewController::viewDidLoad() {
    MediaListViewController::viewDidLoad();
    numOfBrokenImage_ = 0;
    setDataChanged(false);
    isEnterBackground_ = false;
    mediaListType_ = kPhotos;
    bEditMode_ = false;
    currentLoadingPic_ = 0;
    const std::string title = dirInfos_ ? dirInfos_->valueForKey("dirName").asString("") : std::string();
    setupTitle(title, ui::Font::boldSystemFontOfSize(21), ui::Color::whiteColor());
    MediaListView& v = mediaListView();
    // The move button exists only if there was more than one picture album when the view loaded.
    // Elsewhere btnMove_ may therefore be null and is tested before use.
    if (vaultData().getTotalDirectoriesWithFileType(SafeBoxFileType::kPicture) > 1) {
        btnMove_ = std::make_shared<ui::Button>(ui::Rect(110, 8, 95, 34));
        btnMove_->setExclusiveTouch(true);
        btnMove_->addTarget(this, [this] { btnMoveClick(); }, ui::ControlEventTouchUpInside);
        v.imgvBtm().addSubview(btnMove_);
    }
    v.btnLeft().setTitle("");
    v.btnMiddle().setTitle("");
    v.btnLeft().addTarget(this, [this] { AddOrExportItem(); }, ui::ControlEventTouchUpInside);
    v.btnMiddle().addTarget(this, [this] { importOrDeleteItem(); }, ui::ControlEventTouchUpInside);
    // Comes after the move button is made, because the layout for normal mode is also what hides
    // that button.
    layoutBarForEditing(false);
    v.setUpEditBtnWithTarget(this, [this] { changeEditCancelStatus(); }, ui::ControlEventTouchUpInside);
    ui::ImageView& guide = v.imgvBg();
    guide.setImage(getGuideImageWithIcon(ui::Image::imageNamed("sb_pic_guide_icon.png"), ui::Image::imageNamed("sb_pic_guide_indicator.png"),
                                         ui::Image::imageNamed("sb_pic_guide_arrow.png"), 66, 5, 0, 49, guide.bounds().size));
    showGuideWhenEmpty();
}

// An empty or failed read leaves marrItemInfos_ as it was; the reloads further down replace the
// rows with an empty list instead.
void ImageShowViewController::getItemInfos() {
    auto pictures = vaultData().getAllPicsWithDirId(dirId(), vaultData().isSortedByAscending());
    if (pictures && !pictures->empty()) marrItemInfos_ = *pictures;
}

void ImageShowViewController::viewWillAppear(bool animated) {
    MediaListViewController::viewWillAppear(animated);
    bIsAscending_ = vaultData().isSortedByAscending();
    // The interruption record is one per vault, not per album, so it is reported and cleared only
    // by the album whose id it carries. Another album leaves it in place.
    if (vaultData().getInterruptOperation() && vaultData().getInterruptDirId() == std::optional<std::int64_t>(dirId())) {
        showNotice(fnd::format(text("something interrupt the application last time, total image is %d, operation success operation "
                                    "photos is %d"),
                               {long(vaultData().getInterruptTotalImage()), long(vaultData().getInterruptExecutImage())}));
        vaultData().setInterruptOperation(false);
    }
    // Edit mode is left before the rows are read again: the selected indexes belong to the old
    // rows and could point at other photos in the new ones.
    if (isDataChanged()) {
        if (bEditMode_) changeEditCancelStatus();
        mdictCaches_.clear();
        marrItemInfos_ = vaultData().getAllPicsWithDirId(dirId(), bIsAscending_).value_or(SafeBoxDataProvider::Objects{});
        mediaListView().tableViewImage().reloadData();
        setDataChanged(false);
    }
    showGuideWhenEmpty();
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, false);
    createLogoWindow();
}

void ImageShowViewController::viewWillDisappear(bool animated) {
    MediaListViewController::viewWillDisappear(animated);
    dismissAlerts();
    dismissActionSheets();
}

void ImageShowViewController::didReceiveMemoryWarning() {
    MediaListViewController::didReceiveMemoryWarning();
    mdictCaches_.clear();
}

void ImageShowViewController::applicationDidEnterBackground() {
    MediaListViewController::applicationDidEnterBackground();
    isEnterBackground_ = true;
    // An export cut short here is told when this album opens next, whatever becomes of the screen.
    if (isImportExportImage_ && currentLoadingPic_ < numImageToImport_) {
        vaultData().setInterruptOperation(true);
        vaultData().setInterruptTotalImage(numImageToImport_);
        vaultData().setInterruptDirId(dirId());
        // The save already under way may still call back. This flag keeps imageDidFinishSaving
        // from writing the interruption record a second time.
        exportInterrupted_ = true;
    }
    hideImportExportIndicator();
    adding_->enterBackground();
    mediaListView().imgvBg().setHidden(true);
    mediaListView().tableViewImage().setHidden(false);
    if (auto* edit = mediaListView().btnEdit()) edit->setHidden(false);
    // The rows are read again at the next viewWillAppear, which also takes the screen out of edit
    // mode.
    setDataChanged(true);
    startAutoLock();
    createLogoWindow();
}



// ---- Edit mode and the bar ----

void ImageShowViewController::layoutBarForEditing(bool editing) {
    MediaListView& v = mediaListView();
    ui::Button& left = v.btnLeft();
    ui::Button& middle = v.btnMiddle();
    if (!editing) {
        left.setFrame(ui::Rect(88, 8, 144, 34));
        setBarButtonFace(left, "btn_green.png", "btn_icon_add.png", "Add photos", false);
        for (ui::Button* b : {&left, &middle, btnMove_.get()}) {
            if (!b) continue;
            b->setEnabled(true);
            b->setAlpha(1.0);
        }
        middle.setHidden(true);
        if (btnMove_) btnMove_->setHidden(true);
        return;
    }
    const bool move = btnMove_ != nullptr;
    if (move) {
        btnMove_->setHidden(false);
        setBarButtonFace(*btnMove_, "btn_black.png", "btn_icon_zhuanyi.png", "Change Album", true);
    }
    left.setFrame(ui::Rect(11, 8, move ? 95 : 144, 34));
    setBarButtonFace(left, "btn_black.png", "btn_icon_daochu.png", "Export normal", true);
    middle.setHidden(false);
    middle.setFrame(move ? ui::Rect(210, 8, 95, 34) : ui::Rect(165, 8, 144, 34));
    setBarButtonFace(middle, "btn_red.png", "btn_icon_del.png", "Delete", true);
    // Edit mode starts with nothing selected, so the actions stay dimmed and disabled until
    // albumContentsCellSelectedPhotoAtIndex sees a selection.
    for (ui::Button* b : {&left, &middle, btnMove_.get()}) {
        if (!b) continue;
        b->setEnabled(false);
        b->setAlpha(0.3);
    }
}

// Switches the mode and the table, dropping the selection on a real change. An album without
// photos can't stay in edit mode: the flag is set back to false here, whatever was asked for.
void ImageShowViewController::changeEditingStatus(bool editing) {
    ui::TableView& table = mediaListView().tableViewImage();
    if (editing != bEditMode_) {
        bEditMode_ = editing;
        table.setEditing(editing);
        mdictSelectItem_.clear();
    }
    if (marrItemInfos_.empty()) {
        bEditMode_ = false;
        table.setEditing(false);
        showGuideWhenEmpty();
    }
}

void ImageShowViewController::changeEditCancelStatus() {
    changeEditingStatus(!bEditMode_);
    ui::Button* edit = mediaListView().btnEdit();
    // The flag is read again rather than assumed, since changeEditingStatus refuses edit mode for
    // an empty album. The bar then gets its normal layout and the title stays "Edit".
    if (bEditMode_) {
        layoutBarForEditing(true);
        if (edit) edit->setTitle(text("Done"));
        refreshSelectedIndicator();
    } else {
        layoutBarForEditing(false);
        if (edit) edit->setTitle(text("Edit"));
        mdictSelectItem_.clear();
    }
    mediaListView().tableViewImage().reloadData();
    showSelectedIndicator();
}

void ImageShowViewController::leaveEditMode() {
    if (bEditMode_) changeEditCancelStatus();
}

void ImageShowViewController::AddOrExportItem() {
    if (bEditMode_)
        showExportActionSheet();
    else
        adding_->showAddPicsActionSheet();
}

void ImageShowViewController::importOrDeleteItem() {
    if (bEditMode_) showDeleteActionSheet();
}

void ImageShowViewController::albumContentsCellSelectedPhotoAtIndex(AlbumContentsCell& cell, unsigned column) {
    // The base class handles the tap first; the selection is looked at only afterwards, so the
    // buttons follow its state after this tap.
    MediaListViewController::albumContentsCellSelectedPhotoAtIndex(cell, column);
    if (!bEditMode_) return;
    const bool any = !mdictSelectItem_.empty();
    for (ui::Button* b : {&mediaListView().btnLeft(), &mediaListView().btnMiddle(), btnMove_.get()}) {
        if (!b) continue;
        b->setEnabled(any);
        b->setAlpha(any ? 1.0 : 0.3);
    }
    refreshSelectedIndicator();
}

void ImageShowViewController::refreshSelectedIndicator() {
    selectedIndicatorLabel().setText(mdictSelectItem_.empty() ? fnd::format(text("Total Photos %d"), {long(marrItemInfos_.size())})
                                                              : fnd::format(text("Selected %d Photos"), {long(mdictSelectItem_.size())}));
}

void ImageShowViewController::selectItem(int index) {
    auto viewer = std::make_shared<PictureFullscreenViewController>();
    viewer->setDirId(dirId());
    viewer->setIntPageIndex(index);
    if (auto* nav = navigationController()) nav->pushViewController(viewer, true);
}

// Hands the album chooser the photo objects themselves, not their indexes, so its work doesn't
// depend on the order of this grid. Indexes outside the rows are skipped.
void ImageShowViewController::btnMoveClick() {
    std::vector<store::ObjectPtr> photos;
    for (int index : mdictSelectItem_)
        if (index >= 0 && std::size_t(index) < marrItemInfos_.size()) photos.push_back(marrItemInfos_[std::size_t(index)]);
    auto chooser = std::make_shared<AlbumChooseViewController>();
    chooser->setDirId(dirId());
    chooser->setArrayPicInfos(std::move(photos));
    if (auto* nav = navigationController()) nav->pushViewController(chooser, true);
}

// ---- Export ----

store::ObjectPtr ImageShowViewController::selectedPhoto(int position) const {
    if (position < 0 || position >= int(mdictSelectItem_.size())) return nullptr;
    const int index = *std::next(mdictSelectItem_.begin(), position);
    return index >= 0 && std::size_t(index) < marrItemInfos_.size() ? marrItemInfos_[std::size_t(index)] : nullptr;
}

void ImageShowViewController::showExportActionSheet() {
    const std::size_t n = mdictSelectItem_.size();
    if (n == 0) return showNotice(text("Please choose the photos you want to export"));
    std::vector<std::string> buttons{text("Export to Cameraroll")};
    if (n == 1) buttons.push_back(text("Share by Email"));
    auto sheet = std::make_shared<ui::ActionSheet>("", this, text("Cancel"), "", buttons);
    // The two tags are needed because the same button index means different things: with one
    // photo, button 1 is mail, while with several it is Cancel.
    sheet->setTag(n == 1 ? kExportOneTag : kExportManyTag);
    showActionSheet(sheet);
}

// Resets the state of a run before the first save. numImageToImport_ fixes the total that the
// progress text and the interruption record use, and the auto lock is stopped until finishExport,
// since a locked vault has no key to read the photos with.
void ImageShowViewController::startExport() {
    currentLoadingPic_ = 0;
    isPressExportCancelBtn_ = false;
    isImportExportImage_ = true;
    exportInterrupted_ = false;
    numImageToImport_ = int(mdictSelectItem_.size());
    isEnterBackground_ = false;
    stopAutoLock();
    exportItemsToUserAblum(0);
}

// Ends a run for whatever reason: the exporting flag and the indicator go through
// btnCancelExportClick, then the auto lock starts again. The selection stays, as the closing alert
// may still delete those photos.
void ImageShowViewController::finishExport() {
    btnCancelExportClick();
    startAutoLock();
}

// Exports the photo at one position of the selection and returns; the rest of the run depends on
// the save calling back. Disk space, key and photo are checked anew for each photo, and a run that
// can't go on still passes through finishExport, so the auto lock isn't left stopped.
void ImageShowViewController::exportItemsToUserAblum(int position) {
    if (!isEnoughDiskSpaceWithOrigianlFile(std::nullopt)) {
        hideUpdateLoadingIndicator();
        finishExport();
        return;
    }
    const auto photo = selectedPhoto(position);
    // The key as it is now: a vault that locked meanwhile ends the export without a word.
    const auto key = vaultData().defaultAudioName();
    if (!key || !photo) {
        finishExport();
        return;
    }
    auto image = initImageWithName(photo->valueForKey("fileName").asString(""), *key, kFullSizePicture, nullptr);
    showImportExportIndicator(fnd::format(text("Exporting the photos （%d/%d）, please waiting"),
                                          {long(currentLoadingPic_), long(numImageToImport_)}));
    // Raised before the save starts, so the counter is now also the position of the next photo:
    // exporting position 0 leaves 1. imageDidFinishSaving relies on this when it goes on, and so
    // does "Continue export".
    ++currentLoadingPic_;
    vaultData().setInterruptExectuingImage(currentLoadingPic_);
    // A weak hold, so a save that finishes after the screen is gone is ignored and doesn't keep
    // the screen alive.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto done = [weak](const std::optional<dev::AssetsError>& error) {
        if (auto self = std::static_pointer_cast<ImageShowViewController>(weak.lock())) self->imageDidFinishSaving(error);
    };
    // A full-size picture that does not read is an export that failed.
    vaultmedia::savePictureToSavedPhotos(std::move(image), done);
}

// Decides what follows a finished save. With three photos selected it is called with the counter
// at 1 and 2, each time exporting that position next, and then at 3, which equals the selection
// size and ends the run. An error ends the run at once; the photos saved before it stay in the
// library.
void ImageShowViewController::imageDidFinishSaving(const std::optional<dev::AssetsError>& error) {
    if (error) {
        finishExport();
        if (!isEnterBackground_) {
            createAlertView(text("Export error"), text("Sorry! the photos export fail"), nullptr, text("I know it"), std::nullopt,
                            kExportErrorTag);
            leaveEditMode();
        }
        return;
    }
    FeatureCount::sharedFetureCount().count(kExportedPictureEvent);
    if (currentLoadingPic_ == int(mdictSelectItem_.size())) {
        finishExport();
        // Withheld while the cancel question is up. If the user then chooses to continue,
        // alertViewClickedButtonAtIndex finds nothing left to export and shows the closing alert
        // itself.
        if (!isPressExportCancelBtn_ && !isEnterBackground_) showImageExportDoneAlert();
    }
    if (currentLoadingPic_ < numImageToImport_ && !isPressExportCancelBtn_ && !isEnterBackground_) {
        exportItemsToUserAblum(currentLoadingPic_);
    } else if (isEnterBackground_ && !exportInterrupted_) {
        vaultData().setInterruptOperation(true);
        vaultData().setInterruptTotalImage(numImageToImport_);
        vaultData().setInterruptDirId(dirId());
    }
}

void ImageShowViewController::btnCancelExportClick() {
    isImportExportImage_ = false;
    hideImportExportIndicator();
}

void ImageShowViewController::showImageExportDoneAlert() {
    createAlertView(text("Done export photos"),
                    text("Done export photos, do you need to delete the potos you exported. if deleted, you also can import from "
                         "your ablum"),
                    this, text("Cancel"), text("Delete"), kExportDoneTag);
}

// Pauses the export while the question is shown. The save under way isn't stopped, but the flag
// set first makes its callback start no further photo. The counter is kept, so the run can go on
// from there.
void ImageShowViewController::showCancelExportConfirmAlert() {
    isPressExportCancelBtn_ = true;
    btnCancelExportClick();
    createAlertView(text("Do you want to cancel export photos"), text("Exporting photos, are you sure want to quit exporting"), this,
                    text("Quit exporting"), text("Continue export"), kCancelExportTag);
}

// One cancel button serves both export and import, and isImportExportImage_ tells which is
// running. The auto lock restarts while the question waits and is stopped again if the export goes
// on.
void ImageShowViewController::btnUpdateCancelClick() {
    if (isImportExportImage_) {
        startAutoLock();
        showCancelExportConfirmAlert();
        return;
    }
    adding_->btnUpdateCancelClick();
}

// ---- Mail ----

void ImageShowViewController::displayComposerSheet() {
    if (mdictSelectItem_.empty()) return;
    const auto photo = selectedPhoto(int(mdictSelectItem_.size()) - 1);
    const auto key = vaultData().defaultAudioName();
    if (!photo || !key) return;
    picker_ = std::make_shared<ui::MailComposeViewController>();
    picker_->setMailComposeDelegate(this);
    if (auto image = imageWithName(photo->valueForKey("fileName").asString(""), *key, kFullSizePicture, nullptr))
        picker_->addAttachmentData(image->jpegData(1.0), "image/jpeg", "pic");
    picker_->setSubject(text("My photo"));
    presentViewController(picker_, true);
}

// ---- Delete ----

std::vector<std::string> ImageShowViewController::getDeleteFilePath(const store::ObjectPtr& picture) {
    const std::string name = picture ? picture->valueForKey("fileName").asString("") : std::string();
    // The picture itself first: a delete cut short leaves a record without it, which the next
    // login drops with what is left.
    return {fnd::path::join(imageFolderPath(), name), fnd::path::join(imageFullScreenFolderPath(), name),
            fnd::path::join(imageThumbFolderPath(), name)};
}

void ImageShowViewController::showDeleteActionSheet() {
    if (mdictSelectItem_.empty()) return showNotice(text("Please choose the photos you want to delete"));
    auto sheet = std::make_shared<ui::ActionSheet>(
        fnd::format(text("You have chosen %d pictures, are you sure delete them"), {long(mdictSelectItem_.size())}), this, text("取消"),
        text("删除照片"));
    sheet->setTag(kDeleteTag);
    showActionSheet(sheet);
}

// Removes the files, cached thumbnail and store record of each selected photo. The rows themselves
// are erased only after the loop: taking one out earlier would shift the rows behind it, and with
// 2 and 5 selected, index 5 would then name the photo that was in slot 6.
void ImageShowViewController::deleteItems() {
    std::vector<store::ObjectPtr> gone;
    for (int index : mdictSelectItem_) {
        if (index < 0 || std::size_t(index) >= marrItemInfos_.size()) continue;
        const auto& picture = marrItemInfos_[std::size_t(index)];
        for (const auto& path : getDeleteFilePath(picture)) fnd::FileManager::removeItem(path);
        mdictCaches_.erase(thumbnailName(picture));
        vaultData().removePic(picture);
        FeatureCount::sharedFetureCount().count(kDeletedPictureEvent);
        gone.push_back(picture);
    }
    std::erase_if(marrItemInfos_, [&](const store::ObjectPtr& p) { return std::find(gone.begin(), gone.end(), p) != gone.end(); });
    // Comes after the rows are erased, so an album that has just become empty is seen as empty
    // while edit mode ends.
    leaveEditMode();
    mdictSelectItem_.clear();
    mediaListView().tableViewImage().reloadData();
    showGuideWhenEmpty();
    hideLoadingView();
}

// ---- Answers ----

void ImageShowViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) {
    switch (sheet.tag()) {
    case kExportOneTag:
        if (buttonIndex == 0) {
            if (vaultmedia::photoLibraryMayBeWritten())
                startExport();
            else
                createAlertView("", text("Dear, You don't authorize the app access your photo data, it can not complete your request"),
                                nullptr, text("OK"), std::nullopt, 0);
        } else if (buttonIndex == 1) {
            explorToEmail();
            // Leaving edit mode clears the selection that the mail takes its photo from, so it
            // comes after the mail request.
            leaveEditMode();
        }
        break;
    case kExportManyTag:
        if (buttonIndex == 0) startExport();
        break;
    case kDeleteTag:
        if (buttonIndex == 0) {
            createLoadingViewWithIndicator(text("Deleting"), IndicatorView::DarkBoxWithSpinner);
            // Cancelled by name or owner through the run loop; the loading box put up here is
            // taken down at the end of deleteItems.
            fnd::RunLoop::main().performAfter(this, "deleteItems", kPhotoDeleteDelay, [this] { deleteItems(); });
            showLoadingView();
        } else if (buttonIndex == 1) {
            leaveEditMode();
        }
        break;
    default: break;
    }
}

void ImageShowViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    switch (alert.tag()) {
    case kExportDoneTag:
        // A cancel question may still be open under the closing alert. Its delegate is cleared
        // before it is dismissed so that the dismissal doesn't come back here as an answer.
        for (auto& other : marrAlertView_)
            if (other->tag() == kCancelExportTag && other->isVisible()) {
                other->setDelegate(nullptr);
                other->dismissWithClickedButtonIndex(0, false);
            }
        // Edit mode hasn't been left since the export, so the selection still names the exported
        // photos and deleteItems can work from it.
        if (buttonIndex == 1) {
            createLoadingViewWithIndicator(text("Deleting"), IndicatorView::DarkBoxWithSpinner);
            fnd::RunLoop::main().performAfter(this, "deleteItems", kPhotoDeleteDelay, [this] { deleteItems(); });
            showLoadingView();
        } else {
            leaveEditMode();
        }
        break;
    case kCancelExportTag:
        if (buttonIndex != 1) break;
        isImportExportImage_ = true;
        numImageToImport_ = int(mdictSelectItem_.size());
        isEnterBackground_ = false;
        // Goes on from the counter, the position after the last photo handed over. If the last
        // save had already been started when the user paused, there is nothing to resume and only
        // the closing alert is shown.
        if (currentLoadingPic_ < numImageToImport_) {
            isPressExportCancelBtn_ = false;
            stopAutoLock();
            exportItemsToUserAblum(currentLoadingPic_);
        } else {
            isImportExportImage_ = false;
            showImageExportDoneAlert();
        }
        break;
    case kMailAccountTag:
        if (buttonIndex == 1) ui::Application::sharedApplication().openURL(vaultmedia::mailtoURL(text("My photo")));
        break;
    default: break;
    }
}

// ---- Adding ----

void ImageShowViewController::photoCaptured(bool stored) {
    if (stored) setDataChanged(true);
}

// Collects imported rows apart from the grid's own until a reload takes them over. In descending
// order each goes to the front, so importing A and then B gives B, A, which matches the order of
// the grid.
void ImageShowViewController::photoImported(const store::ObjectPtr& row) {
    std::lock_guard g(importItemsMutex_);
    if (bIsAscending_)
        marrayImportItems_.push_back(row);
    else
        marrayImportItems_.insert(marrayImportItems_.begin(), row);
}

// Reads the album anew from the store. The collected rows are dropped first, since that read
// replaces the whole list and they would otherwise be added again later.
void ImageShowViewController::reloadImporedPic() {
    {
        std::lock_guard g(importItemsMutex_);
        marrayImportItems_.clear();
    }
    marrItemInfos_ = vaultData().getAllPicsWithDirId(dirId(), vaultData().isSortedByAscending()).value_or(SafeBoxDataProvider::Objects{});
    mediaListView().tableViewImage().reloadData();
    showGuideWhenEmpty();
}

// Merges the collected rows into the grid without reading the store. Rows already shown, compared
// as objects, are left out, so a reload in between doesn't double them. The new ones go to the end
// when ascending and to the front when descending, keeping the order photoImported gave them.
void ImageShowViewController::reloadImageWihtImportItems() {
    {
        std::lock_guard g(importItemsMutex_);
        std::vector<store::ObjectPtr> fresh;
        for (const auto& row : marrayImportItems_)
            if (std::find(marrItemInfos_.begin(), marrItemInfos_.end(), row) == marrItemInfos_.end()) fresh.push_back(row);
        marrItemInfos_.insert(bIsAscending_ ? marrItemInfos_.end() : marrItemInfos_.begin(), fresh.begin(), fresh.end());
        marrayImportItems_.clear();
    }
    mediaListView().tableViewImage().reloadData();
    showGuideWhenEmpty();
}
