/*
 * Shows the vault's picture albums as a grid and lets the user open, create, rename and delete
 * them. getAlbumArrayInfo cuts the album list into rows in marrayAlbumLayers_, ending with a null
 * entry for the add tile. Taps and selection address an album by row times columns plus column,
 * and edit mode collects these indices in mdictAlbumDirInfos_, so they have meaning only for the
 * list they were picked from. Covers are read and albums deleted on separate background queues,
 * which hand their results to the main run loop, where the views and the cover cache are updated.
 */
#include "ZadiviDav/Controllers/PictureSafeViewController.h"

#include "AppShell/LocalNotificationSchedule.h"
#include "AppShell/SysUtils.h"
#include "Foundation/Format.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/OperationQueue.h"
#include "Foundation/RunLoop.h"
#include "TrelvaneWorks/IndicatorView.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/TextField.h"
#include "ZadiviDav/Controllers/ImageShowViewController.h"
#include "ZadiviDav/Controllers/VaultScreens.h"
#include "ZadiviDav/Data/Image+SafeBox.h"
#include "ZadiviDav/Views/Base/SelectionStrip.h"
#include "ZadiviDav/Views/Media/PicSafeView.h"

namespace {
using namespace vaultscreens;
constexpr const char* kAlbumCellIdentifier = "normalCell";
constexpr int kAlbumColumns = AlbumLayerCell::kColumns;
constexpr double kAlbumWarningSeconds = 1.0;
constexpr double kAlbumNoticeSeconds = 1.0;
constexpr double kDeleteDoneSeconds = 0.3;
// Passed to imageWithName when the covers are read.
constexpr int kPictureThumbnailType = 2;
}  // namespace

PictureSafeViewController::PictureSafeViewController() : adding_(std::make_unique<PhotoAdding>(*this)) {}

// Delayed calls hold a bare this, so they are cancelled before anything else. Cover loading holds
// a weak pointer and finds the screen gone by itself; cancelling its queue spares the work still
// waiting. A running deletion holds a strong pointer, so this destructor cannot run in the middle
// of one.
PictureSafeViewController::~PictureSafeViewController() {
    fnd::RunLoop::main().cancelPerforms(this);
    // The exit notification is registered under the address of exitObserver_ instead of this, so
    // it can be removed without touching other observers of the controller.
    fnd::NotificationCenter::defaultCenter().removeObserversFor(&exitObserver_);
    if (queueLoadImage_) queueLoadImage_->cancelAllOperations();
    closeNameInput();
    if (alertView_) alertView_->setDelegate(nullptr);
    if (deleteAlbumsActionSheet_) deleteAlbumsActionSheet_->setDelegate(nullptr);
    if (picSafeView_) {
        picSafeView_->albumTableView().setDataSource(nullptr);
        picSafeView_->albumTableView().setDelegate(nullptr);
    }
}

// ---- Set-up and life ----

void PictureSafeViewController::viewDidLoad() {
    BasicViewController::viewDidLoad();
    LocalNotificationSchedule::scheduleSafeboxNotification(true);
    // Sized from the present view, which setView replaces further down.
    picSafeView_ = std::make_shared<PicSafeView>(view()->bounds());
    PicSafeView& v = *picSafeView_;
    v.setUpReturnButtonWithTarget(this, [this] { btnRetClick(); }, ui::ControlEventTouchUpInside);
    v.setBgImage(ui::Image::imageFromBundleFile("empty_photo_protection_bg.png"));
    v.imgvBgGuide().setImage(ui::Image::imageFromBundleFile("bg_guide_creat_albums.png"));
    setView(picSafeView_);
    v.setUpTitle(text("Photo SafeBox"), ui::Font::boldSystemFontOfSize(21), ui::Color::whiteColor());
    v.setBackgroundColor(ui::Color(242 / 255.0, 250 / 255.0, 1.0));
    setBarButtonFace(v.btnAddPics(), "btn_green.png", "btn_icon_add.png", "Add photos", false);
    setBarButtonFace(v.btnRenameAlbum(), "btn_black.png", "btn_icon_rename.png", "Rename", true);
    setBarButtonFace(v.btnDeleteAlbum(), "btn_red.png", "btn_icon_del.png", "Delete Album", true);
    v.btnAddPics().addTarget(this, [this] { adding_->showAddPicsActionSheet(); }, ui::ControlEventTouchUpInside);
    v.btnRenameAlbum().addTarget(this, [this] { renameAlbum(); }, ui::ControlEventTouchUpInside);
    v.btnDeleteAlbum().addTarget(this, [this] { deleteAlbumFolder(); }, ui::ControlEventTouchUpInside);
    v.btnEditOrCancel().addTarget(this, [this] { editOrCancelOnAlbum(); }, ui::ControlEventTouchUpInside);
    ui::TableView& table = v.albumTableView();
    table.setDelegate(this);
    table.setDataSource(this);
    table.rowHeight = AlbumLayerCell::kRowHeight;
    // Row selection is off because a row holds several albums; taps come from the cell through
    // albumLayerCellDidSelectAlbumAtIndex, with the column.
    table.allowsSelection = false;
    marrayAlbumLayers_.clear();
    mdictCaches_.clear();
    addApplicationObserver();
    // Leaving the vault by this notification runs the same clean-up as going to the background.
    fnd::NotificationCenter::defaultCenter().addObserverFor(&exitObserver_, "NoitficationExitPhotoSafe", nullptr,
                                                            [this](const fnd::Notification&) { applicationDidEnterBackground(); });
}

