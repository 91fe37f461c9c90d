/*
 * Helpers without state of their own for the screens that move pictures and videos in and out of
 * the vault: permission checks, a loading layer, saving to the photo album, and texts and names.
 * The loading layer belongs to the caller, who passes the same pointer each time so that it is
 * reused.
 */
#include "ZadiviDav/Controllers/VaultMedia.h"

#include "Device/AssetsLibrary.h"
#include "Device/LocationManager.h"
#include "Net/URLEscape.h"
#include "Foundation/RunLoop.h"
#include "TrelvaneWorks/IndicatorView.h"
#include "ZadiviDav/Controllers/MediaChooseViewController.h"
#include "ZadiviDav/Controllers/VaultScreens.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"

namespace vaultmedia {

using vaultscreens::text;

// Only a denial refuses, so a user who has not been asked yet may go on; writing is stricter and
// needs the permission granted wherever the library answers.
bool photoLibraryMayBeRead() {
    if (dev::AssetsLibrary::answersAuthorizationStatus())
        return dev::AssetsLibrary::authorizationStatus() != dev::AuthorizationStatus::Denied;
    if (dev::LocationManager::answersAuthorizationStatus())
        return dev::LocationManager::authorizationStatus() != dev::LocationAuthorizationStatus::Denied;
    return false;
}

bool photoLibraryMayBeWritten() {
    return !dev::AssetsLibrary::answersAuthorizationStatus() ||
           dev::AssetsLibrary::authorizationStatus() == dev::AuthorizationStatus::Authorized;
}

// `size` and `type` count only when the layer and its indicator are first made; later calls change
// just the text and the parent view.
void showLoadingLayerInView(std::shared_ptr<ui::View>& layer, ui::View& view, ui::Size size, int tag,
                            const std::string& text, int type) {
    if (!layer) {
        layer = std::make_shared<ui::View>(ui::Rect({0, 0}, size));
        layer->setBackgroundColor(ui::Color::clear());
        layer->setOpaque(false);
        layer->setTag(tag);
    }
    // A new picker brings another view, so a layer left in the former one is moved over.
    if (layer->superview() != &view) {
        layer->removeFromSuperview();
        view.addSubview(layer);
    }
    // The indicator is found again by its tag: a layer tagged 100 holds one tagged 101. The raw
    // pointer stays good because the layer keeps its subviews.
    auto* indicator = dynamic_cast<IndicatorView*>(layer->viewWithTag(tag + 1));
    if (!indicator) {
        auto made = std::make_shared<IndicatorView>(ui::Rect(0, 0, 200, 50), type);
        made->setTag(tag + 1);
        layer->addSubview(made);
        indicator = made.get();
    }
    indicator->setIndicator(text, true);
    layer->setHidden(false);
}

void savePictureToSavedPhotos(std::shared_ptr<const ui::Image> picture, ui::SavedPhotosCompletion done) {
    if (picture) return ui::ImageWriteToSavedPhotosAlbum(std::move(picture), std::move(done));
    // Posted rather than called here, so `done` never runs before this function has returned.
    fnd::RunLoop::main().post([done = std::move(done)] {
        if (done) done(dev::AssetsError{dev::kAssetsLibraryDataUnavailableError, "The picture cannot be read"});
    });
}

// A cancelled mail leaves the switch without a text, and the empty result tells the caller to show
// nothing.
std::optional<std::string> mailResultText(ui::MailComposeResult result) {
    switch (result) {
    case ui::MailComposeResult::Saved: return text("Mail has already saved");
    case ui::MailComposeResult::Sent: return text("Mail has already sent");
    case ui::MailComposeResult::Failed: return text("Mail sents fail");
    case ui::MailComposeResult::Cancelled: break;
    }
    return std::nullopt;
}

std::optional<std::string> messageResultText(ui::MessageComposeResult result) {
    switch (result) {
    case ui::MessageComposeResult::Sent: return text("Msg has already sent");
    case ui::MessageComposeResult::Failed: return text("Msg sents fail");
    case ui::MessageComposeResult::Cancelled: break;
    }
    return std::nullopt;
}

std::string mailtoURL(const std::string& subject) {
    // Escaping keeps a character such as & in the subject from ending the field early; the one
    // escaped text serves as both subject and body.
    const std::string s = net::percentEscapeComponent(subject);
    return "mailto:?subject=" + s + "&body=" + s;
}

// The picked name itself is dropped, and only its extension is carried over.
std::string videoFileName(const std::string& pickedPath) {
    return SafeBoxDataProvider::getUniqueFileName() + "." + MediaChooseViewController::extensionOfAssetURL(pickedPath).value_or("MOV");
}

}  // namespace vaultmedia
