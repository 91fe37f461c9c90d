#include "ZadiviDav/Data/AudioDataInfo.h"

#include "ZadiviDav/Data/MutableData+SafeBox.h"

fnd::Data AudioDataInfo::serialize() const {
    using namespace AudioDataRecord;
    fnd::Data out;
    appendUInt16(out, uid.value_or(0), kUid);
    appendUInt16(out, formatID.value_or(0), kFormatId);
    appendData(out, formatData, kFormatData);
    appendData(out, audioFileData, kAudioFileData);
    if (!audioFileName.empty() && !audioSampleRate.empty()) {
        appendString(out, audioFileName, kAudioFileName);
        appendData(out, audioSampleRate, kAudioSampleRate);
    }
    if (audioBitRate) appendUInt8(out, *audioBitRate ? 1 : 0, kAudioBitRate);
    return out;
}