void PictureSafeViewController::viewWillAppear(bool animated) {
    BasicViewController::viewWillAppear(animated);
    // Reloads the list on each return to the screen, so albums or photos changed elsewhere show
    // up. Once the background flag is set the refresh is skipped.
    if (!*isEnterBackground_) updateAlbumShow();
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, false);
    createLogoWindow();
}

void PictureSafeViewController::viewWillDisappear(bool animated) {
    BasicViewController::viewWillDisappear(animated);
    if (albumInput_) albumInput_->passWordInputExitWithoutAnimation();
    if (alertView_ && alertView_->isVisible()) alertView_->dismissWithClickedButtonIndex(0, false);
    if (deleteAlbumsActionSheet_ && deleteAlbumsActionSheet_->isVisible()) {
        // Without its delegate the sheet cannot report this dismissal as a user's choice.
        // deleteAlbumFolder sets the delegate again before the next showing.
        deleteAlbumsActionSheet_->setDelegate(nullptr);
        deleteAlbumsActionSheet_->dismissWithClickedButtonIndex(deleteAlbumsActionSheet_->cancelButtonIndex(), false);
    }
}

void PictureSafeViewController::viewDidDisappear(bool animated) {
    BasicViewController::viewDidDisappear(animated);
    // The delegate goes first, so the input cannot call back while it is being released.
    if (albumInput_) albumInput_->setDelegate(nullptr);
    albumInput_.reset();
    // Leaving the screen ends edit mode and drops the selection, so no index survives to be
    // applied to a reloaded list.
    setEditing(false, false);
}

// Takes down whatever lies over the grid, then raises the background flag. Delegates are cleared
// before the dismissals so that none of them counts as an answer. A deletion already running goes
// on, but it reads the flag and stops updating the screen.
void PictureSafeViewController::applicationDidEnterBackground() {
    BasicViewController::applicationDidEnterBackground();
    fnd::NotificationCenter::defaultCenter().removeObserversFor(&exitObserver_);
    if (auto* uninstall = alertUninstall(); uninstall && uninstall->isVisible()) {
        uninstall->setDelegate(nullptr);
        uninstall->dismissWithClickedButtonIndex(0, false);
    }
    closeNameInput();
    if (alertView_) {
        alertView_->setDelegate(nullptr);
        if (alertView_->isVisible()) alertView_->dismissWithClickedButtonIndex(0, false);
    }
    if (deleteAlbumsActionSheet_ && deleteAlbumsActionSheet_->isVisible()) {
        deleteAlbumsActionSheet_->setDelegate(nullptr);
        deleteAlbumsActionSheet_->dismissWithClickedButtonIndex(deleteAlbumsActionSheet_->cancelButtonIndex(), false);
    }
    adding_->enterBackground();
    setEditing(false, false);
    *isEnterBackground_ = true;
    createLogoWindow();
}

// Does nothing when no input is open, so the destructor, the background step and openNameInput can
// call it freely. The order matters: delegate off, keyboard away, then release.
void PictureSafeViewController::closeNameInput() {
    if (!albumInput_) return;
    albumInput_->setDelegate(nullptr);
    albumInput_->passWordInputExitWithoutAnimation();
    albumInput_.reset();
}

