// Sound files: the decoder (WAVE, AIFF, CAF, MP3), the CAF reader, and the duration probe over
// memory and over a file.
#include <cmath>

#include "Device/AudioDecoder.h"
#include "Device/CafFile.h"
#include "Device/MediaAsset.h"
#include "fuzz/FuzzTarget.h"

HALVERN_FUZZ_TARGET(audio) {
    dev::PCMAudio pcm;
    std::string error;
    if (dev::decodeAudio(data, size, pcm, error)) {
        if (pcm.channels < 1 || pcm.frames() == 0 || pcm.samples.size() % std::size_t(pcm.channels) != 0)
            __builtin_trap();
        for (float s : pcm.samples)
            if (!std::isfinite(s)) __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();  // a failure always says why
    }

    dev::caf::File caf;
    if (dev::caf::read(data, size, caf, error)) {
        const auto* end = data + size;
        if (caf.audioData < data || caf.audioData > end || caf.audioSize > std::size_t(end - caf.audioData))
            __builtin_trap();
    }

    const auto inMemory = dev::readPcmLayout(data, size);
    if (inMemory && inMemory->dataOffset + inMemory->dataLength > size) __builtin_trap();
    const auto asFile = dev::MediaAsset(fuzz::writeTemporary("sound", std::string_view(reinterpret_cast<const char*>(data), size)))
                            .pcmLayout();
    if (inMemory.has_value() != asFile.has_value() || (inMemory && inMemory->dataLength != asFile->dataLength))
        __builtin_trap();
    return 0;
}
