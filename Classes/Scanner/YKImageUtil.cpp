/*
 * Cuts a centred part out of a camera frame: centredRect works out the clipped rectangle, and
 * newImageWithCVImageBufferRef copies its rows into a new buffer.
 */
#include "Scanner/YKImageUtil.h"

#include <algorithm>
#include <cmath>
#include <cstring>

ui::Rect YKImageUtil::centredRect(const dev::PixelBuffer& frame, const ui::Rect& rect) {
    const int w = int(std::lround(rect.width())), h = int(std::lround(rect.height()));
    const int left = std::max(0, (frame.width - w) / 2), top = std::max(0, (frame.height - h) / 2);
    // The far edges start from the unclamped offset, so an oversized rectangle is clipped on both
    // sides. With a frame 100 wide and a rectangle of 140 the offset is -20: left becomes 0, right
    // is min(100, 120) = 100.
    const int right = std::min(frame.width, (frame.width - w) / 2 + w), bottom = std::min(frame.height, (frame.height - h) / 2 + h);
    return {double(left), double(top), double(std::max(0, right - left)), double(std::max(0, bottom - top))};
}

dev::PixelBuffer YKImageUtil::newImageWithCVImageBufferRef(const dev::PixelBuffer& frame, const ui::Rect& rect) {
    const ui::Rect part = centredRect(frame, rect);
    const int left = int(part.x()), top = int(part.y());
    // Made row by row from the frame, with no blank picture filled first.
    dev::PixelBuffer out;
    out.width = int(part.width());
    out.height = int(part.height());
    // The copy is packed at four bytes a pixel, whatever the row stride of the frame.
    out.bytesPerRow = out.width * 4;
    out.bytes.reserve(std::size_t(out.bytesPerRow) * std::size_t(out.height));
    for (int y = 0; y < out.height; ++y) {
        const std::uint8_t* from = frame.row(top + y) + std::size_t(left) * 4;
        out.bytes.insert(out.bytes.end(), from, from + out.bytesPerRow);
    }
    return out;
}

dev::PixelBuffer YKImageUtil::imageWithCVImageBufferRef(const dev::PixelBuffer& frame, const ui::Rect& rect) {
    return newImageWithCVImageBufferRef(frame, rect);
}