// ---- The grid ----

void PictureSafeViewController::getAlbumArrayInfo() {
    const auto albums = vaultData()
                            .getAllDirectoriesWithFileType(SafeBoxFileType::kPicture, vaultData().isSortedByAscending())
                            .value_or(SafeBoxDataProvider::Objects{});
    std::vector<store::ObjectPtr> items(albums.begin(), albums.end());
    items.push_back(nullptr);  // the add tile
    marrayAlbumLayers_.clear();
    for (std::size_t i = 0; i < items.size(); i += kAlbumColumns)
        marrayAlbumLayers_.emplace_back(items.begin() + long(i), items.begin() + long(std::min(items.size(), i + kAlbumColumns)));
}

// Counts the add tile too: rows of 3, 3 and 2 give 2 * 3 + 2 = 8. One less is therefore both the
// number of albums and the index of the add tile.
int PictureSafeViewController::itemCount() const {
    if (marrayAlbumLayers_.empty()) return 0;
    return int(marrayAlbumLayers_.size() - 1) * kAlbumColumns + int(marrayAlbumLayers_.back().size());
}

// Null stands for an index outside the grid as well as for the add tile, so callers need a single
// check before they use the album.
store::ObjectPtr PictureSafeViewController::albumAt(int index) const {
    const int row = index / kAlbumColumns, column = index % kAlbumColumns;
    if (index < 0 || row >= int(marrayAlbumLayers_.size()) || column >= int(marrayAlbumLayers_[std::size_t(row)].size())) return nullptr;
    return marrayAlbumLayers_[std::size_t(row)][std::size_t(column)];
}

// The rows are rebuilt before reloadData, because the table's callbacks read them. The label in
// edit mode also depends on the new count.
void PictureSafeViewController::updateAlbumShow() {
    getAlbumArrayInfo();
    picSafeView_->btnEditOrCancel().setHidden(false);
    picSafeView_->albumTableView().setHidden(false);
    picSafeView_->imgvBgGuide().setHidden(true);
    picSafeView_->imgvBg().setHidden(true);
    if (isEditing()) showSelectedAlbums();
    picSafeView_->albumTableView().reloadData();
}

void PictureSafeViewController::creatAlbumTableView() {
    picSafeView_->btnEditOrCancel().setHidden(false);
    picSafeView_->albumTableView().setHidden(false);
    picSafeView_->imgvBgGuide().setHidden(true);
}

int PictureSafeViewController::numberOfRowsInSection(ui::TableView&, int) {
    // Empty shelves fill the screen below the albums.
    const int least = SysUtils::screenSize() == 1 ? 4 : 3;
    return std::max(int(marrayAlbumLayers_.size()), least);
}

std::shared_ptr<ui::TableViewCell> PictureSafeViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    // Cells are recycled, so the row number, the selection and the items are set afresh each time;
    // otherwise marks from the row shown before would remain.
    auto cell = std::dynamic_pointer_cast<AlbumLayerCell>(table.dequeueReusableCellWithIdentifier(kAlbumCellIdentifier));
    if (!cell) {
        cell = std::make_shared<AlbumLayerCell>(ui::TableViewCellStyle::Default, kAlbumCellIdentifier);
        cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
        cell->setDelegate(this);
    }
    cell->setRow(ip.row);
    cell->clearSelection();
    if (ip.row >= int(marrayAlbumLayers_.size())) {
        // No items at all, as opposed to an empty list, marks an empty shelf.
        cell->setArrayItems(std::nullopt);
        return cell;
    }
    std::vector<AlbumLayerCell::Item> items;
    std::vector<int> selected;
    std::vector<std::string> covers;
    const auto& row = marrayAlbumLayers_[std::size_t(ip.row)];
    for (std::size_t c = 0; c < row.size(); ++c) {
        const auto& album = row[c];
        if (!album) {
            // The add tile, last of all; edit mode leaves it out.
            if (!isEditing()) items.push_back({true, {}, {}, nullptr});
            continue;
        }
        const std::int64_t dirId = album->valueForKey("dirId").asInt(0);
        AlbumLayerCell::Item item{false, album->valueForKey("dirName").asString(""),
                                  fnd::format("%d", {long(vaultData().getTotalPicsWithDirId(dirId))}), nullptr};
        // An album without a cover name adds nothing to the list of covers to load.
        if (auto cover = vaultData().getLastestPicNameWithDirId(dirId)) {
            auto cached = mdictCaches_.find(*cover);
            if (cached != mdictCaches_.end())
                item.cover = cached->second;
            else
                covers.push_back(*cover);
        }
        // The same index formula as in the tap handler, so a row that scrolls away and comes back
        // regains its marks.
        if (mdictAlbumDirInfos_.count(ip.row * kAlbumColumns + int(c))) selected.push_back(int(c));
        items.push_back(std::move(item));
    }
    cell->setArrayItems(items);
    // Shown without the absent covers for now; the loader fills the cache and reloads this row.
    if (!covers.empty()) loadImageWithPara(ip, std::move(covers));
    cell->selectColumns(selected);
    return cell;
}

