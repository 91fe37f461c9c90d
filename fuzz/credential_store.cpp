// The credential store file (scrambled typed records) as the vault reads it on first access.
#include "Foundation/FileManager.h"
#include "fuzz/FuzzTarget.h"
#include "ZadiviDav/Data/AudioDataInfoManager.h"
#include "ZadiviDav/Data/String+SafeBox.h"

HALVERN_FUZZ_TARGET(credential_store) {
    const fnd::Data file(data, data + size);
    if (auto plain = AudioDataInfoManager::deserialize(file))
        if (plain->size() + 2 != size) __builtin_trap();
    fnd::FileManager::createDirectory(coreDataFolderPath());
    fnd::FileManager::writeFile(fnd::path::join(coreDataFolderPath(), "AppDataInfos.db"), file, false);
    // A backup left beside it by a save that finished: the store is read back before it goes.
    fnd::FileManager::writeFile(fnd::path::join(coreDataFolderPath(), "AppDataInfos1.db"), file, false);
    auto& m = AudioDataInfoManager::sharedAudioDataInfoManager();
    m.isAudioFormat(2);
    m.getAudioDataInfoWithFormat(2);
    return 0;
}
