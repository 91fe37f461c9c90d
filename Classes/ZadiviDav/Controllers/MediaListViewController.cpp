/*
 * Fills a table with rows of four thumbnails and loads the missing pictures in the background.
 * Drawing a row looks each thumbnail up in the cache and queues one batch for those not found; the
 * batch deciphers them on the loader queue, posts them to the main thread, and the row is drawn
 * again from the cache. A shared stop flag ties the steps together: it is tested before queuing,
 * before each read and again on the main thread. viewDidLoad must run before the grid, the strip
 * or the title is used, because it builds the view they work on.
 */
#include "ZadiviDav/Controllers/MediaListViewController.h"

#include "Foundation/Bundle.h"
#include "Foundation/FileManager.h"
#include "Foundation/OperationQueue.h"
#include "Foundation/RunLoop.h"
#include "TrelvaneWorks/IndicatorView.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/Text.h"
#include "ZadiviDav/Controllers/InvocationOperation.h"
#include "ZadiviDav/Controllers/VaultMedia.h"
#include "ZadiviDav/Controllers/VaultScreens.h"
#include "ZadiviDav/Data/Image+SafeBox.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Views/Base/SelectionStrip.h"
#include "ZadiviDav/Views/Media/MediaListView.h"

namespace {
using namespace vaultscreens;
constexpr const char* kCellIdentifier = "cellTypeIcon";
constexpr double kNoticeSeconds = 2.0;
// Picture thumbnails (in-place head files) and video thumbnails (container files).
constexpr int kPictureThumbnail = 2, kVideoThumbnail = 3;
}  // namespace

MediaListViewController::MediaListViewController() = default;

// The pending hideLoadingView captures this, and the table, alerts, sheets and mail composer were
// given this screen as a plain pointer, so each is detached before the members go. The view and
// the picker are tested because a screen that never loaded has neither.
MediaListViewController::~MediaListViewController() {
    fnd::RunLoop::main().cancelPerforms(this);
    // Batches hold their own reference to the flag, so one still running can read it after the
    // screen is destroyed.
    shouldStopThread_->store(true);
    if (queueLoadImage_) queueLoadImage_->cancelAllOperations();
    dismissAlerts();
    dismissActionSheets();
    if (picker_) picker_->setMailComposeDelegate(nullptr);
    if (mediaListView_) {
        mediaListView_->tableViewImage().setDataSource(nullptr);
        mediaListView_->tableViewImage().setDelegate(nullptr);
    }
    removeApplicationObserver();
}

void MediaListViewController::viewDidLoad() {
    BasicViewController::viewDidLoad();
    bEditMode_ = false;
    dataProvider_ = &SafeBoxDataProvider::sharedSafeBoxDataProvider();
    // Runs before mediaListView_ is built, so on a first load an override may use dataProvider_
    // but must not touch the grid view. The items are then in place when the table gets its data
    // source.
    getItemInfos();
    mediaListView_ = std::make_shared<MediaListView>(view()->bounds());
    setView(mediaListView_);
    ui::TableView& table = mediaListView_->tableViewImage();
    table.setDataSource(this);
    table.setDelegate(this);
    table.allowsSelection = false;
    mediaListView_->setUpReturnButtonWithTarget(this, [this] { back(); }, ui::ControlEventTouchUpInside);
    createSelectedIndicator();
    addApplicationObserver();
    // Clears a stop set earlier by back(); with the flag still set, loadImageWithPara would queue
    // nothing.
    shouldStopThread_->store(false);
}

void MediaListViewController::viewWillDisappear(bool animated) {
    BasicViewController::viewWillDisappear(animated);
    if (picker_) {
        // The delegate goes first, so that the dismissal cannot report back to a screen that is
        // leaving.
        picker_->setMailComposeDelegate(nullptr);
        picker_->dismissViewControllerAnimated(true);
        picker_.reset();
    }
}

// Works only after viewDidLoad, since mediaListView_ is null until then.
void MediaListViewController::setupTitle(const std::string& title, const ui::Font& font, const ui::Color& color) {
    mediaListView_->setUpTitle(title, font, color);
}

// ---- The grid ----

