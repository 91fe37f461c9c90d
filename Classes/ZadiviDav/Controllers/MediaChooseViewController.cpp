/*
 * Holds what choosers of library media share: the grid of an asset group, a limited selection, and
 * the state around an import whose loop lives in the subclass. A tap passes through
 * toggleWithinLimit into mdictSelectItem_, which is guarded by selectionMutex_ and read through
 * copies. beginImport sets the counters, and finishImportTask winds the import down. A subclass
 * brackets its loop with loopBegan and loopEnded, because leaving the screen waits until no loop
 * runs.
 */
#include "ZadiviDav/Controllers/MediaChooseViewController.h"

#include <algorithm>

#include "Device/AssetsLibrary.h"
#include "Foundation/Bundle.h"
#include "Foundation/FileManager.h"
#include "Foundation/Format.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/OperationQueue.h"
#include "Foundation/RunLoop.h"
#include "TrelvaneWorks/IndicatorView.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "ZadiviDav/Controllers/VaultScreens.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Data/String+SafeBox.h"
#include "ZadiviDav/Views/Media/MediaListView.h"

namespace {
using namespace vaultscreens;
constexpr double kWarningSeconds = 2.0;
// A library thumbnail as the 75-point picture the grid and the store take.
std::shared_ptr<ui::Image> thumbnailPicture(const dev::Asset& asset) {
    // The scale is chosen so that the width comes to 75 points: a bitmap 150 pixels wide gets
    // scale 2.
    auto bitmap = asset.thumbnail();
    return bitmap ? ui::Image::imageWithBitmap(*bitmap, double(bitmap->width) / 75.0) : nullptr;
}
}  // namespace

MediaChooseViewController::MediaChooseViewController() = default;

MediaChooseViewController::~MediaChooseViewController() {
    // The observer's block captures a bare this, as does the delayed indicatorStop, so both have
    // to be taken back here.
    fnd::NotificationCenter::defaultCenter().removeObserversFor(&backgroundObserver_);
    fnd::RunLoop::main().cancelPerforms(this);
}

void MediaChooseViewController::viewDidLoad() {
    MediaListViewController::viewDidLoad();
    marrayAssets_.clear();
    MediaListView& v = mediaListView();
    // Only the import on the top bar: the grid's own buttons stay away.
    if (v.btnEdit()) v.btnEdit()->setHidden(true);
    v.btnMiddle().setHidden(true);
    v.btnLeft().setHidden(true);
    v.tableViewImage().setEditing(true);
    lblNumOfImageChoose_ = std::make_shared<ui::Label>(ui::Rect(65, 15, 210, 17));
    lblNumOfImageChoose_->setBackgroundColor(ui::Color::clear());
    lblNumOfImageChoose_->setTextColor(ui::Color::whiteColor());
    lblNumOfImageChoose_->setFont(ui::Font::systemFontOfSize(14));
    v.imgvBtm().addSubview(lblNumOfImageChoose_);
    if (assetGroup_) {
        // The filter has to be set before the assets are read, or the list would not be limited to
        // the chosen kind.
        assetGroup_->setAssetsFilter(mediaChoose_ == kVideos ? dev::AssetsFilter::AllVideos : dev::AssetsFilter::AllPhotos);
        marrayAssets_ = assetGroup_->assets();
    }
    reloadData();
    fnd::NotificationCenter::defaultCenter().addObserverFor(&backgroundObserver_, ui::ApplicationDidEnterBackgroundNotification,
                                                            nullptr,
                                                            [this](const fnd::Notification&) { applicationEnterBackground(); });
}

// ---- The grid ----

int MediaChooseViewController::numberOfRowsInSection(ui::TableView&, int) {
    const int n = int(marrayAssets_.size());
    // A last row that isn't full still counts: with four columns, 9 assets give 2 full rows and 1
    // more.
    return n / kColumns + (n % kColumns ? 1 : 0);
}

std::shared_ptr<const ui::Image> MediaChooseViewController::assetThumbnail(int index) {
    auto it = thumbnails_.find(index);
    if (it != thumbnails_.end()) return it->second;
    std::shared_ptr<const ui::Image> image;
    if (index >= 0 && std::size_t(index) < marrayAssets_.size()) image = thumbnailPicture(*marrayAssets_[std::size_t(index)]);
    // A missing thumbnail is stored as null too, so the library isn't asked again each time the
    // row is drawn.
    return thumbnails_[index] = image;
}

std::shared_ptr<ui::TableViewCell> MediaChooseViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    auto cell = dequeueRow(table, 2, {3, 3});
    std::vector<AlbumContentsCell::ImagePtr> images;
    std::vector<std::string> marked;
    // One copy for the whole row, so its columns agree even if an import unselects items
    // meanwhile. It is in ascending order, which the binary search below needs.
    const std::vector<int> selected = selectionNow();
    for (int column = 0; column < kColumns; ++column) {
        const int index = ip.row * kColumns + column;
        if (index >= int(marrayAssets_.size())) break;
        images.push_back(assetThumbnail(index));
        if (std::binary_search(selected.begin(), selected.end(), index)) marked.push_back(std::to_string(column));
    }
    // The cell may have served another row, so its old marks go before this row's are set.
    cell->clearSelection();
    cell->setAlbumContents(images);
    cell->selectColumns(marked);
    cell->setRowNumber(std::uint32_t(ip.row));
    return cell;
}

