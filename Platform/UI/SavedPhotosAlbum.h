#pragma once
// Saving into the device's saved photos, as the phone's picture and video saving calls do: the
// work runs in the background and the completion comes on the main run loop, with no error on
// success. While the app is denied the photos, every save fails with
// kAssetsLibraryAccessUserDeniedError.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Device/AssetsLibrary.h"

namespace ui {

class Image;

using SavedPhotosCompletion = std::function<void(const std::optional<dev::AssetsError>& error)>;

// The picture as a JPEG among the saved photos; a null picture fails with
// kAssetsLibraryDataUnavailableError.
void ImageWriteToSavedPhotosAlbum(std::shared_ptr<const Image> image, SavedPhotosCompletion completion);
// Whether the file is a video the saved photos take (one the device's video reader opens).
bool VideoAtPathIsCompatibleWithSavedPhotosAlbum(const std::string& path);
// A copy of the video among the saved photos; a file they do not take fails with
// kAssetsLibraryDataUnavailableError.
void SaveVideoAtPathToSavedPhotosAlbum(const std::string& path, SavedPhotosCompletion completion);

}  // namespace ui
