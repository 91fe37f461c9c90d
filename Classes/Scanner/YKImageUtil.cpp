#include "Scanner/YKImageUtil.h"

#include <algorithm>
#include <cmath>
#include <cstring>

dev::PixelBuffer YKImageUtil::newImageWithCVImageBufferRef(const dev::PixelBuffer& frame, const ui::Rect& rect) {
    const int w = int(std::lround(rect.width())), h = int(std::lround(rect.height()));
    int left = (frame.width - w) / 2, top = (frame.height - h) / 2;
    const int right = std::min(frame.width, left + w), bottom = std::min(frame.height, top + h);
    left = std::max(0, left);
    top = std::max(0, top);
    // Each frame's cut-out is made row by row from the frame, with no blank picture filled first:
    // it runs for every camera frame, next to a decode that takes little more than it.
    dev::PixelBuffer out;
    out.width = std::max(0, right - left);
    out.height = std::max(0, bottom - top);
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