int MediaListViewController::numberOfRowsInSection(ui::TableView&, int) {
    const int n = int(marrItemInfos_.size());
    // Rounds up so that a partly filled last row counts: 9 items give 2 + 1 = 3 rows, 8 give 2,
    // and none give 0.
    return n / kColumns + (n % kColumns ? 1 : 0);
}

std::string MediaListViewController::thumbnailName(const store::ObjectPtr& item) const {
    const std::string name = item ? item->valueForKey("fileName").asString("") : std::string();
    return mediaListType_ == kPhotos ? name : fnd::path::deletingExtension(name);
}

std::shared_ptr<AlbumContentsCell> MediaListViewController::dequeueRow(ui::TableView& table, double gap, ui::Point margin) {
    auto cell = std::dynamic_pointer_cast<AlbumContentsCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) {
        cell = std::make_shared<AlbumContentsCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
        cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
        // Columns, gap and margin are set only when a cell is made. A recycled row keeps the
        // layout it was created with, so one table must pass the same gap and margin for all its
        // rows.
        cell->setColumn(kColumns, {kThumbnailSide, kThumbnailSide}, gap, margin);
        cell->setSelectionDelegate(this);
    }
    // Set for recycled cells too, which may come back from the pool with the edit state of an
    // earlier use.
    cell->setEditing(table.isEditing(), false);
    return cell;
}

std::shared_ptr<ui::TableViewCell> MediaListViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    auto cell = dequeueRow(table, 3, {2, 2});
    // Every item keeps its column; one whose thumbnail is not cached shows an empty frame until
    // the loader has read it.
    std::vector<AlbumContentsCell::ImagePtr> photos;
    std::vector<AlbumContentsCell::VideoItem> videos;
    std::vector<std::string> missing, selected;
    for (int column = 0; column < kColumns; ++column) {
        // Items run left to right, then down: row 2, column 1 is item 9. With 10 items the loop
        // stops at column 2 of that row, leaving two photos in the vector.
        const int index = ip.row * kColumns + column;
        if (index >= int(marrItemInfos_.size())) break;
        const auto& item = marrItemInfos_[std::size_t(index)];
        const std::string name = thumbnailName(item);
        auto cached = mdictCaches_.find(name);
        AlbumContentsCell::ImagePtr image = cached == mdictCaches_.end() ? nullptr : cached->second;
        if (!image) missing.push_back(name);
        if (mediaListType_ == kPhotos)
            photos.push_back(image);
        else
            videos.push_back({image, item->valueForKey("duration").asDouble(0)});
        // The selection holds item indexes for the whole grid, while the cell wants column numbers
        // as text: item 9 becomes "1" in row 2.
        if (mdictSelectItem_.count(index)) selected.push_back(std::to_string(column));
    }
    if (!missing.empty()) loadImageWithPara(ip, std::move(missing));
    // A recycled cell may still carry the ticks of the row it showed before, so they go before
    // this row's own are set.
    cell->clearSelection();
    if (mediaListType_ == kPhotos)
        cell->setAlbumContents(photos);
    else
        cell->setVideoAlbumContents(videos);
    cell->selectColumns(selected);
    // A later tap reports only its column; the row number stored here is what turns it back into
    // an item index.
    cell->setRowNumber(std::uint32_t(ip.row));
    return cell;
}

// ---- Thumbnails ----

void MediaListViewController::loadImageWithPara(ui::IndexPath row, std::vector<std::string> names) {
    if (shouldStopThread_->load()) return;
    if (!queueLoadImage_) {
        queueLoadImage_ = std::make_shared<fnd::OperationQueue>("MediaListThumbnails");
        queueLoadImage_->setMaxConcurrentOperationCount(2);
    }
    const int type = mediaListType_ == kPhotos ? kPictureThumbnail : kVideoThumbnail;
    // The operation may outlive the screen, so it holds a weak reference and copies the flag's
    // shared pointer instead of capturing this.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    InvocationOperation load([weak, stop = shouldStopThread_, row, names = std::move(names), type] {
        std::vector<std::pair<std::string, std::shared_ptr<const ui::Image>>> read;
        for (const auto& name : names) {
            if (stop->load()) return;
            // The key as it is now: a vault locked meanwhile reads nothing more.
            auto key = SafeBoxDataProvider::sharedSafeBoxDataProvider().defaultAudioName();
            if (!key) continue;
            if (auto image = imageWithName(name, *key, type, nullptr)) read.emplace_back(name, std::move(image));
        }
        // A batch that read nothing must not redraw the row. Drawing asks again for whatever is
        // missing, so an unreadable thumbnail would otherwise make redraw and load follow each
        // other without end.
        if (read.empty() || stop->load()) return;
        fnd::RunLoop::main().post([weak, stop, row, read = std::move(read)] {
            auto self = std::static_pointer_cast<MediaListViewController>(weak.lock());
            // back() can run between the post and this block, so the flag is tested once more. The
            // cache is written only here, on the main thread, and therefore needs no lock.
            if (!self || stop->load()) return;
            for (const auto& [name, image] : read) self->mdictCaches_[name] = image;
            self->reloadCellWithIndexPath(row);
        });
    });
    load.addTo(*queueLoadImage_);
}

