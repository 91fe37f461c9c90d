#pragma once
// The vault's photo albums: a grid of album tiles, three a row, each with its cover (the newest
// picture's thumbnail), name and number of pictures, then a tile that makes a new album. An album
// opens its photo grid. Edit mode selects albums to delete, or exactly one to rename; the default
// album, always first, can be neither. Add photos brings photos into the default album (the
// camera, or an import; see PhotoAdding).
//
// Covers are deciphered on a loader queue of two and kept by file name for the screen's life;
// album deletions run one at a time on a queue of their own behind the loading layer. Both hand
// their results to the main thread and never wait for it.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Store/ManagedObject.h"
#include "UI/ActionSheet.h"
#include "UI/AlertView.h"
#include "UI/TableView.h"
#include "ZadiviDav/Controllers/BasicViewController.h"
#include "ZadiviDav/Controllers/PhotoAdding.h"
#include "ZadiviDav/Views/Base/UIAlbumNameInput.h"
#include "ZadiviDav/Views/Media/AlbumLayerCell.h"

namespace fnd {
class OperationQueue;
}
class IndicatorView;
class PicSafeView;

class PictureSafeViewController : public BasicViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public AlbumLayerCellDelegate,
                                  public UIAlbumNameInputDelegate,
                                  public ui::ActionSheetDelegate,
                                  public ui::AlertViewDelegate,
                                  public PhotoAddingHost {
public:
    PictureSafeViewController();
    ~PictureSafeViewController() override;
    std::string className() const override { return "PictureSafeViewController"; }
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override {
        return o == ui::InterfaceOrientation::Portrait;
    }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void applicationWillResignActive() override {}
    void applicationDidEnterBackground() override;

    // ---- The grid ----
    // The rows of three: the albums (the default one first, then by creation time in the store's
    // order) and the add tile, a null item, always the very last.
    void getAlbumArrayInfo();
    void updateAlbumShow();
    void creatAlbumTableView();
    int numberOfRowsInSection(ui::TableView&, int) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) override;
    void albumLayerCellDidSelectAlbumAtIndex(AlbumLayerCell& cell, int column) override;
    void loadImageWithPara(ui::IndexPath row, std::vector<std::string> names);
    void reloadCellWithIndexPath(ui::IndexPath row);

    // ---- Edit mode ----
    // The controller's own edit state, so that a caller holding any view controller reaches it.
    void setEditing(bool editing, bool animated) override;
    void editOrCancelOnAlbum() { setEditing(!isEditing(), true); }
    void showSelectedAlbums();

    // ---- Albums ----
    void creatAlbumFolder();
    void renameAlbum();
    std::optional<bool> keyBoardShouldReturn(UIAlbumNameInput& input, ui::TextField& field) override;
    std::optional<ui::KeyboardType> keyBoardType(UIAlbumNameInput&) override { return ui::KeyboardType::Default; }
    std::optional<ui::KeyboardAppearance> keyBoardAppearance(UIAlbumNameInput&) override {
        return ui::KeyboardAppearance::Default;
    }
    void deleteAlbumFolder();
    void checkTimesCreatNewAlbums();
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;

    // ---- Messages ----
    using BasicViewController::showAlertViewWithMessage;
    // An alert without delegate; "alert" and "OK" when no title or button is given.
    void showAlertViewWithMessage(const std::string& message, const std::optional<std::string>& title,
                                  const std::optional<std::string>& button);
    void showIndicatorWarningWithMessage(const std::string& text);
    void hideIndicatorWarning();
    void creatIndicator(const std::string& text);

    // ---- Adding photos ----
    void btnUpdateCancelClick() override;
    BasicViewController& addingScreen() override { return *this; }
    std::int64_t addingDirId() override { return 0; }
    void photoCaptured(bool stored) override;
    void reloadImportedPhotos() override;
    void importStopped() override { reloadImportedPhotos(); }
    PhotoAdding& adding() { return *adding_; }

    PicSafeView& picSafeView() const { return *picSafeView_; }
    const std::vector<std::vector<store::ObjectPtr>>& albumLayers() const { return marrayAlbumLayers_; }
    const std::set<int>& selection() const { return mdictAlbumDirInfos_; }
    const store::ObjectPtr& albumNeedRename() const { return albumNeedRename_; }
    UIAlbumNameInput* albumInput() const { return albumInput_.get(); }
    IndicatorView* indicatorWarning() const { return indicatorWarning_.get(); }
    const std::map<std::string, std::shared_ptr<const ui::Image>>& coverCache() const { return mdictCaches_; }

private:
    // Albums and the add tile: the grid's item count.
    int itemCount() const;
    store::ObjectPtr albumAt(int index) const;
    void openNameInput(const char* placeholder);
    void updateUIAfterDelete();
    void closeNameInput();
    void refreshEditButtons();

    std::shared_ptr<PicSafeView> picSafeView_;
    std::vector<std::vector<store::ObjectPtr>> marrayAlbumLayers_;
    std::set<int> mdictAlbumDirInfos_;
    store::ObjectPtr albumNeedRename_;
    std::shared_ptr<UIAlbumNameInput> albumInput_;
    std::shared_ptr<ui::AlertView> alertView_;
    std::shared_ptr<ui::ActionSheet> deleteAlbumsActionSheet_;
    std::shared_ptr<fnd::OperationQueue> queue_, queueLoadImage_;
    std::map<std::string, std::shared_ptr<const ui::Image>> mdictCaches_;
    std::shared_ptr<IndicatorView> indicatorWarning_;
    std::shared_ptr<std::atomic<bool>> isEnterBackground_ = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<PhotoAdding> adding_;
    char exitObserver_ = 0;
};
