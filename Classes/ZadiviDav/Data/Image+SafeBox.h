#pragma once
// The vault's image operations: rescaling into a canvas (stretch, fit inside or fill), the
// 75 x 75-point thumbnail and the 320 x 480-point full-screen copy stored beside every picture,
// the orientation transform, opening a stored picture or video thumbnail, and the button faces
// and guide pictures of the vault's lists.
//
// Sizes are points; a canvas is made in pixels (points times the main screen's scale for the
// rescales, times the icon's scale for buttons and guides) and drawn at scale 1, so the result's
// pixel size is the canvas size.
#include <memory>
#include <optional>
#include <string>

#include "UI/Color.h"
#include "UI/Geometry.h"

#include "Foundation/Value.h"

namespace dev {
class VideoReader;
}
namespace ui {
class Image;
}

// ---- Rescaling ----

// aspect NO stretches the picture over the canvas; aspect YES with fit YES shows all of it,
// centred between bars of the background colour; aspect YES with fit NO fills the canvas, centred,
// cutting the overflow off. An image turned by its orientation comes out upright.
std::shared_ptr<ui::Image> rescaleImageWithSize(const ui::Image& self, ui::Size size, bool aspectFit, bool fit,
                                                const ui::Color& backgroundColor);
// The same drawing for an explicit size in points (the bitmap is the caller's).
std::shared_ptr<ui::Image> drawRescaledImage(const ui::Image& image, double width, double height, bool aspectFit, bool fit,
                                             const ui::Color& fillColor);
// 75 x 75 filled, on clear.
std::shared_ptr<ui::Image> thumbImage(const ui::Image& self);
// The image itself when it is smaller than 320 x 480 points in area; else 320 x 480 with the whole
// picture inside, on black.
std::shared_ptr<const ui::Image> fullScreenImage(const std::shared_ptr<const ui::Image>& self);
std::shared_ptr<ui::Image> initFullScreenImageWithOriginal(const std::shared_ptr<ui::Image>& image);
std::shared_ptr<ui::Image> initThumbImageWithOriginal(const ui::Image& image);

// The transform that turns a canvas of `size` pixels so that a bitmap stored in the image's
// orientation draws upright, in the y-up space of the phone's bitmap contexts.
ui::Transform transformForOrientation(const ui::Image& self, ui::Size size);
void orientationTransform(ui::Transform* out, int orientation, double width, double height);

// ---- Stored pictures (types 0 original, 1 full-screen copy, 2 thumbnail: in-place head files;
// 3 video thumbnail: a container file) ----

// Null when the name is absent, the type is 4 or more (the code untouched), or the file cannot be
// read or decoded (the reader's code set).
std::shared_ptr<ui::Image> imageWithName(const std::optional<std::string>& name, const std::string& key, int imageType,
                                         int* errCode);
// The thumbnail JPEG kept beside a video: its first frame, or the bundle's video picture.
fnd::Data videoThumbnailData(dev::VideoReader* reader);
// Types 0-2 only; null (an image with no content) for no name or another type.
std::shared_ptr<ui::Image> initImageWithName(const std::optional<std::string>& name, const std::string& key,
                                             int imageType, int* errCode);

// ---- Button faces and guide pictures ----

// The icon and the title centred together with 20 pixels between them, the title in the bold
// system font of titleFont points, on a canvas of btnSize.
std::shared_ptr<ui::Image> getButtionImageWithIcon(const std::shared_ptr<ui::Image>& icon, const std::string& title,
                                                   double titleFont, const ui::Color& txtColor, ui::Size btnSize);
// The picture an empty vault list shows: icon, indicator under it, arrow near the bottom.
std::shared_ptr<ui::Image> getGuideImageWithIcon(const std::shared_ptr<ui::Image>& icon,
                                                 const std::shared_ptr<ui::Image>& indicator,
                                                 const std::shared_ptr<ui::Image>& arrow, double topMargin,
                                                 double btmMargin, double gapIconIndicator, double gapBtmArrow,
                                                 ui::Size contentSize);
