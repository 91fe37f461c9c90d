#pragma once
// The base of every thumbnail grid screen of the vault (the album photo grid, the video grid and
// the import choosers): the grid as a table of rows of four thumbnails on a MediaListView, the
// thumbnails read from the vault's enciphered files on a loader queue of at most two operations
// into a cache, the multiple selection of edit mode with its indicator strip, and the alerts, mail
// results and return its screens share.
//
// What the items are and how they are read, what a tap outside edit mode does and what the bars'
// buttons do is the subclasses' business: getItemInfos, selectItem and displayComposerSheet are
// their hooks.
//
// Thumbnails: a row asks only for its missing thumbnails; the loader deciphers them off the main
// thread and hands them to the main thread, which keeps the cache and redraws just that row. Going
// back stops the loader (queued batches dropped, the running one ends before its next thumbnail)
// and pops at once: nothing a stopped batch read reaches the screen.
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Store/ManagedObject.h"
#include "UI/ActionSheet.h"
#include "UI/AlertView.h"
#include "UI/MailComposeViewController.h"
#include "UI/TableView.h"
#include "ZadiviDav/Controllers/BasicViewController.h"
#include "ZadiviDav/Views/Media/AlbumContentsCell.h"

namespace fnd {
class OperationQueue;
}
namespace ui {
class ImageView;
class Label;
}  // namespace ui
class MediaListView;
class SafeBoxDataProvider;

class MediaListViewController : public BasicViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public AlbumContentsCellSelectionDelegate,
                                public ui::MailComposeViewControllerDelegate,
                                public ui::AlertViewDelegate {
public:
    enum MediaListType { kPhotos = 0, kVideos = 1 };
    static constexpr int kColumns = 4;
    static constexpr double kThumbnailSide = 77;
    static constexpr int kLocationTipTag = 2348;
    static constexpr int kMailAccountTag = 9001;

    MediaListViewController();
    ~MediaListViewController() override;
    std::string className() const override { return "MediaListViewController"; }
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override {
        return o == ui::InterfaceOrientation::Portrait;
    }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    void setupTitle(const std::string& title, const ui::Font& font, const ui::Color& color);
    bool isDataChanged() const { return isDataChanged_; }
    // Other screens mark the grid below them after they changed its items.
    void setDataChanged(bool changed) { isDataChanged_ = changed; }
    // The album or folder the screen shows.
    const store::ObjectPtr& dirInfos() const { return dirInfos_; }
    void setDirInfos(store::ObjectPtr dirInfos) { dirInfos_ = std::move(dirInfos); }
    std::int64_t dirId() const { return dirInfos_ ? dirInfos_->valueForKey("dirId").asInt(0) : 0; }

    // ---- The grid ----
    int numberOfRowsInSection(ui::TableView&, int) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) override;
    std::optional<ui::TableViewCellEditingStyle> editingStyleForRowAtIndexPath(ui::TableView&, ui::IndexPath) override {
        return ui::TableViewCellEditingStyle::None;
    }
    // The thumbnail name of an item: its file name, for a video without its extension.
    std::string thumbnailName(const store::ObjectPtr& item) const;

    // ---- Thumbnails ----
    // Queues one batch that reads the missing thumbnails of a row, unless the loader was stopped.
    void loadImageWithPara(ui::IndexPath row, std::vector<std::string> names);
    void reloadCellWithIndexPath(ui::IndexPath row);
    // The thumbnails read so far, by thumbnail name (main thread).
    const std::map<std::string, std::shared_ptr<const ui::Image>>& thumbnailCache() const { return mdictCaches_; }
    // Batches queued or running.
    std::size_t pendingThumbnailBatches() const;

    // ---- Selection ----
    void albumContentsCellSelectedPhotoAtIndex(AlbumContentsCell& cell, unsigned column) override;
    void createSelectedIndicator();
    void showSelectedIndicator();

    void back();

    // ---- Alerts and mail ----
    // Shows the alert and keeps it with the screen's others, to be closed when the screen goes.
    std::shared_ptr<ui::AlertView> createAlertView(const std::string& title, const std::string& message,
                                                   ui::AlertViewDelegate* delegate, const std::string& cancelTitle,
                                                   const std::optional<std::string>& otherTitle, int tag);
    void messageShow(const std::string& text);
    void showGuideUserOpenLocationAlert();
    void explorToEmail();
    void launchMailAppOnDevice();
    void mailComposeControllerDidFinish(ui::MailComposeViewController& composer, ui::MailComposeResult result,
                                        const std::string& error) override;
    // Every alert shown through createAlertView loses its delegate and goes, without animation.
    void dismissAlerts();
    // Shows the sheet in the screen's view and keeps it with the screen's others.
    void showActionSheet(const std::shared_ptr<ui::ActionSheet>& sheet);
    // Every kept sheet loses its delegate and goes with its cancel button, without animation.
    void dismissActionSheets();

    // The common start of an import: data changed, counts and flags cleared, the auto-lock stopped.
    virtual void addFile();
    // The guide picture in the grid's place while there is no item, and the bar's Edit button only
    // while there are some.
    void showGuideWhenEmpty();
    // A short text in the loading layer for 2 s.
    void showNotice(const std::string& message);

    MediaListView& mediaListView() const { return *mediaListView_; }
    std::set<int>& selectedItems() { return mdictSelectItem_; }
    const std::vector<store::ObjectPtr>& itemInfos() const { return marrItemInfos_; }
    bool isEditMode() const { return bEditMode_; }
    ui::ImageView& selectedIndicator() const { return *imgvSelectedNumBg_; }
    ui::Label& selectedIndicatorLabel() const { return *lblSelectedNum_; }

protected:
    // A row from the reuse pool, or a new one of four thumbnails `gap` apart from `margin`; in
    // the table's edit state.
    std::shared_ptr<AlbumContentsCell> dequeueRow(ui::TableView& table, double gap, ui::Point margin);

    // ---- Hooks ----
    virtual void getItemInfos() {}
    virtual void selectItem(int index) { (void)index; }
    virtual void displayComposerSheet() {}

    std::shared_ptr<MediaListView> mediaListView_;
    SafeBoxDataProvider* dataProvider_ = nullptr;
    std::vector<store::ObjectPtr> marrItemInfos_;
    std::map<std::string, std::shared_ptr<const ui::Image>> mdictCaches_;
    std::set<int> mdictSelectItem_;
    bool bEditMode_ = false;
    int mediaListType_ = kPhotos;
    std::vector<std::shared_ptr<ui::AlertView>> marrAlertView_;
    std::vector<std::shared_ptr<ui::ActionSheet>> marrActionSheet_;
    store::ObjectPtr dirInfos_;
    std::shared_ptr<ui::MailComposeViewController> picker_;
    int currentLoadingPic_ = 0, numOfBrokenImage_ = 0;
    bool isPressImportCancelBtn_ = false, isEnterBackground_ = false;

private:
    bool isDataChanged_ = false;
    std::shared_ptr<fnd::OperationQueue> queueLoadImage_;
    // The loader's stop flag, shared with its operations.
    std::shared_ptr<std::atomic<bool>> shouldStopThread_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<ui::ImageView> imgvSelectedNumBg_;
    std::shared_ptr<ui::Label> lblSelectedNum_;
};
