/*
 * Computes the fields of an AppList from an index, so the same index gives the same record in
 * every run. The list builder calls the single-record builder for 0 up to n - 1, and an n of zero
 * or less gives an empty list.
 */
#pragma once
// Application records as the feed sends them, numbered so that each differs from the next.
#include <memory>
#include <string>

#include "AppAdvisor/TBInterface.h"

namespace bench {

inline std::shared_ptr<AppList> appRecord(int i) {
    auto r = std::make_shared<AppList>();
    r->app_id = 1000 + i;
    r->name = "Pathlet Maps 离线地图 " + std::to_string(i);
    r->icon = "http://feed.halvern.example/art/icon/" + std::to_string(1000 + i) + ".png";
    // The remainder keeps the day between 10 and 29, two digits and valid in May: i = 25 gives
    // 2013-05-15.
    r->release_time = "2013-05-" + std::to_string(10 + i % 20);
    r->score = i % 11;
    r->price = "CNY" + std::to_string(i % 30);
    r->cate_id = 101 + i % 6;
    r->company = "Pebble Works";
    r->feetype = i % 3;
    r->ad_image = "http://feed.halvern.example/art/banner/102.jpg";
    r->url = "itms-apps://itunes.apple.com/app/id" + std::to_string(600001000 + i);
    r->download = std::to_string(1000 + i * 37);
    r->size = std::to_string(5 + i % 40) + ".3MB";
    return r;
}

inline Records<AppList> appRecords(int n) {
    Records<AppList> out;
    for (int i = 0; i < n; ++i) out.push_back(appRecord(i));
    return out;
}

}  // namespace bench
