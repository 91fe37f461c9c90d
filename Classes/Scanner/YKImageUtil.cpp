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
    dev::PixelBuffer out = dev::PixelBuffer::make(std::max(0, right - left), std::max(0, bottom - top));
    for (int y = 0; y < out.height; ++y)
        std::memcpy(out.row(y), frame.row(top + y) + std::size_t(left) * 4, std::size_t(out.width) * 4);
    return out;
}

dev::PixelBuffer YKImageUtil::imageWithCVImageBufferRef(const dev::PixelBuffer& frame, const ui::Rect& rect) {
    return newImageWithCVImageBufferRef(frame, rect);
}
