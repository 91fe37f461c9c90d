#pragma once
// Adding photos to a vault album, as the albums screen and an album's photo grid both offer it: the
// "Add photos" sheet; a photo taken with the camera, stored at once; and the import, which goes
// to the vault's own photo-library chooser while the library may be read, and otherwise gathers up
// to 20 photos in the system picker (dressed with a bar that counts them and an Import button)
// and stores them in the background behind the progress panel, which can stop and resume the
// batch. A batch cut short by the vault's lock or by the background leaves the store's
// interrupted-import record (total, handled, album) for the album's grid to report.
//
// The owning screen answers PhotoAddingHost and routes its progress panel's cancel button here.
//
// Threads: the batch runs on a global queue inside a background task; it never waits for the main
// thread, and the main thread never waits for it. Before every photo it looks whether the vault
// locked, the user stopped or the app left the foreground; every photo counts as handled,
// whatever its result, and the batch's outcome follows once every photo is handled.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Store/ManagedObject.h"
#include "UI/ActionSheet.h"
#include "UI/AlertView.h"
#include "UI/ImagePickerController.h"
#include "ZadiviDav/Controllers/BasicViewController.h"

namespace ui {
class Button;
class Image;
class Label;
class View;
}  // namespace ui
class IndicatorView;

class PhotoAddingHost {
public:
    virtual ~PhotoAddingHost() = default;
    // The screen the sheet, the pickers, the alerts and the progress panel belong to.
    virtual BasicViewController& addingScreen() = 0;
    // The album the photos go into.
    virtual std::int64_t addingDirId() = 0;
    // A photo taken with the camera was handled (main thread): stored or not.
    virtual void photoCaptured(bool stored) { (void)stored; }
    // A batch starts (main thread).
    virtual void importStarted() {}
    // A photo of a batch was stored (the batch's thread).
    virtual void photoImported(const store::ObjectPtr& row) { (void)row; }
    // A batch ended, or stopped for lack of room (main thread).
    virtual void reloadImportedPhotos() {}
    // The user stopped a batch (main thread); the question to quit or go on follows.
    virtual void importStopped() {}
};

class PhotoAdding : public ui::ActionSheetDelegate,
                    public ui::AlertViewDelegate,
                    public ui::ImagePickerControllerDelegate,
                    public ui::NavigationControllerDelegate {
public:
    static constexpr int kMaxPhotos = 20;
    static constexpr int kLocationTipTag = 2348, kClosingPromptTag = 2048, kRefusedTag = 2088, kCancelImportTag = 3568;
    // The loading layer over the camera's view.
    static constexpr int kPickerLoadingTag = 800;
    static constexpr double kPickerBarHeight = 44;

    explicit PhotoAdding(PhotoAddingHost& host);
    ~PhotoAdding() override;
    PhotoAdding(const PhotoAdding&) = delete;
    PhotoAdding& operator=(const PhotoAdding&) = delete;

    // The "Add photos" sheet: the camera, or the import.
    void showAddPicsActionSheet();
    void captureToSaveItem();
    void importPhotos();
    void importPhotosWithNoLocation();
    // The progress panel's cancel button: false when no batch was started on this screen.
    bool btnUpdateCancelClick();
    // The app left the foreground or the vault closed: the batch stops before its next photo, and
    // the sheet, the alerts and the picker go without their actions.
    void enterBackground();
    // The sheet and alerts go without their actions (the screen leaves).
    void dismissPopups();

    // ---- The system picker's sides ----
    void imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                            const ui::ImagePickerMediaInfo& info) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;
    void didShowViewController(ui::NavigationController& nav, ui::ViewController& shown, bool animated) override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    // The Import button of the picker's bar: closes the picker and starts the batch.
    void addFile();

    // ---- State ----
    ui::ImagePickerController* picker() const { return ipc_.get(); }
    std::size_t gatheredCount() const;
    ui::Label* lblShowDetail() const { return lblShowDetail_.get(); }
    ui::Button* btnImport() const { return btnImport_.get(); }
    IndicatorView* warning() const { return indicator_.get(); }
    bool batchStarted() const { return itemActionImport_; }
    bool isBatchRunning() const;
    int handled() const { return currentLoadingPic_; }
    int total() const { return numImageToImport_; }
    int refused() const { return numOfBrokenImage_; }
    // Called on the batch's thread after each photo with the number handled (tests pace the batch
    // with it).
    void setPhotoHandledObserver(std::function<void(int handled)> observer) { photoHandled_ = std::move(observer); }

private:
    using Gathered = std::vector<std::pair<std::string, std::shared_ptr<const ui::Image>>>;
    BasicViewController& screen() { return host_.addingScreen(); }
    void saveTakePhotoImage(const ui::ImagePickerMediaInfo& info);
    void showNotEnoughSizeAlert();
    void indicatorWarning(const std::string& text);
    void indicatorStop();
    void showProgress();
    void showOutcome();
    void doneImportingImages();
    void continueImportImage();
    void startBatch();
    void addPic(std::shared_ptr<ui::ViewController> keep);
    void recordInterruption();
    void endTask();
    // Work for the main thread from the batch, run only while the screen is there.
    void onMain(std::function<void(PhotoAdding&)> work);
    std::shared_ptr<ui::AlertView> alert(const std::string& title, const std::string& message, bool delegate,
                                         const std::string& cancel, const std::optional<std::string>& other, int tag);
    void dismissPicker();

    PhotoAddingHost& host_;
    std::shared_ptr<ui::ActionSheet> actionSheetAdd_;
    std::shared_ptr<ui::ImagePickerController> ipc_;
    std::shared_ptr<ui::View> vLoading_;
    std::shared_ptr<ui::Label> lblShowDetail_;
    std::shared_ptr<ui::Button> btnImport_;
    std::shared_ptr<ui::View> importBar_;
    std::shared_ptr<IndicatorView> indicator_;
    std::vector<std::shared_ptr<ui::AlertView>> alerts_;

    mutable std::mutex gatheredMutex_;
    Gathered mdictSelectItem_;  // by reference URL, in the order picked

    // The store lock of the design: the key and stop checks of the batch and the resume.
    mutable std::mutex controlMutex_;
    bool loopRunning_ = false;  // under controlMutex_
    BasicViewController::TaskId bgTask_ = 0;  // under controlMutex_
    std::atomic<int> numImageToImport_{0}, currentLoadingPic_{0}, numOfBrokenImage_{0};
    std::atomic<bool> itemActionImport_{false}, isPressImportCancelBtn_{false}, isEnterBackground_{false};
    std::int64_t batchDirId_ = 0;
    std::function<void(int)> photoHandled_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
