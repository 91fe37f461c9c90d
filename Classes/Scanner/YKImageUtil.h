#pragma once
// Camera frames to pictures the decoder reads.
#include "Device/PixelBuffer.h"
#include "UI/Geometry.h"

class YKImageUtil {
public:
    // The part of the frame of the rectangle's size, centred in the frame and clipped to it (the
    // rectangle's origin is not used), as a picture of its own.
    static dev::PixelBuffer newImageWithCVImageBufferRef(const dev::PixelBuffer& frame, const ui::Rect& rect);
    static dev::PixelBuffer imageWithCVImageBufferRef(const dev::PixelBuffer& frame, const ui::Rect& rect);
    // That part as a rectangle of the frame, for reading it in place.
    static ui::Rect centredRect(const dev::PixelBuffer& frame, const ui::Rect& rect);
};
