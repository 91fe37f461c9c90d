#pragma once
// The default lists of the application bundle, shown before a list's first reply: each a property
// list whose root dictionary holds one array of dictionaries in the feed's JSON keys.
#include <optional>
#include <string>

#include "Foundation/Value.h"

class RecommendDefaultData {
public:
    // "recommend_new" ("Recommend_New"): list items of the must-have tab.
    std::optional<fnd::Array> getRecommendDefaultData();
    // "recommend_cate" ("Recommend_Cate"): categories; nothing calls it.
    std::optional<fnd::Array> getCateRecommendDefaultData();
    // "recommend_delay" ("Recommend_Delay"): daily items of the daily tab.
    std::optional<fnd::Array> getDelayRecommendDefaultData();

    static std::string getDefaultDataPathWithPlistName(const std::string& name);
    static std::optional<fnd::Value> getDefaultDataPathWithFileName(const std::string& name);

    // The last list read.
    const fnd::Array& arrayRecommend() const { return arrayRecommend_; }

private:
    std::optional<fnd::Array> read(const std::string& name, const std::string& key);
    fnd::Array arrayRecommend_;
};