// Reads covers off the main thread, then stores them in the cache and reloads the row there. The
// reload runs cellForRowAtIndexPath again, which now finds them cached and queues nothing more for
// them.
void PictureSafeViewController::loadImageWithPara(ui::IndexPath row, std::vector<std::string> names) {
    if (!queueLoadImage_) {
        queueLoadImage_ = std::make_shared<fnd::OperationQueue>("AlbumCovers");
        // At most two rows' covers are read at the same time.
        queueLoadImage_->setMaxConcurrentOperationCount(2);
    }
    // A weak pointer lets the screen close while covers are still being read.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    queueLoadImage_->addOperation([weak, row, names = std::move(names)] {
        std::vector<std::pair<std::string, std::shared_ptr<const ui::Image>>> read;
        // The key as it is now: nothing is deciphered once the vault locked.
        const auto key = vaultData().defaultAudioName();
        if (!key) return;
        for (const auto& name : names)
            if (auto image = imageWithName(name, *key, kPictureThumbnailType, nullptr)) read.emplace_back(name, std::move(image));
        // Stops a loop: a reload would ask again for covers that cannot be read. If one of two
        // fails, the row is reloaded once for the good one, the other is tried again, and that
        // second attempt ends here.
        if (read.empty()) return;
        fnd::RunLoop::main().post([weak, row, read = std::move(read)] {
            auto self = std::static_pointer_cast<PictureSafeViewController>(weak.lock());
            if (!self) return;
            // The cache is keyed by picture name, so a cover stays right even if the albums have
            // moved to other rows meanwhile.
            for (const auto& [name, image] : read) self->mdictCaches_[name] = image;
            self->reloadCellWithIndexPath(row);
        });
    });
}

void PictureSafeViewController::reloadCellWithIndexPath(ui::IndexPath row) {
    ui::TableView& table = picSafeView_->albumTableView();
    // The table may have fewer rows by the time a load ends, and reloading a row that no longer
    // exists has to be avoided.
    if (row.row < table.numberOfRowsInSection(0)) table.reloadRowsAtIndexPaths({row}, ui::TableViewRowAnimation::Fade);
}

// Outside edit mode a tap opens an album or, on the add tile, asks for a new name. In edit mode it
// toggles the album's mark, except for the default album at index 0 and the add tile, which show a
// short warning instead.
void PictureSafeViewController::albumLayerCellDidSelectAlbumAtIndex(AlbumLayerCell& cell, int column) {
    const int r = cell.row();
    const int index = r * kAlbumColumns + column;
    const int addIndex = itemCount() - 1;
    if (!isEditing()) {
        // A tap on an empty shelf has no album behind it.
        if (r >= int(marrayAlbumLayers_.size())) return;
        if (index == addIndex) return creatAlbumFolder();
        if (auto album = albumAt(index)) {
            auto grid = std::make_shared<ImageShowViewController>();
            grid->setDirInfos(album);
            if (auto* nav = navigationController()) nav->pushViewController(grid, true);
        }
        return;
    }
    if (index == 0 || index == addIndex) {
        showIndicatorWarningWithMessage(text(index == 0 ? "Default Album can not be edited" : "Please change editing status"));
        fnd::RunLoop::main().performAfter(this, "hideIndicatorWarning", kAlbumWarningSeconds, [this] { hideIndicatorWarning(); });
        return;
    }
    // Covers empty shelves in edit mode, so the set never receives an index without an album.
    if (!albumAt(index)) return;
    // erase returns the number of entries removed: 1 means the album was marked and is now
    // cleared, 0 means it was not, and the other branch adds it.
    if (mdictAlbumDirInfos_.erase(index)) {
        cell.clearSelectionAtColumn(column);
    } else {
        mdictAlbumDirInfos_.insert(index);
        cell.selectColumns({column});
    }
    refreshEditButtons();
}

