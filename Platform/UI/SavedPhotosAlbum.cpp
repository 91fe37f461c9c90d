#include "UI/SavedPhotosAlbum.h"

#include "Device/VideoReader.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/FileManager.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"
#include "Foundation/Uuid.h"
#include "UI/Image.h"

namespace ui {

namespace {
// The quality the saved photos keep a picture at.
constexpr double kSavedPictureQuality = 0.92;

dev::AssetsError saveError(int code, std::string description) { return {code, std::move(description)}; }

// Runs `save` in the background and hands its outcome to the completion on the main run loop.
void inBackground(std::function<std::optional<dev::AssetsError>()> save, SavedPhotosCompletion completion) {
    fnd::DispatchQueue::global()->async([save = std::move(save), completion = std::move(completion)] {
        std::optional<dev::AssetsError> error;
        if (dev::AssetsLibrary::authorizationStatus() != dev::AuthorizationStatus::Authorized)
            error = saveError(dev::kAssetsLibraryAccessUserDeniedError, "User denied access");
        else
            error = save();
        fnd::RunLoop::main().post([completion, error] {
            if (completion) completion(error);
        });
    });
}
}  // namespace

void ImageWriteToSavedPhotosAlbum(std::shared_ptr<const Image> image, SavedPhotosCompletion completion) {
    inBackground(
        [image]() -> std::optional<dev::AssetsError> {
            const Image::Bytes jpeg = image ? image->jpegData(kSavedPictureQuality) : Image::Bytes{};
            if (jpeg.empty()) return saveError(dev::kAssetsLibraryDataUnavailableError, "The picture cannot be written");
            // Named as the camera names its pictures; the name stays only as the photo's title.
            const std::string folder = fnd::path::join(fnd::Sandbox::tmp(), "saving." + fnd::makeUuidString());
            const std::string file = fnd::path::join(folder, "IMG.JPG");
            std::optional<dev::AssetsError> error;
            std::string why;
            if (!fnd::FileManager::createDirectory(folder, true) || !fnd::FileManager::writeFile(file, jpeg))
                error = saveError(dev::kAssetsLibraryDataUnavailableError, "The picture cannot be written");
            else if (!dev::AssetsLibrary::addToSavedPhotos(file, &why))
                error = saveError(dev::kAssetsLibraryDataUnavailableError, why);
            fnd::FileManager::removeItem(folder);
            return error;
        },
        std::move(completion));
}

bool VideoAtPathIsCompatibleWithSavedPhotosAlbum(const std::string& path) { return dev::VideoReader::open(path) != nullptr; }

void SaveVideoAtPathToSavedPhotosAlbum(const std::string& path, SavedPhotosCompletion completion) {
    inBackground(
        [path]() -> std::optional<dev::AssetsError> {
            std::string why;
            if (!VideoAtPathIsCompatibleWithSavedPhotosAlbum(path))
                return saveError(dev::kAssetsLibraryDataUnavailableError, "The video is not compatible");
            if (!dev::AssetsLibrary::addToSavedPhotos(path, &why)) return saveError(dev::kAssetsLibraryDataUnavailableError, why);
            return std::nullopt;
        },
        std::move(completion));
}

}  // namespace ui
