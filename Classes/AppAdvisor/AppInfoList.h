#pragma once
// A daily recommendation: an application of the list with the day it was recommended, a comment,
// a picture and its place in that day.
#include "AppAdvisor/AppList.h"

class AppInfoList : public AppList {
public:
    std::string recommend_time;  // "yyyy-MM-dd"
    std::string recommend_comment;
    std::string recommend_image;  // an address beginning "http", or the name of a bundle image
    std::int32_t recommend_num = 0;

    // Fills the list part, then the daily fields.
    void setAppInfoList(const fnd::Value& dictionary);
    void setAppExtentionInfo(const fnd::Value& dictionary);
    // Copying keeps the favourite mark too.
    std::shared_ptr<AppList> copy() const override;

    std::vector<std::string> codingClasses() const override { return {"AppInfoList", "AppList"}; }
    void encodeWithCoder(fnd::KeyedArchiver& coder) const override;
    void decodeFrom(fnd::KeyedUnarchiver& coder);
};