void PictureSafeViewController::refreshEditButtons() {
    PicSafeView& v = *picSafeView_;
    // Deleting works on one or more albums, renaming on exactly one.
    const bool any = !mdictAlbumDirInfos_.empty(), one = mdictAlbumDirInfos_.size() == 1;
    v.btnDeleteAlbum().setEnabled(any);
    v.btnDeleteAlbum().setAlpha(any ? 1.0 : 0.3);
    showSelectedAlbums();
    v.btnRenameAlbum().setEnabled(one);
    v.btnRenameAlbum().setAlpha(one ? 1.0 : 0.3);
    // Remembered for keyBoardShouldReturn, which has no index of its own. With none or several
    // marked it is null.
    albumNeedRename_ = one ? albumAt(*mdictAlbumDirInfos_.begin()) : nullptr;
}

// ---- Edit mode ----

void PictureSafeViewController::setEditing(bool editing, bool animated) {
    if (!picSafeView_) return;
    PicSafeView& v = *picSafeView_;
    // The base class has to know the mode first, since the cells built below ask isEditing()
    // whether to include the add tile.
    BasicViewController::setEditing(editing, animated);
    ui::TableView& table = v.albumTableView();
    const double h = v.bounds().height();
    const double bars = ZadiviDavTopBarBaseView::kTopBarHeight + ZadiviDavTopBarBaseView::kBottomBarHeight;
    if (editing) {
        v.btnEditOrCancel().setTitle(text("Done"));
        v.btnAddPics().setHidden(true);
        for (ui::Button* b : {&v.btnDeleteAlbum(), &v.btnRenameAlbum()}) {
            b->setHidden(false);
            b->setEnabled(false);
            b->setAlpha(0.3);
        }
        showSelectedAlbums();
        // The add tile is in the last row, so reloading that row is enough to remove it.
        if (!marrayAlbumLayers_.empty())
            table.reloadRowsAtIndexPaths({{0, int(marrayAlbumLayers_.size()) - 1}}, ui::TableViewRowAnimation::None);
        ui::View::animate(0.1, [&v, &table, h, bars] {
            // The table gives up the height of the strip that shows the number of selected albums,
            // and the other branch returns it.
            table.setFrame(ui::Rect(0, ZadiviDavTopBarBaseView::kTopBarHeight, 320, h - bars - SelectionStrip::kHeight));
            v.imgvSelectedNumBg().setAlpha(1);
        });
        return;
    }
    hideIndicatorWarning();
    v.btnEditOrCancel().setTitle(text("Edit"));
    v.btnAddPics().setHidden(false);
    v.btnDeleteAlbum().setHidden(true);
    v.btnRenameAlbum().setHidden(true);
    // The selection is cleared before the reload, or the rebuilt cells would be marked again.
    mdictAlbumDirInfos_.clear();
    albumNeedRename_ = nullptr;
    table.reloadData();
    ui::View::animate(0.1, [&v, &table, h, bars] {
        table.setFrame(ui::Rect(0, ZadiviDavTopBarBaseView::kTopBarHeight, 320, h - bars));
        v.imgvSelectedNumBg().setAlpha(0);
    });
}

void PictureSafeViewController::showSelectedAlbums() {
    // The total leaves out the add tile: 8 entries read as 7 albums.
    picSafeView_->lblSelectedNum().setText(
        mdictAlbumDirInfos_.empty() ? fnd::format(text("Total Albums %d"), {long(itemCount() - 1)})
                                    : fnd::format(text("Selected %d Albums"), {long(mdictAlbumDirInfos_.size())}));
}

// ---- Making, renaming and deleting albums ----

void PictureSafeViewController::openNameInput(const char* placeholder) {
    // An earlier input is closed first, so only one of them reports to this controller.
    closeNameInput();
    albumInput_ = std::make_shared<UIAlbumNameInput>("", this, text(placeholder));
    albumInput_->showKeyBoard();
}

void PictureSafeViewController::creatAlbumFolder() { openNameInput("Name of new album"); }

