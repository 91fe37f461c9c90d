#pragma once
// The photo chooser: each ticked photo is read whole and handed to the vault store with its
// thumbnail, in a background task; the closing messages count the photos that were no picture and
// offer the advice to delete the imported photos from the library.
#include "ZadiviDav/Controllers/MediaChooseViewController.h"

class ImageChooseViewController : public MediaChooseViewController {
public:
    static constexpr int kPromptFailedTag = 2050, kPromptTag = 2049, kFailedTag = 2016, kCancelTag = 3569;

    std::string className() const override { return "ImageChooseViewController"; }
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    void albumContentsCellSelectedPhotoAtIndex(AlbumContentsCell& cell, unsigned column) override;
    void addFile() override;
    void btnUpdateCancelClick() override;
    void cancelImportItem();
    void showMessageWhenImportDone();
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;
    void applicationEnterBackground() override;
    int numOfBrokenPhotos() const { return numOfBorkenPhotos_; }

private:
    void addPic(std::shared_ptr<ImageChooseViewController> self);
    void startImportTask();
    void resumeImport();
    void showImportLoadingIndicator();
    std::atomic<int> numOfBorkenPhotos_{0};
};
