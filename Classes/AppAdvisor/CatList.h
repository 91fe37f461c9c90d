#pragma once
// An application category of the feed: its banner, description and number of applications.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/KeyedArchiver.h"
#include "Foundation/Value.h"

class CatList : public fnd::KeyedCoding {
public:
    std::int32_t cate_id = 0;
    std::string name;
    std::string icon;  // the banner's address
    std::string desc;
    std::string appnum;  // JSON and coding key "total"

    void setCatList(const fnd::Value& dictionary);
    std::shared_ptr<CatList> copy() const { return std::make_shared<CatList>(*this); }

    std::vector<std::string> codingClasses() const override { return {"CatList"}; }
    void encodeWithCoder(fnd::KeyedArchiver& coder) const override;
    void decodeFrom(fnd::KeyedUnarchiver& coder);
};
