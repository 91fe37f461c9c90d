#pragma once
// Loopback stand-in of the app feed: GET /intf/ios/?action=NAME&... answers the six actions of the
// advisor (lists of a category type and mode, categories, daily picks, one application's details,
// search, hot words) as JSON from the catalogue of FeedCatalogue.h, and serves the pictures it
// names under /art/ from a folder that the feed-art tool draws. Addresses in replies name the host
// the request was sent to.
//
// Replies follow the feed's conventions: a request it cannot read (an unknown action, a missing or
// bad parameter) fails as a whole (top-level "error_no" "-1"); an unknown category or application
// is marked empty (the reply object's "error_no" "-1"); a page past the end holds an empty list.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Kit/FailNext.h"
#include "Kit/LoopbackService.h"

namespace svc {

class AppFeedService : public LoopbackService {
public:
    explicit AppFeedService(std::string artFolder = defaultArtFolder());
    ~AppFeedService() override;

    // The next feed request gets, instead of its answer: Code, a reply whose top-level "error_no"
    // is "-CODE" (so 1 is a failed reply); NoReply, a transfer that breaks off; Corrupt, a body
    // that is no JSON. A failure that names its request hits the next request of that kind (see
    // requestNames), whatever comes first; one that names a raw query hits that very request.
    void failNext(Failure f) { fail_.set(f); }
    // The kinds of feed request, by action: "list" (getAppList, getRecommendApps), "categories",
    // "daily", "app" (getAppInfo), "search" and "hotwords".
    static const std::vector<std::string>& requestNames();
    // The path of the feed's requests, and the kind of one by its raw query ("" when none).
    static constexpr const char* kFeedPath = "/intf/ios/";
    static std::string requestKind(const std::string& rawQuery);
    // The newest day of the daily picks ("yyyy-MM-dd"); by default today on the process clock in
    // the device's zone.
    void setToday(std::string date);
    std::size_t feedRequestCount() const;

    static std::string defaultArtFolder();
    // The JSON the feed answers to a raw query, with pictures under `base`; nothing for a request
    // that gets no JSON.
    std::string answer(const std::string& rawQuery, const std::string& base) const;

private:
    Reply feed(const RecordedRequest& r);
    Reply art(const RecordedRequest& r) const;
    std::string today() const;

    std::string artFolder_;
    FailNext fail_;
    mutable std::mutex mutex_;
    std::string today_;
    std::size_t feedRequests_ = 0;
};

}  // namespace svc
