// PNG and JPEG decoding into bitmaps.
#include "fuzz/FuzzTarget.h"
#include "UI/Image.h"

// Reads the pixel in the last column and row, where a bitmap smaller than its reported size would
// be overrun.
HALVERN_FUZZ_TARGET(image) {
    auto image = ui::Image::imageWithData(ui::Image::Bytes(data, data + size));
    if (image && image->pixelWidth() > 0 && image->pixelHeight() > 0)
        image->pixelAt(image->pixelWidth() - 1, image->pixelHeight() - 1);
    return 0;
}
