// The app advisor's readers of outside bytes: the feed's six reply shapes, and the cache,
// favourites and search-log files (keyed archives of its records).
#include "AppAdvisor/TBInterface.h"
#include "fuzz/FuzzTarget.h"

HALVERN_FUZZ_TARGET(advisor_feed) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    TBInterface::AnalysisJsonForGetAppList(body);
    TBInterface::AnalysisJsonForGetSearchAppList(body);
    TBInterface::AnalysisJsonForGetAppInfoList(body);
    TBInterface::AnalysisJsonForGetCategoryList(body);
    TBInterface::AnalysisJsonForGetHotWordsList(body);
    if (auto info = TBInterface::AnalysisJsonForGetAppInfo(body); info && *info) {
        // What reads also caches and reads back.
        const std::string path = fuzz::writeTemporary("detail.plist", "");
        if (TBInterface::WriteDataToFile(**info, path, "detail1") && !TBInterface::ReadDataFromFile<AppInfo>(path, "detail1"))
            __builtin_trap();
    }
    const std::string file = fuzz::writeTemporary("cache.plist", body);
    for (const char* key : {"0_new", "recommend_delay", "myfavorites"}) {
        if (auto list = TBInterface::ReadListFromFile<AppList>(file, key)) {
            TBInterface::WriteDataToFile(*list, file, key);
            if (!TBInterface::ReadListFromFile<AppList>(file, key)) __builtin_trap();
        }
    }
    TBInterface::ReadListFromFile<CatList>(file, "3_Velto");
    TBInterface::ReadDataFromFile<AppInfo>(file, "detail1");
    TBInterface::ReadValueFromFile(file, "searchlog");
    return 0;
}
