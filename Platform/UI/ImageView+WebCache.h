#pragma once
// Pictures from the network in image views, through the remote data cache: the view shows a
// placeholder until the picture has come, and a view asked for a new address forgets the old one,
// so a reused table cell never shows the picture of the row it held before.
#include <memory>
#include <string>

namespace ui {

class Image;
class ImageView;

// Shows `placeholder` (none: the view is emptied) and then the picture at `url`; a picture that
// does not come or does not read leaves the placeholder.
void setImageWithURL(ImageView& view, const std::string& url, std::shared_ptr<const Image> placeholder = nullptr);
// The view stops waiting for its picture.
void cancelImageLoad(ImageView& view);

}  // namespace ui
