/*
 * Answers the feed's GET requests with JSON built from the catalogue, and serves the pictures that
 * this JSON names from a folder on disk. A feed request is counted, may be replaced by a planned
 * failure, and otherwise goes to answer(), which parses the raw query, picks a branch by its
 * action and wraps the result in a two-level envelope. The catalogue is constant, so the only
 * state requests share is the counter, the set day and the planned failures; one mutex guards the
 * first two. That mutex is not recursive and must be free before answer() runs.
 */
#include "AppFeed/AppFeedService.h"

#include <algorithm>
#include <map>

#include "AppFeed/FeedCatalogue.h"
#include "Foundation/Calendar.h"
#include "Foundation/Clock.h"
#include "Foundation/DateFormatter.h"
#include "Foundation/FileManager.h"
#include "Foundation/Text.h"
#include "Foundation/Value.h"
#include "Net/JSON.h"
#include "Net/URLEscape.h"

namespace svc {

namespace {

using Params = std::map<std::string, std::string, std::less<>>;

// The query's parameters, each value percent-decoded; nothing when one does not decode.
std::optional<Params> paramsOf(const std::string& rawQuery) {
    // Only values are decoded; keys are compared as sent. A part without '=' becomes a key with an
    // empty value, and when a key repeats the last value wins, so "page=1&page=2" gives page 2.
    Params out;
    for (const std::string& part : fnd::text::split(rawQuery, "&")) {
        if (part.empty()) continue;
        const auto eq = part.find('=');
        auto value = net::removingPercentEscapes(eq == std::string::npos ? std::string() : part.substr(eq + 1));
        if (!value) return std::nullopt;
        out[part.substr(0, eq)] = *value;
    }
    return out;
}

// A decimal parameter in [lo, hi], or nothing.
std::optional<std::int64_t> number(const Params& p, const char* key, std::int64_t lo, std::int64_t hi) {
    auto it = p.find(key);
    // Twelve characters are enough for any range asked for here (-2147483648 takes eleven) and
    // keep the conversion far from 64-bit overflow. An absent, empty or overlong value gives
    // nothing, just like one out of range, so callers need a single check.
    if (it == p.end() || it->second.empty() || it->second.size() > 12) return std::nullopt;
    for (char c : it->second)
        if ((c < '0' || c > '9') && c != '-') return std::nullopt;
    const std::int64_t v = fnd::text::integerValue(it->second);
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

// A refusal of the whole request: there is no reply object at all, which is how it differs from
// markedEmpty().
fnd::Value failed() {
    fnd::Value v;
    v.set("error_no", "-1");
    return v;
}

fnd::Value reply(const char* object, const char* listKey, fnd::Value list) {
    fnd::Value inner;
    inner.set("error_no", "0");
    if (listKey) inner.set(listKey, std::move(list));
    fnd::Value v;
    v.set("error_no", "0");
    v.set(object, std::move(inner));
    return v;
}

// The request was understood but there is nothing under the id it named: the outer code is still
// "0" and only the inner object carries "-1".
fnd::Value markedEmpty(const char* object) {
    fnd::Value inner;
    inner.set("error_no", "-1");
    fnd::Value v;
    v.set("error_no", "0");
    v.set(object, std::move(inner));
    return v;
}

std::string storePage(const FeedApp& a) { return "itms-apps://itunes.apple.com/app/id" + std::to_string(600000000 + a.id); }

// The key names and value types differ from details() on purpose of the format: here the category
// is "cat_id" and score and feetype go out as numbers, there it is "cate_id" and both are text.
// Sharing one builder would change the JSON of one of them.
fnd::Value listItem(const FeedApp& a, const std::string& base) {
    fnd::Value v;
    v.set("app_id", a.id);
    v.set("name", a.name);
    v.set("icon", base + "/art/icon/" + std::to_string(a.id) + ".png");
    v.set("release_time", a.release);
    v.set("score", a.score);
    v.set("price", a.price);
    v.set("cat_id", a.category);
    v.set("company", a.company);
    v.set("feetype", a.feetype);
    v.set("ad_image", base + "/art/banner/" + std::to_string(a.category) + ".jpg");
    v.set("url", storePage(a));
    v.set("download", a.download);
    v.set("size", a.size);
    return v;
}

fnd::Value details(const FeedApp& a, const std::string& base) {
    std::vector<std::string> shots;
    // Shots are numbered from 1, and art() looks the files up by the same names: application 1001
    // has three, 1001-1.jpg to 1001-3.jpg, joined by commas into one "image" text.
    for (int n = 1; n <= a.screenshots; ++n) shots.push_back(base + "/art/shot/" + std::to_string(a.id) + "-" + std::to_string(n) + ".jpg");
    fnd::Value v;
    v.set("app_id", a.id);
    v.set("name", a.name);
    v.set("icon", base + "/art/icon/" + std::to_string(a.id) + ".png");
    v.set("release_time", a.release);
    v.set("score", std::to_string(a.score));
    v.set("price", a.price);
    v.set("cate_id", a.category);
    v.set("size", a.size);
    v.set("desc", a.desc);
    v.set("image", fnd::text::join(shots, ","));
    v.set("feetype", std::to_string(a.feetype));
    v.set("version", a.version);
    v.set("company", a.company);
    v.set("url", storePage(a));
    v.set("download", a.download);
    v.set("permission", a.permission);
    return v;
}

// One page of a list: items [(page - 1) * count, page * count).
template <class T, class Make>
fnd::Value page(const std::vector<T>& all, std::int64_t pageNumber, std::int64_t count, Make make) {
    fnd::Array out;
    // The callers have already limited the page to 1..1000 and the count to 1..100, so the product
    // is neither negative nor large. With 45 items and a count of 20, page 3 starts at 40 and
    // yields five items; page 4 starts at 60 and yields an empty array.
    const std::size_t from = std::size_t((pageNumber - 1) * count);
    for (std::size_t i = from; i < all.size() && i < from + std::size_t(count); ++i) out.push_back(make(all[i]));
    return fnd::Value(std::move(out));
}

bool containsFolded(const std::string& text, const std::string& word) {
    // Both sides are lowered, so "MAPS" finds "Metro Maps". An empty word would match every text,
    // which is why the search branch refuses empty keywords first.
    return fnd::text::toLower(text).find(fnd::text::toLower(word)) != std::string::npos;
}

std::string dayBefore(const std::string& day, int days) {
    fnd::DateFormatter f;
    f.setDateFormat("yyyy-MM-dd");
    // Parsing and formatting share one zone, and in UTC each day lasts 86400 seconds. In a zone
    // with daylight saving, a subtraction across the change could land on the wrong date. A day
    // that does not parse is returned unchanged.
    f.setTimeZone(fnd::TimeZone::named("UTC").value_or(fnd::TimeZone::defaultTimeZone()));
    auto d = f.dateFromString(day);
    if (!d) return day;
    return f.stringFromDate(d->adding(-86400.0 * days));
}

}  // namespace

AppFeedService::AppFeedService(std::string artFolder) : artFolder_(std::move(artFolder)) {
    on("GET", kFeedPath, [this](const RecordedRequest& r) { return feed(r); });
    for (const char* kind : {"icon", "banner", "shot", "pick"})
        on("GET", std::string("/art/") + kind + "/*", [this](const RecordedRequest& r) { return art(r); });
    setDefaultReply(Reply::text("not found", 404));
}

// The handlers capture this and use the members, so serving has to stop here, before the members
// are destroyed; the base destructor runs only after they are gone.
AppFeedService::~AppFeedService() { stop(); }

// Without the build setting the folder is empty, and art() then answers 404 to each picture
// request while the JSON still names the pictures.
std::string AppFeedService::defaultArtFolder() {
#ifdef HALVERN_FEED_ART_DIR
    return HALVERN_FEED_ART_DIR;
#else
    return {};
#endif
}

// An empty date goes back to the clock, because today() takes an empty today_ as not set.
void AppFeedService::setToday(std::string date) {
    std::lock_guard g(mutex_);
    today_ = std::move(date);
}

std::size_t AppFeedService::feedRequestCount() const {
    std::lock_guard g(mutex_);
    return feedRequests_;
}

std::string AppFeedService::today() const {
    {
        // The lock covers only the copy of the set day; the clock and the formatter are used after
        // it is released.
        std::lock_guard g(mutex_);
        if (!today_.empty()) return today_;
    }
    fnd::DateFormatter f;
    f.setDateFormat("yyyy-MM-dd");
    return f.stringFromDate(fnd::Clock::now());
}

// The kind of a feed request, by its action (see AppFeedService::requestNames).
std::string AppFeedService::requestKind(const std::string& rawQuery) {
    // The values here are the names that requestNames() lists, so a new action with a new kind
    // needs an entry in both. An undecodable query, an absent action and an unknown one all give
    // the empty kind.
    static const std::map<std::string, std::string> kinds = {
        {"getAppList", "list"}, {"getRecommendApps", "list"}, {"getCategoryList", "categories"},
        {"getDailyRecommend", "daily"}, {"getAppInfo", "app"}, {"search", "search"}, {"getHotWords", "hotwords"}};
    const auto params = paramsOf(rawQuery);
    if (!params) return {};
    const auto action = params->find("action");
    if (action == params->end()) return {};
    const auto kind = kinds.find(action->second);
    return kind == kinds.end() ? std::string() : kind->second;
}

const std::vector<std::string>& AppFeedService::requestNames() {
    static const std::vector<std::string> names = {"list", "categories", "daily", "app", "search", "hotwords"};
    return names;
}

Reply AppFeedService::feed(const RecordedRequest& r) {
    {
        // The lock must end with this block: the daily branch of answer() calls today(), which
        // takes the same mutex, and would block on itself if it were still held. Requests that
        // then get a planned failure are counted too.
        std::lock_guard g(mutex_);
        ++feedRequests_;
    }
    if (auto f = fail_.take(requestKind(r.rawQuery), r.rawQuery)) {
        switch (f->kind) {
            case Failure::Kind::NoReply: return Reply::cutShort();
            // The body stops in the middle of a key, so a parser fails although the status is 200.
            case Failure::Kind::Corrupt: return Reply::text("{\"error_no\":\"0\",\"get_", 200);
            case Failure::Kind::Code: return Reply::text("{\"error_no\":\"-" + std::to_string(f->code) + "\"}");
        }
    }
    // Picture addresses are built on the Host header, so the client fetches them from the same
    // address and port it used for the feed.
    Reply reply = Reply::text(answer(r.rawQuery, "http://" + r.header("Host")));
    reply.contentType = "application/json; charset=utf-8";
    return reply;
}

std::string AppFeedService::answer(const std::string& rawQuery, const std::string& base) const {
    auto params = paramsOf(rawQuery);
    if (!params) return net::JSON::stringify(failed());
    const Params& p = *params;
    const auto action = p.find("action");
    if (action == p.end() || p.find("device") == p.end() || p.at("device") != "iphone") return net::JSON::stringify(failed());
    const std::string& name = action->second;
    // The result of feedApp() is dereferenced without a check, so only ids taken from the
    // catalogue may be passed in. The lists, the picks and the search hits all are; an id from the
    // query is not, and getAppInfo checks that one itself.
    auto item = [&](std::int32_t id) { return listItem(*feedApp(id), base); };

    if (name == "getAppList" || name == "getRecommendApps") {
        auto cate = number(p, "cate_id", 0, 1000000), pg = number(p, "page", 1, 1000), count = number(p, "count", 1, 100);
        const auto mode = p.find("mode");
        if (!cate || !pg || !count || mode == p.end()) return net::JSON::stringify(failed());
        std::vector<std::int32_t> ids;
        // The action and the category pick the list together: getAppList knows only category 0,
        // while getRecommendApps takes 10 as the must-have list and any other number as a category
        // id. The mode must be present for both actions, but only getAppList reads it, and
        // whatever is not "hot" sorts by release.
        if (name == "getAppList" && *cate == 0) ids = limitedFreeList(mode->second == "hot");
        else if (name == "getRecommendApps" && *cate == 10) ids = mustHaveList();
        else if (name == "getRecommendApps") ids = categoryList(std::int32_t(*cate));
        // Emptiness is tested before paging. An unknown category is therefore marked empty, while
        // a page past the end of a real list is a success with no items.
        if (ids.empty()) return net::JSON::stringify(markedEmpty("get_app_list_response"));
        return net::JSON::stringify(reply("get_app_list_response", "app_list", page(ids, *pg, *count, item)));
    }
    if (name == "getCategoryList") {
        auto cate = number(p, "cate_id", 0, 1000000);
        if (!cate) return net::JSON::stringify(failed());
        if (*cate != 3) return net::JSON::stringify(markedEmpty("get_cat_list_response"));
        fnd::Array list;
        for (const auto& c : feedCategories()) {
            fnd::Value v;
            v.set("cate_id", c.id);
            v.set("name", c.name);
            v.set("icon", base + "/art/banner/" + std::to_string(c.id) + ".jpg");
            v.set("desc", c.desc);
            // The total is counted from the list that getRecommendApps would page through, so the
            // two agree; it is ten for each category.
            v.set("total", std::to_string(categoryList(c.id).size()));
            list.push_back(std::move(v));
        }
        return net::JSON::stringify(reply("get_cat_list_response", "cate_list", fnd::Value(std::move(list))));
    }
    if (name == "getDailyRecommend") {
        auto pg = number(p, "page", 1, 1000), count = number(p, "count", 1, 100);
        if (!pg || !count) return net::JSON::stringify(failed());
        // Read once for the whole page, so that all its dates count back from the same day even if
        // midnight passes meanwhile.
        const std::string newest = today();
        return net::JSON::stringify(reply("get_daily_recommend_list_response", "daily_recommend_list",
                                          page(feedPicks(), *pg, *count, [&](const FeedPick& pick) {
                                              // A pick is a normal list item with the
                                              // recommendation's fields added. With the newest day
                                              // 2013-06-01, a pick three days back is dated
                                              // 2013-05-29.
                                              fnd::Value v = item(pick.appId);
                                              v.set("recommend_date", dayBefore(newest, pick.daysBack));
                                              v.set("recommend_comment", pick.comment);
                                              v.set("recommend_img", base + "/art/pick/" + std::to_string(pick.appId) + ".jpg");
                                              v.set("recommend_order", pick.order);
                                              return v;
                                          })));
    }
    if (name == "getAppInfo") {
        // The bounds are those of a 32-bit integer, so the cast below loses nothing. A number that
        // fits but belongs to no application is marked empty rather than refused.
        auto id = number(p, "app_id", -2147483648LL, 2147483647LL);
        if (!id) return net::JSON::stringify(failed());
        const FeedApp* a = feedApp(std::int32_t(*id));
        if (!a) return net::JSON::stringify(markedEmpty("get_app_info_response"));
        fnd::Value inner;
        inner.set("error_no", "0");
        inner.set("app_info", details(*a, base));
        fnd::Value v;
        v.set("error_no", "0");
        v.set("get_app_info_response", std::move(inner));
        return net::JSON::stringify(v);
    }
    if (name == "search") {
        auto pg = number(p, "page", 1, 1000), count = number(p, "count", 1, 100);
        const auto keywords = p.find("keywords");
        if (!pg || !count || keywords == p.end() || keywords->second.empty()) return net::JSON::stringify(failed());
        // Hits keep catalogue order, and a match in either the name or the company is enough.
        // "maps" gives 1011, 1012 and 1015.
        std::vector<std::int32_t> ids;
        for (const auto& a : feedApps())
            if (containsFolded(a.name, keywords->second) || containsFolded(a.company, keywords->second)) ids.push_back(a.id);
        if (ids.empty()) return net::JSON::stringify(markedEmpty("get_search_app_list_response"));
        return net::JSON::stringify(reply("get_search_app_list_response", "search_app_list", page(ids, *pg, *count, item)));
    }
    if (name == "getHotWords") {
        fnd::Array words;
        // Each word occurs in at least one application name, so searching for it gives a result;
        // keep that true when changing either side.
        for (const char* w : {"maps", "相机", "音乐", "记账"}) words.emplace_back(w);
        return net::JSON::stringify(reply("get_hot_word_list_response", "hot_word_list", fnd::Value(std::move(words))));
    }
    return net::JSON::stringify(failed());
}

Reply AppFeedService::art(const RecordedRequest& r) const {
    // "/art/<kind>/<file>": only the catalogue's own names, never a path out of the folder.
    const std::string rest = r.path.substr(5);
    // The path matched an "/art/" route, so dropping five characters leaves "icon/1001.png", split
    // here into folder and file. Both parts must pass the component check before they are joined
    // to the art folder.
    const auto slash = rest.find('/');
    if (slash == std::string::npos || artFolder_.empty()) return Reply::withStatus(404);
    const std::string kind = rest.substr(0, slash), file = rest.substr(slash + 1);
    if (!fnd::path::isSafeComponent(kind) || !fnd::path::isSafeComponent(file)) return Reply::withStatus(404);
    auto bytes = fnd::FileManager::readFile(fnd::path::join(fnd::path::join(artFolder_, kind), file), 4u << 20);
    if (!bytes) return Reply::withStatus(404);
    Reply reply = Reply::bytes(std::string(bytes->begin(), bytes->end()));
    reply.contentType = fnd::text::hasSuffix(file, ".png") ? "image/png" : "image/jpeg";
    return reply;
}

}  // namespace svc
