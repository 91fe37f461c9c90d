#pragma once
// The video chooser: each ticked video is copied into the vault's video folder through one 1 MiB
// buffer and enciphered there in place by the store, one import at a time on the chooser's serial
// queue; an album holds at most 500 videos.
#include "ZadiviDav/Controllers/MediaChooseViewController.h"

class VideoChooseViewController : public MediaChooseViewController {
public:
    static constexpr int kMaxVideosInAlbum = 500;
    static constexpr int kPromptTag = 3051, kPromptFailedTag = 3052, kFailedTag = 3053, kCancelTag = 3054;

    std::string className() const override { return "VideoChooseViewController"; }
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    ~VideoChooseViewController() override;

    void albumContentsCellSelectedPhotoAtIndex(AlbumContentsCell& cell, unsigned column) override;
    void addFile() override;
    void btnUpdateCancelClick() override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;
    void applicationEnterBackground() override;
    int numOfBrokenVideo() const { return numOfBrokenVideo_; }

private:
    void queueImport();
    void addVideo(std::shared_ptr<VideoChooseViewController> self);
    // Copies the asset into the video folder; none when the copy failed (nothing is left then).
    std::optional<std::string> exportAsset(const dev::Asset& asset);
    void showImportItemIndicator();
    void showClosingMessages();
    std::atomic<int> numOfBrokenVideo_{0};
};
