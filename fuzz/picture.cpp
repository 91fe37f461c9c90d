// The device's pictures: a JPEG decoded at a reduced scale or a PNG, then the library's square
// thumbnail of it.
#include "Device/Picture.h"
#include "fuzz/FuzzTarget.h"

HALVERN_FUZZ_TARGET(picture) {
    if (auto picture = dev::decodePicture(data, size, 16)) {
        dev::Bitmap thumb = dev::squareThumbnail(*picture, 16);
        if (!thumb.empty()) (void)thumb.pixels.back();
    }
    return 0;
}
