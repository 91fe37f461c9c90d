#include "Kit/ServerGuard.h"

#include <httplib.h>
#include <zlib.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "Foundation/Text.h"

namespace svc {

namespace {

// httplib inflates a compressed request body on its own, without bound; the header is moved here
// before the body is read and decodeBody inflates within the limit.
constexpr const char* kHeldEncoding = "X-Guard-Content-Encoding";

// One thread per connection, up to a limit, instead of httplib's fixed pool: a pool of eight is
// stalled by eight clients that connect and say nothing.
class ConnectionThreads : public httplib::TaskQueue {
public:
    explicit ConnectionThreads(std::size_t max) : max_(std::max<std::size_t>(max, 1)) {}

    // Runs on the accepting thread, so it only hands the job over; starting threads is left to
    // the workers (the listening socket's queue is short, and a slow accept loop drops clients).
    void enqueue(std::function<void()> fn) override {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(fn));
            if (threads_.empty()) threads_.emplace_back([this] { work(); });
        }
        cv_.notify_one();
    }

    void shutdown() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        cv_.notify_all();
        for (auto& t : threads_) t.join();
        threads_.clear();
    }

private:
    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            cv_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            --idle_;
            if (jobs_.empty()) return;  // stopping, nothing left
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            // The last idle worker takes a job: one more stands by for the next, up to the limit.
            if (idle_ == 0 && threads_.size() < max_ && !stopping_) threads_.emplace_back([this] { work(); });
            lock.unlock();
            job();
            lock.lock();
        }
    }

    const std::size_t max_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

bool allDigits(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

bool carriesBody(const std::string& method) {
    return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE" || method == "PRI";
}

}  // namespace

void ServerGuard::writeRefusal(httplib::Response& res, const Refusal& refusal) {
    res.status = refusal.status;
    res.set_content(refusal.message + "\n", "text/plain; charset=utf-8");
}

std::optional<Refusal> ServerGuard::checkHead(httplib::Request& req, const ServerLimits& limits) {
    if (req.has_header("Transfer-Encoding"))
        return Refusal{411, "a body must come with a Content-Length (no Transfer-Encoding)"};
    const std::size_t lengths = req.get_header_value_count("Content-Length");
    if (lengths > 1) return Refusal{400, "more than one Content-Length"};
    if (lengths == 1) {
        const std::string v = req.get_header_value("Content-Length");
        if (!allDigits(v) || v.size() > 19) return Refusal{400, "Content-Length is not a byte count: " + v.substr(0, 40)};
        if (std::stoull(v) > limits.maxBodyBytes)
            return Refusal{413, "the body is larger than " + std::to_string(limits.maxBodyBytes) + " bytes"};
    } else if (carriesBody(req.method)) {
        // Without a length httplib would read until the client closes; HTTP says there is no body.
        req.set_header("Content-Length", "0");
    }
    if (req.get_header_value_count("Content-Encoding") > 1) return Refusal{400, "more than one Content-Encoding"};
    if (req.has_header("Content-Encoding")) {
        std::string encoding = req.get_header_value("Content-Encoding");
        req.headers.erase("Content-Encoding");
        req.set_header(kHeldEncoding, encoding);
    }
    return std::nullopt;
}

std::optional<Refusal> ServerGuard::decodeBody(httplib::Request& req, const ServerLimits& limits) {
    if (!req.has_header(kHeldEncoding)) return std::nullopt;
    const std::string encoding = req.get_header_value(kHeldEncoding);
    req.headers.erase(kHeldEncoding);
    req.set_header("Content-Encoding", encoding);
    int windowBits = 0;
    if (fnd::text::equalsIgnoringCase(encoding, "gzip") || fnd::text::equalsIgnoringCase(encoding, "x-gzip"))
        windowBits = 15 + 16;
    else if (fnd::text::equalsIgnoringCase(encoding, "deflate"))
        windowBits = 15;
    else if (fnd::text::equalsIgnoringCase(encoding, "identity") || encoding.empty())
        return std::nullopt;
    else
        return Refusal{415, "unsupported Content-Encoding: " + encoding.substr(0, 40)};

    z_stream zs{};
    if (inflateInit2(&zs, windowBits) != Z_OK) return Refusal{500, "cannot inflate"};
    std::string out;
    char buf[65536];
    zs.next_in = reinterpret_cast<Bytef*>(req.body.data());
    zs.avail_in = static_cast<uInt>(req.body.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        const std::size_t produced = sizeof buf - zs.avail_out;
        if (out.size() + produced > limits.maxInflatedBytes) {
            inflateEnd(&zs);
            return Refusal{413, "the body inflates to more than " + std::to_string(limits.maxInflatedBytes) + " bytes"};
        }
        out.append(buf, produced);
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) return Refusal{400, "the " + encoding + " body is damaged or cut short"};
    req.body = std::move(out);
    return std::nullopt;
}

void ServerGuard::install(httplib::Server& server, const ServerLimits& limits, Next next, Refuse refuse) {
    const auto read = std::chrono::duration_cast<std::chrono::microseconds>(limits.readTimeout);
    server.set_read_timeout(read.count() / 1000000, read.count() % 1000000);
    server.set_write_timeout(5, 0);
    server.set_keep_alive_timeout(2);
    server.set_payload_max_length(limits.maxBodyBytes);
    const std::size_t connections = limits.maxConnections;
    server.new_task_queue = [connections] { return new ConnectionThreads(connections); };
    if (!refuse) refuse = writeRefusal;
    // The request object is httplib's own, local to the connection; only its headers change here.
    server.set_pre_routing_handler([limits, next, refuse](const httplib::Request& constReq, httplib::Response& res) {
        auto& req = const_cast<httplib::Request&>(constReq);
        auto refusal = checkHead(req, limits);
        if (!refusal && next) refusal = next(req);
        if (!refusal) return httplib::Server::HandlerResponse::Unhandled;
        refuse(res, *refusal);
        // The body was not read: the connection cannot carry another request.
        res.set_header("Connection", "close");
        return httplib::Server::HandlerResponse::Handled;
    });
}

}  // namespace svc
