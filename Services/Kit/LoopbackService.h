#pragma once
// A small HTTP service on 127.0.0.1 for tests and the simulator: it listens on an ephemeral port,
// serves only requests that name it by that address, logs the latest requests as they arrived and
// answers with programmed or rule-based replies.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace svc {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct RecordedRequest {
    std::string method;
    std::string path;      // without the query
    std::string rawQuery;  // the text after "?", exactly as sent (no percent-decoding, "+" stays "+")
    HeaderList headers;
    std::string body;

    // Case-insensitive header lookup; empty when absent.
    std::string header(std::string_view name) const;
    // The raw query split at "&" and the first "=", with nothing decoded; empty when absent.
    std::string queryValue(std::string_view key) const;
};

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    HeaderList headers;
    // Answer only after this long (stop() cuts the wait short); lets clients meet their time-outs.
    std::chrono::milliseconds delay{0};
    // The connection closes after the body, short of the length announced (see cutShort).
    bool breaksOff = false;

    static Reply text(std::string body, int status = 200);
    static Reply bytes(std::string body, int status = 200);  // application/octet-stream
    static Reply withStatus(int status);
    // The body gzip-compressed, with "Content-Encoding: gzip".
    static Reply gzipped(std::string_view body, std::string contentType = "text/plain");
    // A reply whose connection closes before the body it announced: the client sees the transfer
    // fail, as when the network drops in the middle of an answer.
    static Reply cutShort();
};

class LoopbackService {
public:
    using Handler = std::function<Reply(const RecordedRequest&)>;

    LoopbackService();
    // Stops. A subclass whose rules use its own members calls stop() in its own destructor, so
    // no request is answered while those members are being destroyed.
    virtual ~LoopbackService();
    LoopbackService(const LoopbackService&) = delete;
    LoopbackService& operator=(const LoopbackService&) = delete;

    // Binds 127.0.0.1 on a port the system chooses and serves on a thread of its own.
    bool start();
    // Closes the port, cuts pending delays short and waits for the serving thread.
    void stop();
    bool isRunning() const;
    int port() const;
    std::string baseURL() const;  // "http://127.0.0.1:<port>"

    // Programmed replies answer the next requests in order, ahead of any rule.
    void enqueueReply(Reply reply);
    // A rule answers requests with this method ("" for any) and exact path, or, for a path ending
    // in "/*", every path under that folder; later rules win.
    void on(std::string method, std::string path, Handler handler);
    // What a request that no programmed reply or rule answers gets (404 "not found" unless set).
    void setDefaultReply(Reply reply);

    // The log, oldest first: the latest 256 requests at most, fewer when their bodies together
    // pass 8 MiB (the newest is always there).
    std::vector<RecordedRequest> requests() const;
    // Requests recorded since the start or the last clearRequests, also those the log let go.
    std::size_t requestCount() const;
    std::optional<RecordedRequest> lastRequest() const;
    // Waits until requestCount() is at least n; false on time-out.
    bool waitForRequests(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    void clearRequests();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace svc
