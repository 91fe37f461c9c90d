#pragma once
// The request forms of the app feed: one GET to the advisor server's "/intf/ios/" whose query
// starts with "action=" and the action's name, its parameters in a fixed order, "device=iphone"
// last; pages count from 1, twenty items a page. Also the folders the advisor keeps its files in.
#include <cstdint>
#include <string>

namespace advisor {

constexpr int kPageSize = 20;
// List modes and the texts the feed takes for them.
enum ListMode { ModeNew = 0, ModeHot = 1, ModeVelto = 2 };
std::string modeText(int mode);

// The text up to and including "action=".
std::string actionBase();
// A list of a category type: getAppList for type 0 (limited-time free), else getRecommendApps.
std::string appListURL(std::int32_t categoryType, std::uint32_t page, int mode);
std::string categoryListURL(std::int32_t categoryType);
std::string dailyRecommendURL(std::int32_t page);
std::string appInfoURL(std::int32_t appId);
// The keyword already escaped (see escapeKeyword).
std::string searchURL(const std::string& escapedKeyword, std::int32_t page);
// The search text for a query value: every UTF-8 byte outside letters, digits and "-", ".",
// "_", "~" as its %XX code.
std::string escapeKeyword(const std::string& keyword);

// "Library/RecommendApp" (list caches) and "Library/Configuration" (favourites, search log).
std::string recommendAppFolder();
std::string configurationFolder();

}  // namespace advisor