void MediaListViewController::reloadCellWithIndexPath(ui::IndexPath row) {
    ui::TableView& table = mediaListView_->tableViewImage();
    // The table may have lost rows while the batch was reading; a row past its end is skipped.
    if (row.row < table.numberOfRowsInSection(0)) table.reloadRowsAtIndexPaths({row}, ui::TableViewRowAnimation::None);
}

std::size_t MediaListViewController::pendingThumbnailBatches() const {
    return queueLoadImage_ ? queueLoadImage_->operationCount() : 0;
}

// ---- Selection ----

void MediaListViewController::albumContentsCellSelectedPhotoAtIndex(AlbumContentsCell& cell, unsigned column) {
    // The inverse of the grid's layout: column 3 of row 1 is item 3 + 1 * 4 = 7.
    const int index = int(column) + int(cell.rowNumber()) * kColumns;
    if (bEditMode_) {
        // erase returns 1 when the item was selected and 0 when it was not, so one call both tests
        // and removes. The set and the cell's tick change together, because a redraw takes the
        // ticks from the set.
        if (mdictSelectItem_.erase(index)) {
            cell.clearSelectionAtColumn(column);
        } else {
            mdictSelectItem_.insert(index);
            cell.selectColumn(column);
        }
        return;
    }
    selectItem(index);
    cell.clearSelection();
}

void MediaListViewController::createSelectedIndicator() {
    const SelectionStrip strip = makeSelectionStrip(mediaListView_->bounds().height());
    imgvSelectedNumBg_ = strip.strip;
    lblSelectedNum_ = strip.label;
    mediaListView_->addSubview(imgvSelectedNumBg_);
}

void MediaListViewController::showSelectedIndicator() {
    ui::View::animate(0.1, [this] {
        const double h = mediaListView_->bounds().height();
        const double bars = ZadiviDavTopBarBaseView::kTopBarHeight + ZadiviDavTopBarBaseView::kBottomBarHeight;
        ui::TableView& table = mediaListView_->tableViewImage();
        // The strip's alpha doubles as the record of the current layout: 0 is hidden, 1 is shown.
        // A call that finds the layout already matching the edit mode changes nothing; otherwise
        // the table gives up or regains exactly the strip's height.
        if (bEditMode_ && imgvSelectedNumBg_->alpha() == 0) {
            table.setFrame(ui::Rect(0, ZadiviDavTopBarBaseView::kTopBarHeight, 320, h - bars - imgvSelectedNumBg_->frame().height()));
            imgvSelectedNumBg_->setAlpha(1);
        } else if (!bEditMode_ && imgvSelectedNumBg_->alpha() == 1) {
            table.setFrame(ui::Rect(0, ZadiviDavTopBarBaseView::kTopBarHeight, 320, h - bars));
            imgvSelectedNumBg_->setAlpha(0);
        }
    });
}

