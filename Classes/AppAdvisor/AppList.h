#pragma once
// An application in a list of the app feed (list and search replies, favourites), with its keyed
// coding and copying.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/KeyedArchiver.h"
#include "Foundation/Value.h"

class AppInfo;

class AppList : public fnd::KeyedCoding {
public:
    std::int32_t app_id = 0;
    std::string name;
    std::string icon;  // an address beginning "http", or the name of a bundle image
    std::string release_time;
    std::int32_t score = 0;  // half stars, 0 to 10
    std::string price;       // with a three-letter currency prefix
    std::int32_t cate_id = 0;
    std::string company;
    std::int32_t feetype = 0;  // 0 paid, 1 free, 2 limited-time free
    std::string ad_image;
    std::string url;  // the application's store page
    std::string download;
    std::string size;
    bool isCollected = false;  // the local favourite mark; never read from JSON nor stored

    // Fills the record from one JSON object; one without members leaves it unchanged.
    void setAppList(const fnd::Value& dictionary);
    // Fills a list record from a details record (a shown application becoming a favourite).
    void setAppListByInfo(const AppInfo* info);
    // Copies the fields into an existing record (the mark stays the target's).
    void copyApp(AppList& target) const;
    // A new record of this record's class.
    virtual std::shared_ptr<AppList> copy() const;

    std::vector<std::string> codingClasses() const override { return {"AppList"}; }
    void encodeWithCoder(fnd::KeyedArchiver& coder) const override;
    void decodeFrom(fnd::KeyedUnarchiver& coder);
};
