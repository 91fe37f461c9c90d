#include "UI/ImageView+WebCache.h"

#include <map>

#include "Net/RemoteDataCache.h"
#include "UI/Image.h"
#include "UI/ImageView.h"

namespace ui {

namespace {

struct PendingImage {
    std::weak_ptr<View> view;
    net::RemoteDataCache::Ticket ticket = 0;
};

// The load each view waits for; main thread only.
std::map<const ImageView*, PendingImage>& pendingImages() {
    static auto* pending = new std::map<const ImageView*, PendingImage>;
    return *pending;
}

}  // namespace

void cancelImageLoad(ImageView& view) {
    auto& pending = pendingImages();
    auto it = pending.find(&view);
    if (it == pending.end()) return;
    net::RemoteDataCache::shared().cancel(it->second.ticket);
    pending.erase(it);
}

void setImageWithURL(ImageView& view, const std::string& url, std::shared_ptr<const Image> placeholder) {
    cancelImageLoad(view);
    // Views that went away leave their entries behind; sweep them here.
    auto& pending = pendingImages();
    std::erase_if(pending, [](const auto& entry) { return entry.second.view.expired(); });
    view.setImage(std::move(placeholder));
    if (url.empty()) return;
    std::weak_ptr<View> weak = view.weak_from_this();
    const ImageView* key = &view;
    // A memory hit answers inside dataForURL, before the ticket is known: it then needs no entry.
    auto answered = std::make_shared<bool>(false);
    const auto ticket = net::RemoteDataCache::shared().dataForURL(url, [weak, key, answered](const std::optional<fnd::Data>& data) {
        *answered = true;
        auto v = std::static_pointer_cast<ImageView>(weak.lock());
        if (!v) return;
        pendingImages().erase(key);
        if (!data) return;
        if (auto image = Image::imageWithData(*data)) v->setImage(image);
    });
    if (!*answered) pending[key] = PendingImage{weak, ticket};
}

}  // namespace ui
