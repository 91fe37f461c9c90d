#include "UI/ImagePickerController.h"

#include <algorithm>
#include <map>

#include "Foundation/Sandbox.h"
#include "UI/BarButtonItem.h"
#include "UI/NavigationBar.h"
#include "UI/StandInScreen.h"

namespace ui {

const char* const MediaTypeImage = "public.image";
const char* const MediaTypeMovie = "public.movie";

namespace {
struct ImagePickerState {
    std::map<ImagePickerSourceType, bool> available{
        {ImagePickerSourceType::PhotoLibrary, true}, {ImagePickerSourceType::Camera, true}, {ImagePickerSourceType::SavedPhotosAlbum, true}};
    std::vector<ImagePickerMediaInfo> library, shots;
    std::weak_ptr<ImagePickerController> current;
};
ImagePickerState& imagePickerState() {
    static ImagePickerState* s = [] {
        fnd::Sandbox::addResetHook([] { imagePickerState() = ImagePickerState{}; });
        return new ImagePickerState;
    }();
    return *s;
}
}  // namespace

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType t) { return imagePickerState().available[t]; }
void ImagePickerController::setSourceTypeAvailable(ImagePickerSourceType t, bool a) { imagePickerState().available[t] = a; }
void ImagePickerController::setLibrary(std::vector<ImagePickerMediaInfo> items) { imagePickerState().library = std::move(items); }
const std::vector<ImagePickerMediaInfo>& ImagePickerController::library() { return imagePickerState().library; }
void ImagePickerController::setCameraShots(std::vector<ImagePickerMediaInfo> shots) { imagePickerState().shots = std::move(shots); }
std::shared_ptr<ImagePickerController> ImagePickerController::current() { return imagePickerState().current.lock(); }

ImagePickerController::ImagePickerController() {}

std::vector<ImagePickerMediaInfo> ImagePickerController::offeredItems() const {
    const auto& source = sourceType == ImagePickerSourceType::Camera ? imagePickerState().shots : imagePickerState().library;
    std::vector<ImagePickerMediaInfo> out;
    for (auto& item : source)
        if (std::find(mediaTypes.begin(), mediaTypes.end(), item.mediaType) != mediaTypes.end()) out.push_back(item);
    return out;
}

void ImagePickerController::loadView() {
    // The list is made when the picker shows, with the source and media types set by then.
    std::vector<StandInScreen::Row> rows;
    for (auto& item : offeredItems()) {
        ImagePickerMediaInfo chosen = item;
        rows.push_back({item.title, item.mediaType, [this, chosen] { pick(chosen); }});
    }
    const char* title = sourceType == ImagePickerSourceType::Camera ? "Camera"
                        : sourceType == ImagePickerSourceType::SavedPhotosAlbum ? "Saved Photos"
                                                                                : "Photos";
    auto list = std::make_shared<StandInScreen>(title, std::vector<std::string>{}, rows);
    list->navigationItem().setRightBarButtonItem(
        BarButtonItem::withSystemItem(BarButtonSystemItem::Cancel, [this](BarButtonItem&) { cancel(); }));
    setViewControllers({list});
    NavigationController::loadView();
}

void ImagePickerController::viewDidAppear(bool animated) {
    NavigationController::viewDidAppear(animated);
    imagePickerState().current = std::static_pointer_cast<ImagePickerController>(shared_from_this());
}

void ImagePickerController::pick(const ImagePickerMediaInfo& info) {
    auto keep = shared_from_this();
    if (imagePickerState().current.lock().get() == this) imagePickerState().current.reset();
    if (pickerDelegate_) pickerDelegate_->imagePickerControllerDidFinishPickingMediaWithInfo(*this, info);
}

void ImagePickerController::cancel() {
    auto keep = shared_from_this();
    if (imagePickerState().current.lock().get() == this) imagePickerState().current.reset();
    if (pickerDelegate_) pickerDelegate_->imagePickerControllerDidCancel(*this);
}

}  // namespace ui
