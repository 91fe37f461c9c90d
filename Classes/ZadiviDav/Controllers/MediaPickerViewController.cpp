/*
 * Fills a table from the library's enumeration: groups arrive one at a time in assetGroups_, empty
 * ones are filtered out at each arrival, and a null group ends the run and reloads the table. The
 * row count comes from ablumNum_ while the cell and selection callbacks index assetGroups_, so the
 * two must change together. The media type has to be set before the view loads, because the filter
 * is applied as the groups come in.
 */
#include "ZadiviDav/Controllers/MediaPickerViewController.h"

#include "Device/AssetsLibrary.h"
#include "Foundation/Bundle.h"
#include "Foundation/Format.h"
#include "UI/Control.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "ZadiviDav/Controllers/ImageChooseViewController.h"
#include "ZadiviDav/Controllers/VaultScreens.h"
#include "ZadiviDav/Controllers/VideoChooseViewController.h"
#include "ZadiviDav/Views/Media/MediaListView.h"

namespace {
using namespace vaultscreens;
constexpr double kPosterSide = 56;
}  // namespace

MediaPickerViewController::MediaPickerViewController() = default;

MediaPickerViewController::~MediaPickerViewController() {
    if (alertv_) alertv_->dismissUnheard();
    // imagePick_ is null when the view never loaded. The table was given a plain pointer to this
    // object, and the view is shared, so it may live on after the screen.
    if (imagePick_) {
        imagePick_->tvAblum().setDataSource(nullptr);
        imagePick_->tvAblum().setDelegate(nullptr);
    }
}

void MediaPickerViewController::viewDidLoad() {
    BasicViewController::viewDidLoad();
    imagePick_ = std::make_shared<ImagePickView>(view()->bounds());
    setView(imagePick_);
    imagePick_->tvAblum().setDataSource(this);
    imagePick_->tvAblum().setDelegate(this);
    imagePick_->setUpReturnButtonWithTarget(this, [this] { goPreStep(); }, ui::ControlEventTouchUpInside);
    imagePick_->setUpTitle(text("Album"), ui::Font::boldSystemFontOfSize(21), ui::Color::whiteColor());

    assetGroups_.clear();
    library_ = std::make_unique<dev::AssetsLibrary>();
    // The callbacks below capture this. alive_ dies with the screen, so an expired weak pointer
    // tells a late callback to touch nothing.
    std::weak_ptr<bool> alive = alive_;
    library_->enumerateGroupsWithTypes(
        dev::AssetsGroupAll,
        [this, alive](std::shared_ptr<dev::AssetsGroup> group) {
            if (alive.expired()) return;
            // A null group marks the end of the enumeration. ablumNum_ was already brought up to
            // date after the last real group, so the reload sees the full list.
            if (group)
                assetGroups_.push_back(std::move(group));
            else
                imagePick_->tvAblum().reloadData();
            ablumNum_ = getAblumRowNum();
        },
        [this, alive](const dev::AssetsError& error) {
            if (alive.expired()) return;
            if (error.code == dev::kAssetsLibraryAccessUserDeniedError) return goPreStep();
            alertv_ = std::make_shared<ui::AlertView>(text("Error"), fnd::format("%@", {error.description}), this, text("OK"));
            alertv_->show();
        });
}

int MediaPickerViewController::getAblumRowNum() {
    const dev::AssetsFilter filter = mediaType_ == kVideos ? dev::AssetsFilter::AllVideos : dev::AssetsFilter::AllPhotos;
    std::vector<std::shared_ptr<dev::AssetsGroup>> kept;
    for (auto& group : assetGroups_) {
        // The filter has to be set before counting, since numberOfAssets counts just what it lets
        // through: in a photo import an album of 3 videos counts 0 and is dropped. Albums already
        // kept pass again, so the method can run after each arrival.
        group->setAssetsFilter(filter);
        if (group->numberOfAssets() > 0) kept.push_back(group);
    }
    assetGroups_ = std::move(kept);
    return int(assetGroups_.size());
}

std::shared_ptr<ui::TableViewCell> MediaPickerViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    auto cell = table.dequeueReusableCellWithIdentifier("Cell");
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Cell");
    if (ip.row < 0 || std::size_t(ip.row) >= assetGroups_.size()) return cell;
    const auto& group = assetGroups_[std::size_t(ip.row)];
    group->setAssetsFilter(mediaType_ == kVideos ? dev::AssetsFilter::AllVideos : dev::AssetsFilter::AllPhotos);
    cell->textLabel()->setText(fnd::format("%@ (%d)", {group->name(), long(group->numberOfAssets())}));
    auto poster = group->posterImage();
    // The second argument is the scale: a poster 112 pixels wide gets 112 / 56 = 2 and so shows 56
    // points wide. Without a poster the image is cleared, because a reused cell may still carry
    // another album's.
    cell->imageView()->setImage(poster ? ui::Image::imageWithBitmap(*poster, poster->width / kPosterSide) : nullptr);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

void MediaPickerViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    table.deselectRowAtIndexPath(ip, true);
    if (ip.row < 0 || std::size_t(ip.row) >= assetGroups_.size()) return;
    std::shared_ptr<MediaChooseViewController> chooser;
    if (mediaType_ == kVideos)
        chooser = std::make_shared<VideoChooseViewController>();
    else
        chooser = std::make_shared<ImageChooseViewController>();
    // The chooser gets its target, its album and its kind before the push, so they are in place
    // when its view loads.
    chooser->setDataDirId(dataDirId_);
    chooser->setAssetGroup(assetGroups_[std::size_t(ip.row)]);
    chooser->setMediaChoose(mediaType_ == kVideos ? MediaChooseViewController::kVideos : MediaChooseViewController::kPhotos);
    if (auto* nav = navigationController()) nav->pushViewController(chooser, true);
}

void MediaPickerViewController::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) {
    if (&alert == alertv_.get() && buttonIndex == 0) goPreStep();
}

void MediaPickerViewController::goPreStep() {
    if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}