void MediaListViewController::back() {
    playBtnClickSound();
    // The flag is what ends a running batch, at its next name; cancelling the queue deals with
    // those still waiting. Without a navigation controller the loader stops but nothing is popped.
    shouldStopThread_->store(true);
    if (queueLoadImage_) queueLoadImage_->cancelAllOperations();
    if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- Alerts and mail ----

std::shared_ptr<ui::AlertView> MediaListViewController::createAlertView(const std::string& title, const std::string& message,
                                                                        ui::AlertViewDelegate* delegate,
                                                                        const std::string& cancelTitle,
                                                                        const std::optional<std::string>& otherTitle, int tag) {
    std::vector<std::string> others;
    if (otherTitle) others.push_back(*otherTitle);
    auto alert = std::make_shared<ui::AlertView>(title, message, delegate, cancelTitle, others);
    alert->setTag(tag);
    alert->show();
    marrAlertView_.push_back(alert);
    return alert;
}

void MediaListViewController::messageShow(const std::string& message) {
    createAlertView(message, "", nullptr, text("OK"), std::nullopt, 0);
}

void MediaListViewController::showGuideUserOpenLocationAlert() {
    createAlertView(text("Tips"),
                    text("If you user the location service of Trelvane, you will roll the pictures more convenience,, "
                         "you can go setting -> location -> open location service"),
                    this, text("I know it"), std::nullopt, kLocationTipTag);
}

void MediaListViewController::explorToEmail() {
    if (ui::MailComposeViewController::canSendMail())
        displayComposerSheet();
    else
        launchMailAppOnDevice();
}

void MediaListViewController::launchMailAppOnDevice() {
    createAlertView(text("Email share fail"), text("You do not have config your Email"), this, text("Cancel"),
                    text("I know it"), kMailAccountTag);
}

void MediaListViewController::mailComposeControllerDidFinish(ui::MailComposeViewController& composer,
                                                             ui::MailComposeResult result, const std::string&) {
    // A result without a text closes the composer silently.
    if (auto told = vaultmedia::mailResultText(result)) messageShow(*told);
    composer.setMailComposeDelegate(nullptr);
    composer.dismissViewControllerAnimated(true);
    // picker_ may hold the last reference to composer, so it is released only after the final use
    // of that reference.
    picker_.reset();
}

void MediaListViewController::dismissAlerts() {
    for (auto& alert : marrAlertView_) {
        // Cleared before the dismissal, so that closing an alert here is not taken for the user's
        // answer. The list can also hold alerts that were closed earlier, hence the visibility
        // test.
        alert->setDelegate(nullptr);
        if (alert->isVisible()) alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
    }
    marrAlertView_.clear();
}

void MediaListViewController::showActionSheet(const std::shared_ptr<ui::ActionSheet>& sheet) {
    sheet->actionSheetStyle = ui::ActionSheetStyle::BlackTranslucent;
    sheet->showInView(view().get());
    // Drops sheets already closed, so the list does not grow with each one shown. The new sheet is
    // added afterwards and is kept whatever its visibility is at this moment.
    std::erase_if(marrActionSheet_, [](const auto& kept) { return !kept->isVisible(); });
    marrActionSheet_.push_back(sheet);
}

void MediaListViewController::dismissActionSheets() {
    for (auto& sheet : marrActionSheet_) {
        sheet->setDelegate(nullptr);
        if (sheet->isVisible()) sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
    }
    marrActionSheet_.clear();
}

void MediaListViewController::showGuideWhenEmpty() {
    const bool empty = marrItemInfos_.empty();
    MediaListView& v = mediaListView();
    v.imgvBg().setHidden(!empty);
    v.tableViewImage().setHidden(empty);
    // Either button may be absent from the bar, so both are tested for null.
    for (ui::Button* edit : {v.btnEdit(), v.btnTopRight()})
        if (edit) edit->setHidden(empty);
}

void MediaListViewController::showNotice(const std::string& message) {
    // Without this, a notice shown 1.5 s after another would vanish after 0.5 s, when the first
    // one's timer fires. The name must stay the same as the one given to performAfter below.
    fnd::RunLoop::main().cancelPerforms(this, "hideLoadingView");
    createLoadingViewWithIndicator(message, IndicatorView::DarkBoxWithImage);
    showLoadingView();
    fnd::RunLoop::main().performAfter(this, "hideLoadingView", kNoticeSeconds, [this] { hideLoadingView(); });
}

void MediaListViewController::addFile() {
    setDataChanged(true);
    currentLoadingPic_ = 0;
    numOfBrokenImage_ = 0;
    isPressImportCancelBtn_ = false;
    isEnterBackground_ = false;
    // This only stops the auto-lock; starting it again is left to the code that runs the import.
    stopAutoLock();
}
