#pragma once
// The import choosers: a photo-library album's items as a grid in which the user ticks up to 20
// and taps Import; the import then runs in the background, item after item, into a vault album,
// behind a progress panel that can be cancelled and resumed, with bookkeeping in the vault store
// that lets the album screens report an import cut short, and closing messages.
//
// MediaChooseViewController is the base of both: the grid, the selection and its hint, the warning
// bubble, the import's state and the way back to the screen that opened the picker.
// ImageChooseViewController imports photos, VideoChooseViewController videos.
//
// Threads: the import loops run off the main thread and hand every interface step to it. They
// hold no lock while they wait for the main thread, and the main thread never waits for them: a
// way back asked for while a loop runs stops it and happens when the loop has ended. After every
// item, stored or failed, a loop looks whether the vault locked, the user quit or the screen left.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ZadiviDav/Controllers/MediaListViewController.h"

namespace dev {
class Asset;
class AssetsGroup;
class AssetRepresentation;
}  // namespace dev
class IndicatorView;

class MediaChooseViewController : public MediaListViewController {
public:
    enum MediaChoose { kPhotos = 0, kVideos = 1 };
    static constexpr int kMaxSelection = 20;
    static constexpr int kNotEnoughSpaceTag = 2012;

    MediaChooseViewController();
    ~MediaChooseViewController() override;
    std::string className() const override { return "MediaChooseViewController"; }

    void viewDidLoad() override;

    std::shared_ptr<dev::AssetsGroup> assetGroup() const { return assetGroup_; }
    void setAssetGroup(std::shared_ptr<dev::AssetsGroup> group) { assetGroup_ = std::move(group); }
    std::optional<std::int64_t> dataDirId() const { return dataDirId_; }
    void setDataDirId(std::optional<std::int64_t> dirId) { dataDirId_ = dirId; }
    int mediaChoose() const { return mediaChoose_; }
    void setMediaChoose(int choose) { mediaChoose_ = choose; }

    int numberOfRowsInSection(ui::TableView&, int) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) override;
    // Each chooser's selection rule.
    void albumContentsCellSelectedPhotoAtIndex(AlbumContentsCell& cell, unsigned column) override = 0;

    void addFile() override;
    void doneImportItems();
    // The end of an import loop's background task, then doneImportItems.
    void finishImportTask();
    // The text in the warning bubble for 2 s.
    void indicatorWarning(const std::string& text);
    void indicatorStop();
    // Back to the screen that opened the picker (it reloads when something was stored); while an
    // import loop runs, the loop is stopped and the way back follows when it has ended.
    void gobackToLibryView();
    void reloadData();
    virtual void applicationEnterBackground() {}
    void showAlertViewNotEnoughSpace();

    // Copies an asset's bytes into a new file at `path` through one 1 MiB buffer: true only when
    // every chunk was read and written and the file holds all `size` bytes; on false the caller
    // removes what was written. `read` answers like AssetRepresentation::getBytes (0 at the end,
    // 0 with an error on a failure); `quit` is asked after every chunk.
    using ReadBytes = std::function<std::size_t(std::uint8_t* buffer, std::uint64_t offset, std::size_t length, bool* failed)>;
    static bool copyInChunks(const ReadBytes& read, std::uint64_t size, const std::string& path,
                             const std::function<bool()>& quit);
    static constexpr std::size_t kCopyChunk = std::size_t(1) << 20;
    // The extension a library address's path ends in, kept for a vault file name only when it is 1
    // to 5 ASCII letters or digits (the video chooser then names its copy with MOV).
    static std::optional<std::string> extensionOfAssetURL(const std::string& url);

    const std::vector<std::shared_ptr<dev::Asset>>& assets() const { return marrayAssets_; }
    int currentLoadingItem() const { return currentLoadingItem_; }
    int totalSelectItem() const { return totalSelectItem_; }
    bool isImportingItem() const { return isImportingItem_; }
    bool isImportLoopRunning();
    ui::Label& lblNumOfImageChoose() const { return *lblNumOfImageChoose_; }
    IndicatorView* warningBubble() const { return indicator_.get(); }

protected:
    // The thumbnail of asset `index`, made once (null for an item that is no picture).
    std::shared_ptr<const ui::Image> assetThumbnail(int index);
    // The selection as it is now, and the removal of one item from it (any thread).
    std::vector<int> selectionNow() const;
    void unselect(int index);
    std::size_t selectionCount() const;
    // The toggle of both rules: added (true) or removed.
    bool toggleSelection(AlbumContentsCell& cell, unsigned column, int index);
    // At most kMaxSelection a time: the tapped item toggles, or a new one past the limit is
    // refused with the warning; the hint shows the count.
    void toggleWithinLimit(AlbumContentsCell& cell, unsigned column, const char* refusal);
    // With nothing chosen the warning, and false; else the import's common start and counts.
    bool beginImport(const char* nothingChosen);
    // The thumbnail JPEG (quality 0.7) the store keeps beside an item; none without a picture.
    std::optional<std::vector<std::uint8_t>> thumbnailJPEG(int index);
    // Interface work from a loop: posted to the main thread, or run there while the loop waits.
    void onMain(std::function<void(MediaChooseViewController&)> work, bool wait);
    void restartAutoLockOnMain();
    // A loop begins and ends; the end runs on the main thread, where a waiting way back happens.
    void loopBegan();
    void loopEnded(std::shared_ptr<MediaChooseViewController> self);
    void popToOpener();
    std::string selectedText() const;

    std::shared_ptr<dev::AssetsGroup> assetGroup_;
    std::vector<std::shared_ptr<dev::Asset>> marrayAssets_;
    std::optional<std::int64_t> dataDirId_;
    int mediaChoose_ = kPhotos;
    std::shared_ptr<ui::Label> lblNumOfImageChoose_;
    std::shared_ptr<IndicatorView> indicator_;
    std::atomic<int> currentLoadingItem_{0}, totalSelectItem_{0};
    std::shared_ptr<fnd::OperationQueue> queue_;
    std::atomic<bool> isImportingItem_{false}, isViewDisappear_{false}, bQuitImport_{false};
    TaskId bgTask_ = 0;
    // The quit check of a loop and a resume take it, so that a resume either restarts the loop or
    // lets the running one go on.
    std::mutex importMutex_;
    int loopsRunning_ = 0;           // under importMutex_
    bool goBackWhenLoopEnds_ = false;  // main thread

private:
    mutable std::mutex selectionMutex_;
    std::map<int, std::shared_ptr<const ui::Image>> thumbnails_;
    char backgroundObserver_ = 0;
};
