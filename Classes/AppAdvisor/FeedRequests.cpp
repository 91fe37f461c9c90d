/*
 * Puts together the feed's request addresses as plain strings, and the two folder paths, without
 * sending anything or keeping state. Each address grows from actionBase(), and the numbers go in
 * unchecked, so a valid page is the caller's part.
 */
#include "AppAdvisor/FeedRequests.h"

#include "AppShell/ServiceHosts.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "Net/URLEscape.h"

namespace advisor {

// ModeVelto has no case of its own and takes the default, as does an unknown number. The list's
// cache files are named with these texts too, so a changed text leaves files stored under the old
// one unread.
std::string modeText(int mode) {
    switch (mode) {
        case ModeNew: return "new";
        case ModeHot: return "hot";
        default: return "Velto";
    }
}

std::string actionBase() { return ServiceHosts::baseURL(ServiceHosts::Service::AppFeed) + "/intf/ios/?action="; }

std::string appListURL(std::int32_t categoryType, std::uint32_t page, int mode) {
    const std::string paging = "&page=" + std::to_string(page) + "&count=" + std::to_string(kPageSize) + "&mode=" + modeText(mode);
    // Type 0, page 2, ModeHot ends in
    // "getAppList&cate_id=0&page=2&count=20&mode=hot&feetype=4&device=iphone"; only this form
    // carries "feetype".
    if (categoryType == 0) return actionBase() + "getAppList&cate_id=0" + paging + "&feetype=4&device=iphone";
    return actionBase() + "getRecommendApps&cate_id=" + std::to_string(categoryType) + paging + "&device=iphone";
}

std::string categoryListURL(std::int32_t categoryType) {
    return actionBase() + "getCategoryList&cate_id=" + std::to_string(categoryType) + "&device=iphone";
}

std::string dailyRecommendURL(std::int32_t page) {
    return actionBase() + "getDailyRecommend&page=" + std::to_string(page) + "&count=" + std::to_string(kPageSize) + "&device=iphone";
}

std::string appInfoURL(std::int32_t appId) { return actionBase() + "getAppInfo&app_id=" + std::to_string(appId) + "&device=iphone"; }

// The keyword is joined in as it stands: an unescaped "&" would begin a new parameter.
std::string searchURL(const std::string& escapedKeyword, std::int32_t page) {
    return actionBase() + "search&keywords=" + escapedKeyword + "&page=" + std::to_string(page) + "&count=" +
           std::to_string(kPageSize) + "&device=iphone";
}

// The service decodes the value whole, so everything outside the unreserved set is escaped: a raw
// "#" would end the address there and "[" or "]" are not allowed in a query at all.
std::string escapeKeyword(const std::string& keyword) { return net::percentEscapeComponent(keyword); }

std::string recommendAppFolder() { return fnd::path::join(fnd::Sandbox::library(), "RecommendApp"); }
std::string configurationFolder() { return fnd::path::join(fnd::Sandbox::library(), "Configuration"); }

}  // namespace advisor
