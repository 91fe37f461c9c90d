#pragma once
// The photos of one vault album as a grid of four a row: add photos (the camera, or an import; see
// PhotoAdding), open one full screen, and in edit mode export the selected photos to the device's
// saved photos one after another (or mail one), move them to another album, or delete them. When
// it opens it reports an import or export of this album that was cut short the last time.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "UI/ActionSheet.h"
#include "ZadiviDav/Controllers/MediaListViewController.h"
#include "ZadiviDav/Controllers/PhotoAdding.h"

namespace dev {
struct AssetsError;
}

class ImageShowViewController : public MediaListViewController, public ui::ActionSheetDelegate, public PhotoAddingHost {
public:
    static constexpr int kExportOneTag = 1986, kExportManyTag = 524, kDeleteTag = 1023;
    static constexpr int kExportDoneTag = 3085, kCancelExportTag = 7658, kExportErrorTag = 9000;

    ImageShowViewController();
    ~ImageShowViewController() override;
    std::string className() const override { return "ImageShowViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;
    void applicationDidEnterBackground() override;
    void applicationWillResignActive() override {}

    // ---- Buttons and taps ----
    void changeEditCancelStatus();
    void changeEditingStatus(bool editing);
    void AddOrExportItem();
    void importOrDeleteItem();
    void btnMoveClick();
    void albumContentsCellSelectedPhotoAtIndex(AlbumContentsCell& cell, unsigned column) override;
    void refreshSelectedIndicator();

    // ---- Export, mail and delete ----
    void showExportActionSheet();
    void exportItemsToUserAblum(int position);
    void imageDidFinishSaving(const std::optional<dev::AssetsError>& error);
    void showImageExportDoneAlert();
    void showCancelExportConfirmAlert();
    void btnCancelExportClick();
    void showDeleteActionSheet();
    void deleteItems();
    // The thumbnail, full-screen and full-size files of a picture.
    static std::vector<std::string> getDeleteFilePath(const store::ObjectPtr& picture);
    void btnUpdateCancelClick() override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    // ---- Adding ----
    BasicViewController& addingScreen() override { return *this; }
    std::int64_t addingDirId() override { return dirId(); }
    void importStarted() override { MediaListViewController::addFile(); }
    void photoCaptured(bool stored) override;
    void photoImported(const store::ObjectPtr& row) override;
    void reloadImportedPhotos() override { reloadImporedPic(); }
    void importStopped() override { reloadImageWihtImportItems(); }
    void reloadImporedPic();
    void reloadImageWihtImportItems();
    PhotoAdding& adding() { return *adding_; }

    bool isExporting() const { return isImportExportImage_; }
    int exportedCount() const { return currentLoadingPic_; }
    ui::Button* btnMove() const { return btnMove_.get(); }

protected:
    void getItemInfos() override;
    void selectItem(int index) override;
    void displayComposerSheet() override;

private:
    void layoutBarForEditing(bool editing);
    void leaveEditMode();
    void startExport();
    void finishExport();
    store::ObjectPtr selectedPhoto(int position) const;

    std::shared_ptr<ui::Button> btnMove_;
    int numImageToImport_ = 0;
    bool isImportExportImage_ = false, isPressExportCancelBtn_ = false, exportInterrupted_ = false;
    bool bIsAscending_ = false;
    std::mutex importItemsMutex_;
    std::vector<store::ObjectPtr> marrayImportItems_;  // under importItemsMutex_
    std::unique_ptr<PhotoAdding> adding_;
};
