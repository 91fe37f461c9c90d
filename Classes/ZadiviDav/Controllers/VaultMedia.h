#pragma once
// What the vault's album and video screens share: whether the photo library may be read or
// written, the loading layer they lay over a system picker, the mail and message results and the new-message
// link of the mail application, and the name a picked or recorded video takes in the vault.
#include <memory>
#include <optional>
#include <string>

#include "UI/Geometry.h"
#include "UI/MailComposeViewController.h"
#include "UI/MessageComposeViewController.h"
#include "UI/SavedPhotosAlbum.h"

namespace ui {
class Image;
class View;
}

namespace vaultmedia {

// The import road's question: the photo library's own answer when it gives one, else the location
// service's (which the library needed before it had a permission of its own); neither answering
// means no.
bool photoLibraryMayBeRead();
// An export may start: the library gives no answer on the permission, or it is granted.
bool photoLibraryMayBeWritten();
// The app's own loading layer over a picker's view: made once (clear, `size` from the top left,
// tagged `tag`, an indicator of 200 x 50 and `type` tagged `tag` + 1), put into `view`, showing
// `text` with its spinner running.
void showLoadingLayerInView(std::shared_ptr<ui::View>& layer, ui::View& view, ui::Size size, int tag,
                            const std::string& text, int type);
// A vault picture into the saved photos; a picture that did not read (none) is a save that failed,
// told on the main run loop like any other.
void savePictureToSavedPhotos(std::shared_ptr<const ui::Image> picture, ui::SavedPhotosCompletion done);
// The message that tells how a mail or a text message ended; none for a cancelled one, which is
// not told.
std::optional<std::string> mailResultText(ui::MailComposeResult result);
std::optional<std::string> messageResultText(ui::MessageComposeResult result);
// "mailto:?subject=SUBJECT&body=SUBJECT", escaped as UTF-8.
std::string mailtoURL(const std::string& subject);
// A vault video's file name: a new unique name with the picked file's extension when that is 1 to
// 5 ASCII letters or digits, else with "MOV".
std::string videoFileName(const std::string& pickedPath);

}  // namespace vaultmedia
