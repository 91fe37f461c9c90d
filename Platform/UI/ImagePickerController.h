#pragma once
// The system's image picker, stood in for over the device's photo library: the library source
// lists the albums (saved photos first) and then an album's items as a grid of thumbnails; the
// saved-photos source shows the saved photos' items straight away; the camera source shows what
// is before the camera and takes the shots tests and the simulator queue, one a press of its
// shutter. The chosen item goes to the delegate: a photo with its picture, a movie as a copy in
// the sandbox's tmp folder, each library item with its library address. The picker never closes
// itself: its delegate dismisses it (a library pick leaves it open).
//
// While the app is denied the photos, the library sources show the system's notice instead of
// items. Thumbnails are labelled with the item's file name, so scripts tap them by name.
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
    std::string title;      // shown in the picker
    std::string mediaType;  // MediaTypeImage or MediaTypeMovie
    std::shared_ptr<const Image> originalImage;  // null for a photo that is no picture
    std::shared_ptr<const Image> editedImage;
    std::string mediaURL;      // a movie's file (a copy the app may move or delete)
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
    // What the camera takes next, in turn: a picture file (a photo) or a video file (a movie),
    // read when the shot is taken; a shot of a kind the picker does not offer waits for a picker
    // that does.
    static void queueCameraShot(const std::string& file);
    static void clearCameraShots();
    static std::size_t queuedCameraShots();
    static std::shared_ptr<ImagePickerController> current();

    ImagePickerSourceType sourceType = ImagePickerSourceType::PhotoLibrary;
    std::vector<std::string> mediaTypes{MediaTypeImage};
    bool allowsEditing = false;
    double videoMaximumDuration = 600;
    ImagePickerControllerDelegate* pickerDelegate() const { return pickerDelegate_; }
    // Not owned (the phone's picker shares one delegate with its navigation side).
    void setPickerDelegate(ImagePickerControllerDelegate* d) { pickerDelegate_ = d; }

    void pick(const ImagePickerMediaInfo& info);
    void cancel();
    // The camera's shutter: takes the next queued shot of an offered kind; false when none waits.
    bool takeShot();
    void viewDidAppear(bool animated) override;

private:
    ImagePickerControllerDelegate* pickerDelegate_ = nullptr;
};

}  // namespace ui