void PictureSafeViewController::renameAlbum() { openNameInput("Rename Album"); }

// The same input serves creating and renaming, and edit mode tells them apart. A return value of 0
// from the store closes the input and refreshes the grid; 1 and 32 show a message and leave the
// input open for another try.
std::optional<bool> PictureSafeViewController::keyBoardShouldReturn(UIAlbumNameInput& input, ui::TextField& field) {
    const std::string name = field.text();
    const char* failure = isEditing() ? "Failed to rename" : "Failed to creat new album";
    // An empty name is turned down before the store is asked.
    if (name.empty()) {
        showAlertViewWithMessage(text(isEditing() ? "limit name empty album" : "Input name of new album"), text(failure), std::nullopt);
        return true;
    }
    int result = 0;
    if (isEditing()) {
        // Renames the album that refreshEditButtons remembered when it was the only one marked.
        if (albumNeedRename_) result = vaultData().changeDirectory(albumNeedRename_, name);
    } else {
        result = vaultData().createDirectory(name, SafeBoxFileType::kPicture);
    }
    if (result == 1) {
        showAlertViewWithMessage(fnd::format(text("This album had exist,Pls re-edit"), {name}), text(failure), std::nullopt);
    } else if (result == 32) {
        showAlertViewWithMessage(text("Creat new album with unknown error"), std::nullopt, std::nullopt);
    } else if (result == 0) {
        // Noted before the refresh, so the message below depends on the mode in which the name was
        // entered.
        const bool created = !isEditing();
        creatAlbumTableView();
        updateAlbumShow();
        input.passWordInputExitWithoutAnimation();
        if (created) checkTimesCreatNewAlbums();
    }
    return true;
}

// Shows its message after each album created and keeps no count.
void PictureSafeViewController::checkTimesCreatNewAlbums() {
    showAddFileWarningWithDelegate(nullptr, text("Album is created.If you uninstall the app, you will lost your all data. please "
                                                 "export your data before uninstall the app."));
}

void PictureSafeViewController::deleteAlbumFolder() {
    // With nothing marked, a notice appears for one second and no sheet is opened.
    if (mdictAlbumDirInfos_.empty()) {
        createLoadingViewWithIndicator(text("Select albums you want to delete"), IndicatorView::DarkBoxWithImage);
        showLoadingView();
        fnd::RunLoop::main().performAfter(this, "hideLoadingView", kAlbumNoticeSeconds, [this] { hideLoadingView(); });
        return;
    }
    if (!deleteAlbumsActionSheet_) {
        deleteAlbumsActionSheet_ = std::make_shared<ui::ActionSheet>("", this, text("Cancel"), text("Delete albums"));
        deleteAlbumsActionSheet_->actionSheetStyle = ui::ActionSheetStyle::BlackTranslucent;
    }
    // Set at each showing, because the sheet is reused and the paths that dismiss it take its
    // delegate away.
    deleteAlbumsActionSheet_->setDelegate(this);
    deleteAlbumsActionSheet_->setTitle(fnd::format(text("You have selected %d albums. Do you want to delete these albums?"),
                                                   {long(mdictAlbumDirInfos_.size())}));
    deleteAlbumsActionSheet_->showInView(view().get());
}

void PictureSafeViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) {
    // Index 0 is the delete button; another index or another sheet changes nothing.
    if (&sheet != deleteAlbumsActionSheet_.get() || buttonIndex != 0) return;
    creatIndicator(text("Deleting albums, later……"));
    showLoadingView();
    if (!queue_) {
        queue_ = std::make_shared<fnd::OperationQueue>("AlbumDeletion");
        // One at a time, so a second deletion waits for the first.
        queue_->setMaxConcurrentOperationCount(1);
    }
    // The albums and their names are taken now: the loading layer keeps the grid as it is while
    // they go, and the records stay on the main thread (the store alone uses them on the queue,
    // under its lock).
    std::vector<std::pair<store::ObjectPtr, std::string>> albums;
    for (int index : mdictAlbumDirInfos_)
        if (auto album = albumAt(index)) albums.emplace_back(album, album->valueForKey("dirName").asString(""));
    // This strong pointer keeps the screen alive until the deletion has ended.
    std::shared_ptr<ui::ViewController> keep = shared_from_this();
    // The lambda is mutable so that keep can be moved out of it at the end; from a const capture
    // the move would be a copy, and the last reference could then be dropped on the queue's
    // thread. The background flag is shared, so a change made on the main thread is seen here.
    queue_->addOperation([keep, albums, background = isEnterBackground_]() mutable {
        std::weak_ptr<ui::ViewController> weak = keep;
        for (const auto& album : albums) {
            // Only the progress message depends on the flag; the album is removed either way.
            if (!*background) {
                const std::string& name = album.second;
                fnd::RunLoop::main().post([weak, name] {
                    if (auto self = std::static_pointer_cast<PictureSafeViewController>(weak.lock()))
                        self->creatIndicator(fnd::format(text("Deleting Album %@……"), {name}));
                });
            }
            vaultData().removeAllFilesWithDirInfos(album.first);
        }
        // The screen is let go on the main thread, after its last step.
        fnd::RunLoop::main().post([keep = std::move(keep), background] {
            if (!*background) std::static_pointer_cast<PictureSafeViewController>(keep)->updateUIAfterDelete();
        });
    });
}

