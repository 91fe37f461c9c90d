#include "CallIntercepter/SearchSpam.h"

#include "CallIntercepter/CISettings.h"
#include "CallIntercepter/SpamFile.h"
#include "Foundation/Bundle.h"
#include "Foundation/FileManager.h"
#include "Foundation/Format.h"

std::optional<std::string> SearchSpam::searchSpamData(std::string_view number) {
    std::string path = CISettings::sharedSettings().filePathForLocalSpamList();
    if (!fnd::FileManager::fileExists(path)) path = fnd::Bundle::main().pathForResource("spam", "dat");
    SpamRecord record;
    if (path.empty() || searchSpamFile(number, path, record) != 0) return std::nullopt;
    if (record.markCount >= 10000) return fnd::format("超过1万人标记为%@", {record.label});
    return fnd::format("已被%d人标记为%@", {record.markCount, record.label});
}
