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
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Data/String+SafeBox.h"
#include "ZadiviDav/Views/Media/MediaListView.h"

namespace {
std::string text(const char* key) { return fnd::localizedString(key); }
constexpr double kWarningSeconds = 2.0;
// Photos too large for any picture the store reads are refused before they are read.
constexpr std::uint64_t kLargestPhoto = std::uint64_t(256) << 20;

// A library thumbnail as the 75-point picture the grid and the store take.
std::shared_ptr<ui::Image> thumbnailPicture(const dev::Asset& asset) {
    auto bitmap = asset.thumbnail();
    return bitmap ? ui::Image::imageWithBitmap(*bitmap, double(bitmap->width) / 75.0) : nullptr;
}
}  // namespace

MediaChooseViewController::MediaChooseViewController() = default;

MediaChooseViewController::~MediaChooseViewController() {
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
    return n / kColumns + (n % kColumns ? 1 : 0);
}

std::shared_ptr<const ui::Image> MediaChooseViewController::assetThumbnail(int index) {
    auto it = thumbnails_.find(index);
    if (it != thumbnails_.end()) return it->second;
    std::shared_ptr<const ui::Image> image;
    if (index >= 0 && std::size_t(index) < marrayAssets_.size()) image = thumbnailPicture(*marrayAssets_[std::size_t(index)]);
    return thumbnails_[index] = image;
}

std::shared_ptr<ui::TableViewCell> MediaChooseViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    auto cell = dequeueRow(table, 2, {3, 3});
    std::vector<AlbumContentsCell::ImagePtr> images;
    std::vector<std::string> marked;
    const std::vector<int> selected = selectionNow();
    for (int column = 0; column < kColumns; ++column) {
        const int index = ip.row * kColumns + column;
        if (index >= int(marrayAssets_.size())) break;
        images.push_back(assetThumbnail(index));
        if (std::binary_search(selected.begin(), selected.end(), index)) marked.push_back(std::to_string(column));
    }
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

bool MediaChooseViewController::beginImport(const char* nothingChosen) {
    if (selectionCount() == 0) {
        indicatorWarning(text(nothingChosen));
        return false;
    }
    MediaChooseViewController::addFile();
    currentLoadingItem_ = 0;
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

std::optional<std::vector<std::uint8_t>> MediaChooseViewController::thumbnailJPEG(int index) {
    if (index < 0 || std::size_t(index) >= marrayAssets_.size()) return std::nullopt;
    auto image = thumbnailPicture(*marrayAssets_[std::size_t(index)]);
    if (!image) return std::nullopt;
    auto jpeg = image->jpegData(0.7);
    if (jpeg.empty()) return std::nullopt;
    return jpeg;
}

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
    if (stack.size() < 3) return;
    auto target = stack[stack.size() - 3];
    if (auto* grid = dynamic_cast<MediaListViewController*>(target.get()); grid && currentLoadingItem_ != 0)
        grid->setDataChanged(true);
    nav->popToViewController(target.get(), true);
}

std::string MediaChooseViewController::selectedText() const {
    return fnd::format(text(mediaChoose_ == kVideos ? "You already have chosen %d / 20 videos" : "You already have chosen %d / 20 pictures"),
                       {long(selectionCount())});
}

// ---- Photos ----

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
    dataProvider_->setInterruptTotalImage(totalSelectItem_);
    dataProvider_->setInterruptDirId(dataDirId_);
    isViewDisappear_ = false;
    startImportTask();
}

void ImageChooseViewController::startImportTask() {
    {
        std::lock_guard g(importMutex_);
        if (loopsRunning_ > 0) return;
        ++loopsRunning_;
    }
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
    const std::vector<int> keys = selectionNow();
    for (int key : keys) {
        if (!dataProvider_->defaultAudioName()) {
            restartAutoLockOnMain();
            dataProvider_->setInterruptOperation(true);
            break;
        }
        std::optional<fnd::Data> bytes;
        if (key >= 0 && std::size_t(key) < marrayAssets_.size()) {
            const dev::AssetRepresentation rep = marrayAssets_[std::size_t(key)]->defaultRepresentation();
            if (rep.size() > 0 && rep.size() <= kLargestPhoto) {
                fnd::Data whole(std::size_t(rep.size()));
                dev::AssetsError error;
                if (rep.getBytes(whole.data(), 0, whole.size(), &error) == whole.size()) bytes = std::move(whole);
            }
        }
        auto thumb = thumbnailJPEG(key);
        onMain([](MediaChooseViewController& c) { static_cast<ImageChooseViewController&>(c).showImportLoadingIndicator(); }, true);
        const int code = dataProvider_->addPicWithData(bytes, thumb, dataDirId_, 2);
        ++currentLoadingItem_;
        unselect(key);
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
    if (broken == 0 && !isViewDisappear_ &&
        showAddFileWarningWithDelegate(this, text("If your photos are very privace, please delete the rolled photos.If you uninstall "
                                                  "the app, you will lost your all data. please export your data before uninstall the app.")))
        return;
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
        if (buttonIndex == 1) dataProvider_->setFirstTimeImport(false);
        gobackToLibryView();
        return;
    }
    if (alert.tag() == kCancelTag) {
        if (buttonIndex == 1) resumeImport();
        if (buttonIndex == 0) gobackToLibryView();
        return;
    }
    gobackToLibryView();
}

