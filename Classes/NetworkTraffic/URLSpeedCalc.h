#pragma once
// One download for the speed meter: loads its URL again and again, without any cache, and counts
// the bytes that arrive, until cancelled. A failed load keeps its error and is not retried.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Net/URLResponse.h"

namespace net {
class URLConnection;
}

class URLSpeedCalc : public std::enable_shared_from_this<URLSpeedCalc> {
public:
    ~URLSpeedCalc();

    // Starts loading the URL; an empty URL loads the one held again.
    void calcSpeedOfURL(const std::string& url = {});
    void cancel();

    std::int64_t bytesTotal() const;
    void snapshot();
    std::int64_t bytesSincePreviousSnapshot() const;
    std::optional<net::Error> lastError() const;

    // The connection's callbacks (on the main run loop).
    void didReceiveResponse(const net::URLResponse& response);
    void didReceiveData(std::size_t length);
    void connectionDidFinishLoading();
    void didFailWithError(const net::Error& error);
    // Counts the finished load and starts the same URL again.
    void restartCacling();

private:
    void startLocked();

    mutable std::recursive_mutex lock_;
    bool supportDownloadDelegate_ = false;
    std::optional<net::Error> lastError_;
    std::string url_;
    std::shared_ptr<net::URLConnection> urlConnection_;
    std::int64_t bytesTotal_ = 0;
    std::int64_t bytesSnapshot_ = 0;
    std::int64_t bytesThisConnection_ = 0;
};
