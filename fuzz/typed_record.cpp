// The typed record format of the credential store, read as a credential and rewritten in place.
#include "fuzz/FuzzTarget.h"
#include "ZadiviDav/Data/AudioDataInfo.h"
#include "ZadiviDav/Data/AudioDataInfoManager.h"

HALVERN_FUZZ_TARGET(typed_record) {
    const fnd::Data records(data, data + size);
    auto& m = AudioDataInfoManager::sharedAudioDataInfoManager();
    if (auto info = m.getAudioInfoWithData(records)) {
        if (info->len != size) __builtin_trap();
        info->serialize();
    }
    AudioDataInfoManager::replaceOldData(records, fnd::Data{1, 2, 3}, AudioDataRecord::kFormatData);
    AudioDataInfoManager::replaceOldData(records, fnd::Data(40, 7), AudioDataRecord::kVersion);
    return 0;
}
