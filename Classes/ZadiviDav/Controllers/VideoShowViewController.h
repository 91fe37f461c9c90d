#pragma once
// The vault's videos: a grid of four a row with their durations over the vault's one video
// folder (made, named "My video", the first time). Videos are added by recording with the camera
// or by choosing one in the system picker, and stored enciphered in place; a tap plays one from a
// plain copy deciphered once into the vault's temporary folder (which goes when the vault locks);
// edit mode exports one video to the saved photos or deletes videos.
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "UI/ActionSheet.h"
#include "UI/ImagePickerController.h"
#include "ZadiviDav/Controllers/MediaListViewController.h"

namespace dev {
struct AssetsError;
}
namespace fnd {
struct Notification;
}
namespace ui {
class MoviePlayerViewController;
}

class VideoShowViewController : public MediaListViewController,
                                public ui::ActionSheetDelegate,
                                public ui::ImagePickerControllerDelegate,
                                public ui::NavigationControllerDelegate {
public:
    static constexpr int kExportTag = 524, kDeleteTag = 1023, kExportDoneTag = 3001, kDeleteOriginalTag = 9527;
    static constexpr int kPickerLoadingTag = 1000;

    VideoShowViewController();
    ~VideoShowViewController() override;
    std::string className() const override { return "VideoShowViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void applicationDidEnterBackground() override;
    void applicationWillResignActive() override {}

    // ---- Buttons and taps ----
    void changeEditCancelStatus();
    void AddOrExportItem();
    void importOrDeleteItem();
    void albumContentsCellSelectedPhotoAtIndex(AlbumContentsCell& cell, unsigned column) override;
    void refreshSelectedIndicator();
    void showAddVideosActionSheet();

    // ---- Adding ----
    void captureToSaveItem();
    void importVideosWithNoLocation();
    void imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                            const ui::ImagePickerMediaInfo& info) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;
    void didShowViewController(ui::NavigationController& nav, ui::ViewController& shown, bool animated) override;
    // Stores the picked or recorded file; the picker closes after it, stored or not.
    void saveVideoWithUrl(const std::string& path);
    void showDeleteOriginalAlert();

    // ---- Playing ----
    void playVideo(const std::string& path);
    void myMovieFinishedCallback(const fnd::Notification& notification);
    void getVideoFileFailed();
    void getVideoFailedWithNoSpaceError();
    ui::MoviePlayerViewController* player() const { return videoVC_.get(); }

    // ---- Export and delete ----
    void showExportActionSheet();
    void videoDidFinishSaving(const std::optional<dev::AssetsError>& error);
    void exportItemsDone();
    void exportVideoFail();
    void exportVideoCanNot();
    void exportFailWithNoSpaceError();
    void deleteItems();
    // The thumbnail and video files of a video.
    static std::vector<std::string> getDeleteFilePath(const store::ObjectPtr& video);
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    ui::ImagePickerController* imagePicker() const { return imagePick_.get(); }
    // Playing or exporting: the work of the background thread is running or its report is due.
    bool isWorking() const { return working_ > 0; }

protected:
    void getItemInfos() override;
    void selectItem(int index) override;

private:
    // The video folder, made when there is none.
    store::ObjectPtr videoFolder();
    void layoutMiddleButton(bool editing);
    void leaveEditMode();
    void startExport();
    // Deciphers a stored video into its plain copy unless the copy is there: 0, or the code.
    static int plainCopy(const std::string& fileName, const std::string& plain);
    // The end of every export: its task closed and the auto-lock back.
    void endExport();
    void failExport(const char* message);
    void hideIndicatorInPicker();
    void dismissPicker();
    void exportItemsToUserAblum(const std::string& fileName);
    void decryptFile(const std::string& fileName);
    // A background thread's report, run on the main thread while the screen is there.
    void onMain(std::function<void(VideoShowViewController&)> work);

    std::shared_ptr<ui::MoviePlayerViewController> videoVC_;
    std::shared_ptr<ui::ImagePickerController> imagePick_;
    std::shared_ptr<ui::ActionSheet> actionSheetAdd_;
    std::shared_ptr<ui::View> pickerLoading_;
    std::atomic<bool> isCapture_{false}, isViewDisappear_{false};
    std::atomic<int> working_{0};
    TaskId bgTask_ = 0;
    char playerObserver_ = 0;
};