void MediaChooseViewController::reloadData() { mediaListView().tableViewImage().reloadData(); }

// ---- Selection ----

std::vector<int> MediaChooseViewController::selectionNow() const {
    std::lock_guard g(selectionMutex_);
    return {mdictSelectItem_.begin(), mdictSelectItem_.end()};
}

void MediaChooseViewController::unselect(int index) {
    std::lock_guard g(selectionMutex_);
    mdictSelectItem_.erase(index);
}

std::size_t MediaChooseViewController::selectionCount() const {
    std::lock_guard g(selectionMutex_);
    return mdictSelectItem_.size();
}

void MediaChooseViewController::toggleWithinLimit(AlbumContentsCell& cell, unsigned column, const char* refusal) {
    const int index = int(cell.rowNumber()) * kColumns + int(column);
    const std::vector<int> now = selectionNow();
    // At the limit a tap on an item already selected still goes through, as it can only take it
    // away. Any other tap is refused with a warning and the cell's mark is cleared.
    if (now.size() < std::size_t(kMaxSelection) || std::binary_search(now.begin(), now.end(), index)) {
        toggleSelection(cell, column, index);
        lblNumOfImageChoose_->setText(selectedText());
        return;
    }
    cell.clearSelectionAtColumn(column);
    indicatorWarning(text(refusal));
}

bool MediaChooseViewController::toggleSelection(AlbumContentsCell& cell, unsigned column, int index) {
    bool added;
    {
        std::lock_guard g(selectionMutex_);
        // A failed insert means the index was already there, so the tap removes it. Both steps
        // share one lock, so no other thread can change the selection between them.
        added = mdictSelectItem_.insert(index).second;
        if (!added) mdictSelectItem_.erase(index);
    }
    if (added)
        cell.selectColumn(column);
    else
        cell.clearSelectionAtColumn(column);
    return added;
}

// ---- Import ----

void MediaChooseViewController::addFile() {
    MediaListViewController::addFile();
    bQuitImport_ = false;
    isImportingItem_ = true;
    stopAutoLock();
}

// Returns false, with a warning and no state changed, when nothing is selected. On true the screen
// counts as importing, and the subclass has to end that through doneImportItems or
// finishImportTask.
bool MediaChooseViewController::beginImport(const char* nothingChosen) {
    if (selectionCount() == 0) {
        indicatorWarning(text(nothingChosen));
        return false;
    }
    // Named with its class because addFile is virtual: a plain call would run the subclass's
    // override instead of this set-up.
    MediaChooseViewController::addFile();
    currentLoadingItem_ = 0;
    // Fixed at the start, since unselect can shrink the selection while the import runs.
    totalSelectItem_ = int(selectionCount());
    return true;
}

void MediaChooseViewController::doneImportItems() {
    reloadData();
    startAutoLock();
    isImportingItem_ = false;
    hideImportExportIndicator();
}

void MediaChooseViewController::finishImportTask() {
    endBackgroundTask(bgTask_);
    doneImportItems();
}

void MediaChooseViewController::indicatorWarning(const std::string& message) {
    if (!indicator_) {
        indicator_ = std::make_shared<IndicatorView>(ui::Rect(70, 148, 180, 45), IndicatorView::DarkBoxWithImage);
        view()->addSubview(indicator_);
    }
    view()->bringSubviewToFront(indicator_.get());
    indicator_->setIndicator(message, false);
    // Without this an earlier timer would hide the newer message: with warnings at 0 and 1.5
    // seconds, the second would vanish at 2.0 instead of 3.5.
    fnd::RunLoop::main().cancelPerforms(this, "indicatorStop");
    indicator_->setHidden(false);
    indicator_->setAlpha(1.0);
    fnd::RunLoop::main().performAfter(this, "indicatorStop", kWarningSeconds, [this] { indicatorStop(); });
}

void MediaChooseViewController::indicatorStop() {
    if (indicator_) indicator_->setHidden(true);
}

void MediaChooseViewController::showAlertViewNotEnoughSpace() {
    hideLoadingView();
    createAlertView(text("Import picture fail"), text("Not have enough space"), this,
                    text("I know it"), std::nullopt, kNotEnoughSpaceTag);
}