// Runs on the main thread after the last album is gone. Edit mode stays on with nothing marked and
// both buttons disabled, and the completion message is hidden after 0.3 seconds.
void PictureSafeViewController::updateUIAfterDelete() {
    creatIndicator(text("Delete Album is completed"));
    fnd::RunLoop::main().performAfter(this, "hideLoadingView", kDeleteDoneSeconds, [this] { hideLoadingView(); });
    // The indices belong to the old list: once album 2 is deleted, the former album 3 stands at 2
    // and would appear marked. Hence the clearing comes before updateAlbumShow.
    mdictAlbumDirInfos_.clear();
    PicSafeView& v = *picSafeView_;
    for (ui::Button* b : {&v.btnDeleteAlbum(), &v.btnRenameAlbum()}) {
        b->setEnabled(false);
        b->setAlpha(0.3);
    }
    albumNeedRename_ = nullptr;
    updateAlbumShow();
}

// ---- Messages ----

void PictureSafeViewController::showAlertViewWithMessage(const std::string& message, const std::optional<std::string>& title,
                                                         const std::optional<std::string>& button) {
    // The alert is replaced here, so the old one is cut off first. The new one is kept in the
    // field so that leaving the screen can dismiss it.
    if (alertView_) alertView_->setDelegate(nullptr);
    alertView_ = std::make_shared<ui::AlertView>(title.value_or(text("alert")), message, nullptr, button.value_or(text("OK")));
    alertView_->show();
}

void PictureSafeViewController::showIndicatorWarningWithMessage(const std::string& message) {
    // Cancels the hide still pending from an earlier warning. With a second warning 0.6 seconds
    // after the first, that hide would take it away after 0.4 seconds instead of the full one.
    fnd::RunLoop::main().cancelPerforms(this, "hideIndicatorWarning");
    if (!indicatorWarning_) {
        indicatorWarning_ = std::make_shared<IndicatorView>(ui::Rect(80, 148, 160, 45), IndicatorView::DarkBoxWithImage);
        view()->addSubview(indicatorWarning_);
    }
    // Views added since the last showing could otherwise cover the warning, which is created once
    // and reused.
    view()->bringSubviewToFront(indicatorWarning_.get());
    indicatorWarning_->setIndicator(message, false);
    indicatorWarning_->setHidden(false);
}

void PictureSafeViewController::hideIndicatorWarning() {
    if (indicatorWarning_) indicatorWarning_->setHidden(true);
}

void PictureSafeViewController::creatIndicator(const std::string& message) {
    // An empty message leaves the present loading layer as it is.
    if (!message.empty()) createLoadingViewWithIndicator(message, IndicatorView::DarkBoxWithSpinner);
}

// ---- Adding photos ----

void PictureSafeViewController::btnUpdateCancelClick() { adding_->btnUpdateCancelClick(); }

void PictureSafeViewController::photoCaptured(bool stored) {
    // A capture that was not stored leaves the grid unchanged.
    if (stored) reloadImportedPhotos();
}

void PictureSafeViewController::reloadImportedPhotos() {
    // The default album's tile shows the new count and cover.
    if (!marrayAlbumLayers_.empty()) picSafeView_->albumTableView().reloadRowsAtIndexPaths({{0, 0}}, ui::TableViewRowAnimation::None);
}
