#pragma once
// The loopback app feed's catalogue: sixty applications in six categories, with the lists, the daily
// picks and the texts the service answers from, and the colours its pictures are drawn in. Made
// once, the same in every run.
#include <cstdint>
#include <string>
#include <vector>

namespace svc {

struct FeedCategory {
    std::int32_t id = 0;
    std::string name, desc;
    std::uint32_t colour = 0;  // 0xRRGGBB of its banner
};

struct FeedApp {
    std::int32_t id = 0;
    std::string name, company;
    std::int32_t category = 0;
    std::int32_t feetype = 0;  // 0 paid, 1 free, 2 limited-time free
    std::string price;
    std::int32_t score = 0;
    std::string download, size, release, version, desc;
    int screenshots = 0;
    std::string permission;
    std::uint32_t colour = 0;  // 0xRRGGBB of its icon
    // The text the icon carries (the first word of the name).
    std::string mark;
};

// One daily recommendation: the application and how many days before the newest day it was made.
struct FeedPick {
    std::int32_t appId = 0;
    int daysBack = 0;
    int order = 1;
    std::string comment;
};

const std::vector<FeedCategory>& feedCategories();
const std::vector<FeedApp>& feedApps();
const FeedApp* feedApp(std::int32_t id);
// 45 days of picks, newest first.
const std::vector<FeedPick>& feedPicks();

// The limited-time-free list ("new" by release, "hot" by downloads), the must-have list and a
// category's list, as application ids in list order.
std::vector<std::int32_t> limitedFreeList(bool hot);
std::vector<std::int32_t> mustHaveList();
std::vector<std::int32_t> categoryList(std::int32_t category);

}  // namespace svc
