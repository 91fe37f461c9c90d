/*
 * Finds a bundled property list by name, parses it and takes one array from its root, keeping a
 * copy of the last array read.
 */
#include "AppAdvisor/RecommendDefaultData.h"

#include "Foundation/Bundle.h"
#include "Foundation/PropertyList.h"

std::string RecommendDefaultData::getDefaultDataPathWithPlistName(const std::string& name) {
    return fnd::Bundle::main().pathForResource(name, "plist");
}

// Returns the parsed contents, not a path; an empty path means the bundle has no such list.
std::optional<fnd::Value> RecommendDefaultData::getDefaultDataPathWithFileName(const std::string& name) {
    const std::string path = getDefaultDataPathWithPlistName(name);
    if (path.empty()) return std::nullopt;
    return fnd::plist::readFile(path);
}

std::optional<fnd::Array> RecommendDefaultData::read(const std::string& name, const std::string& key) {
    auto root = getDefaultDataPathWithFileName(name);
    // A missing list or a key without an array returns here, before arrayRecommend_ is touched, so
    // the earlier list stays.
    if (!root || !(*root)[key].isArray()) return std::nullopt;
    arrayRecommend_ = (*root)[key].asArray();
    return arrayRecommend_;
}

std::optional<fnd::Array> RecommendDefaultData::getRecommendDefaultData() { return read("recommend_new", "Recommend_New"); }
std::optional<fnd::Array> RecommendDefaultData::getCateRecommendDefaultData() { return read("recommend_cate", "Recommend_Cate"); }
std::optional<fnd::Array> RecommendDefaultData::getDelayRecommendDefaultData() { return read("recommend_delay", "Recommend_Delay"); }
