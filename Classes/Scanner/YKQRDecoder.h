#pragma once
// The barcode decoder with QR codes as its only symbology. It decodes on the calling thread (the
// camera's frame queue) and tells its delegate on the main queue.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Device/PixelBuffer.h"
#include "UI/Geometry.h"

class YKQRDecoder;

class YKQRDecoderDelegate {
public:
    virtual ~YKQRDecoderDelegate() = default;
    virtual void decoderDidDecodeImage(YKQRDecoder& decoder, const std::string& text) = 0;
    virtual void decoderFailedToDecodeImage(YKQRDecoder& decoder, const std::string& reason) {
        (void)decoder, (void)reason;
    }
};

class YKQRDecoder : public std::enable_shared_from_this<YKQRDecoder> {
public:
    // The delegate is looked up on the main queue when the result gets there.
    void setDelegate(std::weak_ptr<YKQRDecoderDelegate> delegate) { delegate_ = std::move(delegate); }
    void clearDelegate() { delegate_.reset(); }

    // Decodes the part `subset` of the image; true when it held a QR code. The delegate hears of
    // the result later, on the main queue; without a delegate nothing is posted.
    bool decodeImage(const dev::PixelBuffer& image, const ui::Rect& subset);
    // The text of the one QR code in that part of the image, or none.
    static std::optional<std::string> read(const dev::PixelBuffer& image, const ui::Rect& subset);
    // The text of byte-mode bytes that name no character set, given the decoder's own reading of
    // them: ASCII and UTF-8 as the decoder reads them (unless the UTF-8 puts CJK characters inside
    // Latin words and a single-byte set reads the bytes cleanly), others by textOfUnmarkedBytes.
    static std::string textOfByteMode(std::string_view bytes, const std::string& decoderReading);
    // The text of byte-mode bytes that name no character set and are not UTF-8, given the
    // decoder's own reading of them: the set is detected, with that reading as a hint.
    static std::string textOfUnmarkedBytes(std::string_view bytes, const std::string& decoderReading);
    // The text of a code whose bytes carry ECIs, as the decoder gives them with the ECIs in their
    // places (its symbology identifier, each ECI as a backslash and six digits before the bytes it
    // covers, a backslash of the text doubled): each run of bytes converted from the set its ECI
    // names. None when an ECI names no set read here or the bytes are not valid in it.
    static std::optional<std::string> textOfEciBytes(std::string_view bytes);

private:
    std::weak_ptr<YKQRDecoderDelegate> delegate_;
};
