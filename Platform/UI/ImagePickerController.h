#pragma once
// The system's image picker, stood in for: it lists the items tests and the simulator put in its
// library (or, for the camera, the shots they queue) and hands the chosen one to its delegate.
#include <memory>
#include <string>
#include <vector>

#include "UI/NavigationController.h"

namespace ui {

class Image;
class ImagePickerController;

enum class ImagePickerSourceType { PhotoLibrary, Camera, SavedPhotosAlbum };

extern const char* const MediaTypeImage;  // "public.image"
extern const char* const MediaTypeMovie;  // "public.movie"

// What the delegate receives for a chosen item.
struct ImagePickerMediaInfo {
    std::string title;      // shown in the picker's list
    std::string mediaType;  // MediaTypeImage or MediaTypeMovie
    std::shared_ptr<const Image> originalImage;
    std::shared_ptr<const Image> editedImage;
    std::string mediaURL;      // a movie's file
    std::string referenceURL;  // the library's address of the item
};

class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController&, const ImagePickerMediaInfo&) {}
    virtual void imagePickerControllerDidCancel(ImagePickerController&) {}
};

class ImagePickerController : public NavigationController {
public:
    ImagePickerController();
    std::string className() const override { return "ImagePickerController"; }
    void loadView() override;

    static bool isSourceTypeAvailable(ImagePickerSourceType type);
    static void setSourceTypeAvailable(ImagePickerSourceType type, bool available);
    // The device's items: what the library and album sources list, and what the camera takes.
    static void setLibrary(std::vector<ImagePickerMediaInfo> items);
    static const std::vector<ImagePickerMediaInfo>& library();
    static void setCameraShots(std::vector<ImagePickerMediaInfo> shots);
    static std::shared_ptr<ImagePickerController> current();

    ImagePickerSourceType sourceType = ImagePickerSourceType::PhotoLibrary;
    std::vector<std::string> mediaTypes{MediaTypeImage};
    bool allowsEditing = false;
    double videoMaximumDuration = 600;
    ImagePickerControllerDelegate* pickerDelegate() const { return pickerDelegate_; }
    // Not owned (the phone's picker shares one delegate with its navigation side).
    void setPickerDelegate(ImagePickerControllerDelegate* d) { pickerDelegate_ = d; }

    // The items the picker offers now: the library's (or the camera's) of the allowed media types.
    std::vector<ImagePickerMediaInfo> offeredItems() const;
    void pick(const ImagePickerMediaInfo& info);
    void cancel();
    void viewDidAppear(bool animated) override;

private:
    ImagePickerControllerDelegate* pickerDelegate_ = nullptr;
};

}  // namespace ui
