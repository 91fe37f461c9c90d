#pragma once
// The details of one application (the details and share screens).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/KeyedArchiver.h"
#include "Foundation/Value.h"

class AppInfo : public fnd::KeyedCoding {
public:
    std::int32_t app_id = 0;
    std::string name;
    std::string icon;
    std::string release_time;
    std::string score;  // half stars as text
    std::string price;
    std::int32_t cate_id = 0;
    std::string size;
    std::string desc;
    std::vector<std::string> image;  // screenshot addresses
    std::string feetype;             // fee kind as text
    std::string version;
    std::string company;
    std::string url;
    std::string download;
    std::vector<std::string> permission;  // warning codes "1" to "4"
    bool isCollected = false;             // local, not stored

    // Fills the record from the JSON object of "app_info"; one without members leaves it unchanged.
    void setAppInfo(const fnd::Value& dictionary);
    // Escapes the text for an address (commas stay), then cuts it at every comma, keeping empty
    // pieces: "a,,b" gives "a", "", "b".
    static std::vector<std::string> cutString(const std::string& text);
    std::shared_ptr<AppInfo> copy() const;

    std::vector<std::string> codingClasses() const override { return {"AppInfo"}; }
    void encodeWithCoder(fnd::KeyedArchiver& coder) const override;
    void decodeFrom(fnd::KeyedUnarchiver& coder);
};
