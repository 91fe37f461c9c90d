#pragma once
// The first step of importing into the vault: the device's photo-library albums that hold at least
// one item of the kind being imported, each with its name, count and poster, in the order the
// library reports them. A tapped album opens the chooser of that kind (photos or videos) for it.
// ImagePickerViewController and VideoPickerViewController are the two concrete screens.
//
// Denied access to the photos closes the picker without a message (the screens that open it ask
// first); any other library error shows its description, and its button closes the picker.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UI/AlertView.h"
#include "UI/TableView.h"
#include "ZadiviDav/Controllers/BasicViewController.h"

namespace dev {
class AssetsGroup;
class AssetsLibrary;
}  // namespace dev
class ImagePickView;

class MediaPickerViewController : public BasicViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public ui::AlertViewDelegate {
public:
    enum MediaType { kPhotos = 0, kVideos = 1 };

    MediaPickerViewController();
    ~MediaPickerViewController() override;
    std::string className() const override { return "MediaPickerViewController"; }
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override {
        return o == ui::InterfaceOrientation::Portrait;
    }

    void viewDidLoad() override;

    // Set by the creator before the screen shows: the kind imported and the vault album that
    // receives it (0 the default album).
    int mediaType() const { return mediaType_; }
    void setMediaType(int type) { mediaType_ = type; }
    std::optional<std::int64_t> dataDirId() const { return dataDirId_; }
    void setDataDirId(std::optional<std::int64_t> dirId) { dataDirId_ = dirId; }

    int numberOfRowsInSection(ui::TableView&, int) override { return ablumNum_; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) override;
    void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) override;
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) override;

    void goPreStep();
    // Keeps the albums that hold something of the kind imported: their number.
    int getAblumRowNum();
    const std::vector<std::shared_ptr<dev::AssetsGroup>>& assetGroups() const { return assetGroups_; }
    ImagePickView& imagePick() const { return *imagePick_; }

private:
    std::shared_ptr<ImagePickView> imagePick_;
    std::vector<std::shared_ptr<dev::AssetsGroup>> assetGroups_;
    std::unique_ptr<dev::AssetsLibrary> library_;
    int ablumNum_ = 0;
    int mediaType_ = kPhotos;
    std::optional<std::int64_t> dataDirId_;
    std::shared_ptr<ui::AlertView> alertv_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class ImagePickerViewController : public MediaPickerViewController {
public:
    ImagePickerViewController() { setMediaType(kPhotos); }
    std::string className() const override { return "ImagePickerViewController"; }
};

class VideoPickerViewController : public MediaPickerViewController {
public:
    VideoPickerViewController() { setMediaType(kVideos); }
    std::string className() const override { return "VideoPickerViewController"; }
};