void ImageChooseViewController::viewWillDisappear(bool animated) {
    isViewDisappear_ = true;
    dismissAlerts();
    MediaChooseViewController::viewWillDisappear(animated);
    if (auto* nav = navigationController()) {
        const auto stack = nav->viewControllers();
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
    mediaListView().tableViewImage().setDelegate(nullptr);
    mediaListView().tableViewImage().setDataSource(nullptr);
    if (isImportingItem_ && totalSelectItem_ != currentLoadingItem_) dataProvider_->setInterruptOperation(true);
}

// ---- Videos ----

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
    const int index = int(cell.rowNumber()) * kColumns + int(column);
    const std::vector<int> now = selectionNow();
    const std::size_t inAlbum =
        dataDirId_ ? dataProvider_->getAllVideosWithDirId(*dataDirId_, true).value_or(SafeBoxDataProvider::Objects{}).size() : 0;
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
            self->dataProvider_->setInterruptTotalVideo(self->totalSelectItem_);
            self->dataProvider_->setInterruptDoneVideo(0);
            self->onMain([](MediaChooseViewController& c) { static_cast<VideoChooseViewController&>(c).queueImport(); }, false);
        },
        false);
}

void VideoChooseViewController::queueImport() {
    if (!queue_) {
        queue_ = std::make_shared<fnd::OperationQueue>("VideoImport");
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
    const std::string name = SafeBoxDataProvider::getUniqueFileName() + "." + extensionOfAssetURL(rep.url()).value_or("MOV");
    fnd::FileManager::createDirectory(videoFolderPath());
    const std::string path = fnd::path::join(videoFolderPath(), name);
    const bool copied = copyInChunks(
        [&rep](std::uint8_t* buffer, std::uint64_t offset, std::size_t length, bool* failed) {
            dev::AssetsError error;
            const std::size_t n = rep.getBytes(buffer, offset, length, &error);
            *failed = error.code != 0;
            return n;
        },
        rep.size(), path, [this] { return bQuitImport_.load(); });
    if (copied) return path;
    fnd::FileManager::removeItem(path);
    return std::nullopt;
}

void VideoChooseViewController::addVideo(std::shared_ptr<VideoChooseViewController> self) {
    const std::vector<int> keys = selectionNow();
    for (int key : keys) {
        onMain([](MediaChooseViewController& c) { static_cast<VideoChooseViewController&>(c).showImportItemIndicator(); }, false);
        if (bQuitImport_ || !dataProvider_->defaultAudioName()) {
            restartAutoLockOnMain();
            break;
        }
        if (key < 0 || std::size_t(key) >= marrayAssets_.size()) continue;
        const dev::Asset& asset = *marrayAssets_[std::size_t(key)];
        const double duration = asset.duration();
        auto thumb = thumbnailJPEG(key);
        auto path = exportAsset(asset);
        if (!path) {
            restartAutoLockOnMain();
            break;
        }
        const int code = dataProvider_->addVideoWithFilePath(*path, thumb, dataDirId_, 2, duration, std::nullopt);
        if (code != 0) fnd::FileManager::removeItem(*path);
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
    onMain([](MediaChooseViewController& c) { c.finishImportTask(); }, true);
    loopEnded(std::move(self));
}

void VideoChooseViewController::showClosingMessages() {
    const int broken = numOfBrokenVideo_;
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
    bQuitImport_ = true;
    doneImportItems();
    createAlertView(text("Do you want to cancel import videos"), text("Importing videos, are you sure want to quit importing?"),
                    this, text("quit improting"), text("Continue import"), kCancelTag);
}

void VideoChooseViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    switch (alert.tag()) {
    case kPromptTag:
    case kPromptFailedTag:
        if (buttonIndex == 1) dataProvider_->setVideoFirstTimeImport(false);
        gobackToLibryView();
        break;
    case kFailedTag: gobackToLibryView(); break;
    case kCancelTag:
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
        prompt->setDelegate(nullptr);
        if (prompt->isVisible()) prompt->dismissWithClickedButtonIndex(0, false);
    }
    MediaChooseViewController::viewWillDisappear(animated);
    isViewDisappear_ = true;
}

void VideoChooseViewController::applicationEnterBackground() {
    if (isImportingItem_) dataProvider_->setVideoInterruptOperation(true);
    isViewDisappear_ = true;
}