// Makes the picture from the asset itself and leaves the thumbnails_ map alone. An index out of
// range, a missing thumbnail and a failed encoding all give nullopt.
std::optional<std::vector<std::uint8_t>> MediaChooseViewController::thumbnailJPEG(int index) {
    if (index < 0 || std::size_t(index) >= marrayAssets_.size()) return std::nullopt;
    auto image = thumbnailPicture(*marrayAssets_[std::size_t(index)]);
    if (!image) return std::nullopt;
    auto jpeg = image->jpegData(0.7);
    if (jpeg.empty()) return std::nullopt;
    return jpeg;
}

// Cuts the query, the scheme and the folders away and takes what follows the last dot. A last part
// photo.JPG followed by ?id=7 gives JPG, with its case kept. No dot, an empty ending, more than
// five characters or anything but ASCII letters and digits gives nullopt.
std::optional<std::string> MediaChooseViewController::extensionOfAssetURL(const std::string& url) {
    std::string path = url.substr(0, url.find_first_of("?#"));
    const auto scheme = path.find("://");
    if (scheme != std::string::npos) path = path.substr(scheme + 3);
    const auto slash = path.rfind('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = last.rfind('.');
    if (dot == std::string::npos) return std::nullopt;
    const std::string ext = last.substr(dot + 1);
    if (ext.empty() || ext.size() > 5) return std::nullopt;
    for (unsigned char c : ext)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return std::nullopt;
    return ext;
}

// Copies until a read returns 0 bytes without an error, then requires both the bytes read and the
// file on disk to match size. A source that ends early therefore fails rather than passing as a
// short copy. On false a partial file may remain at path, and removing it is up to the caller.
bool MediaChooseViewController::copyInChunks(const ReadBytes& read, std::uint64_t size, const std::string& path,
                                             const std::function<bool()>& quit) {
    auto out = fnd::FileHandle::open(path, fnd::FileHandle::Mode::Write, true);
    if (!out) return false;
    std::vector<std::uint8_t> buffer(kCopyChunk, 0);
    std::uint64_t offset = 0;
    for (;;) {
        bool failed = false;
        const std::size_t n = read(buffer.data(), offset, buffer.size(), &failed);
        // A failed read is a failure, never the end; so is a write that does not take it all.
        if (failed || (n > 0 && !out->write(buffer.data(), n))) return false;
        if (quit && quit()) return false;
        offset += n;
        if (n == 0) break;
    }
    out->close();
    return offset == size && fnd::FileManager::fileSize(path) == size;
}

// Runs work on the main thread if the screen still exists by then, and drops it otherwise. With
// wait set, the caller blocks until that has happened.
void MediaChooseViewController::onMain(std::function<void(MediaChooseViewController&)> work, bool wait) {
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    fnd::performOnMainThread(
        [weak, work = std::move(work)] {
            if (auto self = std::static_pointer_cast<MediaChooseViewController>(weak.lock())) work(*self);
        },
        wait);
}

void MediaChooseViewController::restartAutoLockOnMain() {
    onMain([](MediaChooseViewController& c) { c.startAutoLock(); }, false);
}

bool MediaChooseViewController::isImportLoopRunning() {
    std::lock_guard g(importMutex_);
    return loopsRunning_ > 0;
}

void MediaChooseViewController::loopBegan() {
    std::lock_guard g(importMutex_);
    ++loopsRunning_;
}

void MediaChooseViewController::loopEnded(std::shared_ptr<MediaChooseViewController> self) {
    // The loop's last hold on the screen is let go on the main thread, like every view.
    fnd::RunLoop::main().post([self = std::move(self)] {
        {
            std::lock_guard g(self->importMutex_);
            --self->loopsRunning_;
            if (self->loopsRunning_ > 0) return;
        }
        if (self->goBackWhenLoopEnds_) {
            self->goBackWhenLoopEnds_ = false;
            self->popToOpener();
        }
    });
}

// While a loop runs, this only asks it to quit and notes the wish to leave; loopEnded does the pop
// later.
void MediaChooseViewController::gobackToLibryView() {
    if (isImportLoopRunning()) {
        bQuitImport_ = true;
        goBackWhenLoopEnds_ = true;
        return;
    }
    popToOpener();
}

void MediaChooseViewController::popToOpener() {
    auto* nav = navigationController();
    if (!nav) return;
    const auto stack = nav->viewControllers();
    // The target is the third screen from the top: in a stack of four it is the one at index 1.
    // With fewer than three there is nowhere to go back to, and nothing happens.
    if (stack.size() < 3) return;
    auto target = stack[stack.size() - 3];
    // Once an import has got past its first count, the grid is told to read its rows again when it
    // appears.
    if (auto* grid = dynamic_cast<MediaListViewController*>(target.get()); grid && currentLoadingItem_ != 0)
        grid->setDataChanged(true);
    nav->popToViewController(target.get(), true);
}

std::string MediaChooseViewController::selectedText() const {
    // The 20 is part of the message text and isn't taken from kMaxSelection, so a change to one
    // doesn't reach the other.
    return fnd::format(text(mediaChoose_ == kVideos ? "You already have chosen %d / 20 videos" : "You already have chosen %d / 20 pictures"),
                       {long(selectionCount())});
}
