/*
 * Answers HTTP requests on the loopback interface from canned replies and keeps a bounded log of
 * what arrived. A request first passes the host check, which also sets some headers aside; serve()
 * then decodes the body, picks a reply, logs the request and sends the answer. Connection threads
 * and the owner's calls share the reply queue, rules, log and stop flag under one mutex. One
 * condition variable wakes both callers waiting for requests and replies sitting out a delay.
 */
#include "Kit/LoopbackService.h"

#include <httplib.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "Foundation/Text.h"
#include "Kit/GuardedServer.h"

namespace svc {

namespace {
using fnd::text::equalsIgnoringCase;

// httplib would compress text replies on its own and would parse multipart bodies instead of
// keeping them; both headers are set aside before routing and put back when recording.
constexpr const char* kStashPrefix = "X-Loopback-Stashed-";
const char* const kStashed[] = {"Content-Type", "Accept-Encoding"};

void stashHeaders(httplib::Request& req) {
    for (const char* name : kStashed) {
        auto it = req.headers.find(name);
        if (it == req.headers.end()) continue;
        std::string value = it->second;
        req.headers.erase(it);
        req.headers.emplace(std::string(kStashPrefix) + name, value);
        // The neutral type makes httplib keep the body as raw bytes. Accept-Encoding gets no
        // substitute, since its absence is what prevents compression.
        if (std::string_view(name) == "Content-Type") req.headers.emplace(name, "application/octet-stream");
    }
}

HeaderList recordedHeaders(const httplib::Headers& headers) {
    HeaderList out;
    const std::string prefix = kStashPrefix;
    for (const auto& [k, v] : headers) {
        if (k.rfind(prefix, 0) == 0) continue;
        bool replaced = false;
        for (const char* name : kStashed) replaced = replaced || equalsIgnoringCase(k, name);
        if (!replaced) out.emplace_back(k, v);
    }
    // The set-aside values come last and under the spelling in kStashed, so the recorded order and
    // case of these two names are not the client's.
    for (const char* name : kStashed) {
        auto it = headers.find(prefix + name);
        if (it != headers.end()) out.emplace_back(name, it->second);
    }
    return out;
}

// The log keeps the latest requests, at most this many and, apart from the newest, this many body
// bytes together: tests read the last few, and any local program can send requests, so a stream
// of large bodies must not grow the process without end.
constexpr std::size_t kLogCount = 256;
// 8 MiB. One body may inflate to 16 MiB (see limits()), which is why the newest request is exempt
// from this bound.
constexpr std::size_t kLogBodyBytes = std::size_t(8) << 20;

// The raw request target keeps the query as the client wrote it; httplib's params are decoded.
std::string rawQueryOf(const std::string& target) {
    auto q = target.find('?');
    return q == std::string::npos ? std::string() : target.substr(q + 1);
}
}  // namespace

std::string RecordedRequest::header(std::string_view name) const {
    // The first match wins, and a header sent with an empty value looks the same as an absent one.
    for (const auto& [k, v] : headers) {
        if (equalsIgnoringCase(k, name)) return v;
    }
    return {};
}

std::string RecordedRequest::queryValue(std::string_view key) const {
    // For "a=1&b&c=x=y", "a" gives "1", "b" gives an empty string and "c" gives "x=y". When a key
    // repeats, its first value is returned.
    std::string_view rest = rawQuery;
    while (!rest.empty()) {
        auto amp = rest.find('&');
        std::string_view item = rest.substr(0, amp);
        auto eq = item.find('=');
        if (item.substr(0, eq) == key) return eq == std::string_view::npos ? std::string() : std::string(item.substr(eq + 1));
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    return {};
}

Reply Reply::text(std::string body, int status) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

Reply Reply::bytes(std::string body, int status) {
    Reply r = text(std::move(body), status);
    r.contentType = "application/octet-stream";
    return r;
}

Reply Reply::withStatus(int status) { return text({}, status); }

Reply Reply::cutShort() {
    Reply r = text("{\"partial");
    r.breaksOff = true;
    return r;
}

Reply Reply::gzipped(std::string_view body, std::string contentType) {
    Reply r;
    r.contentType = std::move(contentType);
    r.headers.emplace_back("Content-Encoding", "gzip");
    z_stream zs{};
    // 15 is zlib's largest window, and adding 16 asks for a gzip wrapper instead of the zlib one.
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return r;
    std::string out(deflateBound(&zs, static_cast<uLong>(body.size())) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    zs.avail_in = static_cast<uInt>(body.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    // A single call finishes the stream because the output buffer was sized for the worst case by
    // deflateBound; total_out then gives the length to keep.
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    r.body = std::move(out);
    return r;
}

// The mutex guards the members declared after it. The port is atomic because connection threads
// read it without the lock. The running flag has neither, so start(), stop() and isRunning()
// belong to one controlling thread.
struct LoopbackService::Impl {
    static ServerLimits limits() {
        ServerLimits l;
        l.maxBodyBytes = std::size_t(4) << 20;
        l.maxInflatedBytes = std::size_t(16) << 20;
        return l;
    }

    Impl() : server(limits(), [this](httplib::Request& req) { return checkHost(req); }) {}

    // Only requests for this service by its own address: a web page that a browser on this
    // machine shows names its own host, even when its name leads here (DNS rebinding).
    std::optional<Refusal> checkHost(httplib::Request& req) const {
        const std::string host = req.get_header_value("Host");
        const std::string suffix = ":" + std::to_string(port);
        if (host != "127.0.0.1" + suffix && host != "localhost" + suffix)
            return Refusal{403, "unknown host " + host.substr(0, 80)};
        stashHeaders(req);
        return std::nullopt;
    }

    GuardedServer server;
    std::thread thread;
    // Zero until the first successful start(); stop() leaves the last value in place.
    std::atomic<int> port{0};
    bool running = false;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    bool stopping = false;
    std::deque<RecordedRequest> requests;
    // Equals the sum of body sizes in the log; record() and clearRequests() keep the two in step.
    std::size_t loggedBodyBytes = 0;
    std::size_t recordedCount = 0;  // since the last clear, also those the log no longer holds
    std::deque<Reply> programmed;
    struct Rule {
        std::string method, path;
        Handler handler;
    };
    std::vector<Rule> rules;
    Reply fallback = Reply::text("not found", 404);

    // Under the lock.
    void record(RecordedRequest rec) {
        // The size is added before the move empties rec. With 5 MiB logged, a 4 MiB body makes 9
        // MiB, so entries leave from the front until the total is within 8 MiB or one is left.
        // Headers and queries are not counted.
        loggedBodyBytes += rec.body.size();
        requests.push_back(std::move(rec));
        ++recordedCount;
        while (requests.size() > kLogCount || (requests.size() > 1 && loggedBodyBytes > kLogBodyBytes)) {
            loggedBodyBytes -= requests.front().body.size();
            requests.pop_front();
        }
    }

    void serve(const httplib::Request& constReq, httplib::Response& res) {
        auto& req = const_cast<httplib::Request&>(constReq);  // httplib's own, local to the connection
        // Runs before the headers are copied, because decodeBody puts the held Content-Encoding
        // back. A refused body does not end the request here: it is still logged, undecoded, and
        // uses up no programmed reply.
        auto refusal = ServerGuard::decodeBody(req, limits());
        RecordedRequest rec;
        rec.method = req.method;
        rec.path = req.path;
        rec.rawQuery = rawQueryOf(req.target);
        rec.headers = recordedHeaders(req.headers);
        rec.body = std::move(req.body);

        Reply reply;
        Handler handler;
        if (!refusal) {
            std::lock_guard lock(mutex);
            if (!programmed.empty()) {
                reply = std::move(programmed.front());
                programmed.pop_front();
            } else {
                auto it = std::find_if(rules.rbegin(), rules.rend(), [&](const Rule& r) {
                    const bool folder = r.path.size() >= 2 && r.path.compare(r.path.size() - 2, 2, "/*") == 0;
                    const bool pathMatches = folder ? rec.path.compare(0, r.path.size() - 1, r.path, 0, r.path.size() - 1) == 0 &&
                                                          rec.path.size() > r.path.size() - 1
                                                    : r.path == rec.path;
                    return (r.method.empty() || r.method == rec.method) && pathMatches;
                });
                // The handler is copied so that it can run without the lock: it may then call on()
                // or enqueueReply() itself, and a slow one does not hold up other connections.
                if (it != rules.rend()) handler = it->handler;
                else reply = fallback;
            }
        }
        if (handler) reply = handler(rec);
        // Logged once answered, so whoever waits for the request also sees what its rule did; the
        // body moves into the log rather than being copied.
        {
            std::lock_guard lock(mutex);
            record(std::move(rec));
        }
        changed.notify_all();
        if (refusal) return ServerGuard::writeRefusal(res, *refusal);

        if (reply.delay.count() > 0) {
            std::unique_lock lock(mutex);
            // The wait releases the mutex, and wake-ups caused by other requests just resume it.
            // The request is already logged, so waitForRequests() does not wait out the delay.
            changed.wait_for(lock, reply.delay, [&] { return stopping; });
            if (stopping) {
                res.status = 503;
                return;
            }
        }
        res.status = reply.status;
        for (const auto& [k, v] : reply.headers) res.set_header(k, v);
        if (reply.breaksOff) {
            // Announces more than it sends: the provider gives up after the body.
            res.set_content_provider(reply.body.size() + 4096, reply.contentType,
                                     [body = reply.body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         // For cutShort() 9 bytes go out while 4105 were
                                         // announced; returning false then makes httplib abandon
                                         // the transfer.
                                         if (offset == 0) sink.write(body.data(), body.size());
                                         return false;
                                     });
            return;
        }
        res.set_content(reply.body, reply.contentType);
    }
};

LoopbackService::LoopbackService() : impl_(std::make_unique<Impl>()) {
    // httplib routes HEAD through the Get handlers, yet the recorded method stays "HEAD", so a
    // rule for "GET" does not answer it.
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { impl_->serve(req, res); };
    const std::string any = ".*";
    impl_->server.Get(any, handler);
    impl_->server.Post(any, handler);
    impl_->server.Put(any, handler);
    impl_->server.Patch(any, handler);
    impl_->server.Delete(any, handler);
    impl_->server.Options(any, handler);
}

LoopbackService::~LoopbackService() { stop(); }

bool LoopbackService::start() {
    if (impl_->running) return true;
    // Binding here rather than on the serving thread lets a failure be returned to the caller and
    // makes the port known before any request comes in.
    int port = impl_->server.bind_to_any_port("127.0.0.1");
    if (port <= 0) return false;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = false;
    }
    // Must precede the thread, since checkHost() compares the Host header with this value.
    impl_->port = port;
    impl_->running = true;
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    // httplib ignores a stop() that comes before its accept loop runs; wait for the loop.
    for (int waited = 0; !impl_->server.is_running(); ++waited) {
        if (waited > 5000) {
            impl_->server.stop();
            impl_->thread.join();
            impl_->running = false;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void LoopbackService::stop() {
    if (!impl_->running) return;
    {
        // Setting the flag under the lock keeps a delayed reply from missing the notification
        // between testing the flag and going to sleep. Without the early wake-up, stopping could
        // last as long as the longest delay.
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->changed.notify_all();
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
    impl_->running = false;
}

bool LoopbackService::isRunning() const { return impl_->running; }
int LoopbackService::port() const { return impl_->port; }
std::string LoopbackService::baseURL() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }

void LoopbackService::enqueueReply(Reply reply) {
    std::lock_guard lock(impl_->mutex);
    impl_->programmed.push_back(std::move(reply));
}

// Rules only accumulate; a newer one shadows an older match. Adding them while the service runs is
// allowed.
void LoopbackService::on(std::string method, std::string path, Handler handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->rules.push_back({std::move(method), std::move(path), std::move(handler)});
}

void LoopbackService::setDefaultReply(Reply reply) {
    std::lock_guard lock(impl_->mutex);
    impl_->fallback = std::move(reply);
}

std::vector<RecordedRequest> LoopbackService::requests() const {
    std::lock_guard lock(impl_->mutex);
    return {impl_->requests.begin(), impl_->requests.end()};
}

std::size_t LoopbackService::requestCount() const {
    std::lock_guard lock(impl_->mutex);
    // May exceed requests().size(): after 300 requests this is 300, while the log holds 256 at
    // most.
    return impl_->recordedCount;
}

std::optional<RecordedRequest> LoopbackService::lastRequest() const {
    std::lock_guard lock(impl_->mutex);
    if (impl_->requests.empty()) return std::nullopt;
    return impl_->requests.back();
}

bool LoopbackService::waitForRequests(std::size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(impl_->mutex);
    // The count n is a total since the last clear, not a number of further requests: with 3
    // recorded, waiting for one more takes n = 4. stop() does not end this wait early.
    return impl_->changed.wait_for(lock, timeout, [&] { return impl_->recordedCount >= n; });
}

void LoopbackService::clearRequests() {
    std::lock_guard lock(impl_->mutex);
    // The log and both counters are reset together, as a stale byte total would push out new
    // requests too soon. Programmed replies, rules and the default reply stay.
    impl_->requests.clear();
    impl_->loggedBodyBytes = 0;
    impl_->recordedCount = 0;
}

}  // namespace svc
