#include "Kit/GuardedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace svc {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kWriteTimeout{5000};

// Waits until the socket can be read or written, at most `timeout`.
bool waitFor(int fd, short events, milliseconds timeout) {
    const Clock::time_point end = Clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, int(std::clamp<long long>(left, 0, INT_MAX)));
        if (n >= 0 || errno != EINTR) return n > 0;
    }
}

void addressOf(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    auto* address = reinterpret_cast<sockaddr*>(&a);
    if ((peer ? ::getpeername(fd, address, &len) : ::getsockname(fd, address, &len)) != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&a);
        ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        port = ntohs(in->sin_port);
    } else if (a.ss_family == AF_INET6) {
        const auto* in = reinterpret_cast<const sockaddr_in6*>(&a);
        ::inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
        port = ntohs(in->sin6_port);
    }
    ip = text;
}

// The body's length as its head declares it; 0 for none or one that is no byte count (which the
// head's checks refuse before any body is read).
std::size_t bodyLength(const httplib::Request& req) {
    const std::string v = req.get_header_value("Content-Length");
    if (v.empty() || v.size() > 18 || v.find_first_not_of("0123456789") != std::string::npos) return 0;
    return std::size_t(std::stoull(v));
}

std::string kibibytes(std::size_t bytes) {
    return bytes % 1024 == 0 ? std::to_string(bytes / 1024) + " KiB" : std::to_string(bytes) + " bytes";
}

std::string secondsText(milliseconds t) {
    const long long ms = t.count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// A connection's socket, whose reads end at the request deadline however steadily the client
// trickles bytes: httplib's own stream bounds only the silence before each read. Under a progress
// bound the deadline ends with the head, and the body is bounded by its pace instead. Why a read
// was refused is kept for the answer.
class DeadlineStream : public httplib::Stream {
public:
    DeadlineStream(int fd, const ServerLimits& limits, Clock::time_point deadline)
        : fd_(fd), limits_(limits), deadline_(deadline), lastData_(Clock::now()),
          leastPerSecond_(double(limits.leastBodyBytesPerWindow) /
                          std::max(std::chrono::duration<double>(limits.bodyWindow).count(), 1e-3)) {}

    // The head is in: a body of `length` bytes follows.
    void startBody(std::size_t length) {
        bodyStarted_ = true;
        bodyLength_ = length;
        bodyRead_ = end_ - at_;  // what came with the head
        ahead_ = double(limits_.leastBodyBytesPerWindow);
    }

    // Why the client's bytes were no longer waited for (or stopped coming), or nothing.
    const std::optional<Refusal>& refusal() const { return refusal_; }

    bool is_readable() const override { return at_ < end_ || awaitBytes(); }
    bool is_writable() const override { return waitFor(fd_, POLLOUT, kWriteTimeout); }

    ssize_t read(char* ptr, size_t size) override {
        if (at_ == end_) {
            const ssize_t n = fill();
            if (n <= 0) return n;
        }
        const std::size_t take = std::min(size, end_ - at_);
        std::memcpy(ptr, buffer_ + at_, take);
        at_ += take;
        return ssize_t(take);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) return -1;
        ssize_t n;
        do n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
        while (n < 0 && errno == EINTR);
        return n;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { addressOf(fd_, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { addressOf(fd_, false, ip, port); }
    socket_t socket() const override { return fd_; }

private:
    // The next bytes into the buffer: their count, 0 when the client closed, -1 when it is no
    // longer waited for.
    ssize_t fill() {
        for (;;) {
            if (awaitBytes()) break;
            const auto now = Clock::now();
            if (now - lastData_ >= limits_.readTimeout)
                return refuse("nothing arrived for " + secondsText(limits_.readTimeout));
            if (boundByProgress() && ahead_ <= 0)
                return refuse("the body came too slowly: less than " + kibibytes(limits_.leastBodyBytesPerWindow) + " in " +
                              secondsText(limits_.bodyWindow) + " (" + std::to_string(bodyRead_) + " of " +
                              std::to_string(bodyLength_) + " bytes had arrived)");
            if (!boundByProgress() && now >= deadline_)
                return refuse("the request did not arrive whole within " + secondsText(limits_.requestDeadline));
        }
        ssize_t n;
        do n = ::recv(fd_, buffer_, sizeof buffer_, 0);
        while (n < 0 && errno == EINTR);
        // A sender that closes before its whole body is told so, rather than given an empty answer.
        if (n == 0 && bodyStarted_)
            refusal_ = Refusal{400, "the body ended after " + std::to_string(bodyRead_) + " of " + std::to_string(bodyLength_) + " bytes"};
        if (n <= 0) return n;
        lastData_ = Clock::now();
        if (bodyStarted_) {
            bodyRead_ += std::size_t(n);
            ahead_ = std::min(ahead_ + double(n), double(limits_.leastBodyBytesPerWindow));
        }
        at_ = 0;
        end_ = std::size_t(n);
        return n;
    }

    // In a body, and one that must keep its pace (instead of coming by the deadline).
    bool boundByProgress() const { return bodyStarted_ && limits_.leastBodyBytesPerWindow != 0; }

    // Waits for the client's next bytes, as long as it may keep this thread waiting; true once
    // they are there. Under a progress bound the body pays for the time the server waits for it:
    // each second of waiting costs the bytes the pace asks for in a second, each byte that comes
    // pays one back, and the body may be at most one window's amount ahead (as it is at the start,
    // a grace). A body that keeps above the pace over any stretch of time lands however it is
    // sliced, late slices included, while one that trickles or stops runs out within about a
    // window. Only the waiting counts: a server thread that falls behind on a busy machine, with
    // the sender's bytes queued on the way, costs the sender nothing.
    bool awaitBytes() const {
        const auto start = Clock::now();
        const bool ready = waitFor(fd_, POLLIN, readWait());
        if (boundByProgress()) ahead_ -= leastPerSecond_ * std::chrono::duration<double>(Clock::now() - start).count();
        return ready;
    }

    // Until the silence allowed is over, or the deadline ends or the body's pace runs out, whichever comes first.
    milliseconds readWait() const {
        const auto now = Clock::now();
        auto end = lastData_ + limits_.readTimeout;
        if (!boundByProgress())
            end = std::min(end, deadline_);
        else if (leastPerSecond_ > 0)
            end = std::min(end, now + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(std::max(ahead_, 0.0) / leastPerSecond_)));
        return std::max(milliseconds(0), std::chrono::ceil<milliseconds>(end - now));
    }

    ssize_t refuse(std::string why) {
        refusal_ = Refusal{408, std::move(why)};
        return -1;
    }

    const int fd_;
    const ServerLimits& limits_;
    const Clock::time_point deadline_;
    Clock::time_point lastData_;
    const double leastPerSecond_;
    bool bodyStarted_ = false;
    std::size_t bodyLength_ = 0, bodyRead_ = 0;
    // Under a progress bound, how many bytes the body is ahead of its least pace.
    mutable double ahead_ = 0;
    std::optional<Refusal> refusal_;
    // httplib reads a request's head one byte at a time.
    char buffer_[4096];
    std::size_t at_ = 0, end_ = 0;
};

// The stream of the connection this thread serves, for the answer to a request it cut off.
thread_local const DeadlineStream* tServing = nullptr;

}  // namespace

// The connections being served whose request has not come in whole yet, oldest first. A socket
// leaves the table before it is closed, under the same lock that shutting one down takes, so a
// shutdown never reaches a number the system has given to another socket since.
class GuardedServer::Connections {
public:
    // False while the server is stopping: the connection is closed unread.
    bool add(int fd) {
        std::lock_guard lock(mutex_);
        if (closing_) return false;
        waiting_.push_back(fd);
        return true;
    }
    void remove(int fd) {
        std::lock_guard lock(mutex_);
        auto it = std::find(waiting_.begin(), waiting_.end(), fd);
        if (it != waiting_.end()) waiting_.erase(it);
    }
    // Ends the wait of the connection that has waited longest; false when none waits.
    bool dropOldest() {
        std::lock_guard lock(mutex_);
        if (waiting_.empty()) return false;
        ::shutdown(waiting_.front(), SHUT_RDWR);
        waiting_.pop_front();
        return true;
    }
    void open() {
        std::lock_guard lock(mutex_);
        closing_ = false;
    }
    // The server stops: waiting connections end now, new ones are not read.
    void close() {
        std::lock_guard lock(mutex_);
        closing_ = true;
        for (int fd : waiting_) ::shutdown(fd, SHUT_RDWR);
        waiting_.clear();
    }

private:
    std::mutex mutex_;
    std::deque<int> waiting_;
    bool closing_ = false;
};

// One thread per connection, up to a limit, instead of httplib's fixed pool: a pool of eight is
// stalled by eight clients that connect and say nothing. At the limit, connections queue for a
// thread, and while they do, each arrival and each start of a queued connection drops the oldest
// connection still waiting for its request: a burst of slow clients drains in a chain of drops
// instead of holding every thread until the deadline, whatever the order in which connections
// reach the table of waiting ones.
class GuardedServer::Threads : public httplib::TaskQueue {
public:
    Threads(std::size_t max, std::shared_ptr<Connections> connections)
        : max_(std::max<std::size_t>(max, 1)), connections_(std::move(connections)) {
        connections_->open();
    }

    // Runs on the accepting thread, so it only hands the job over; starting threads is left to
    // the workers (the listening socket's queue is short, and a slow accept loop drops clients).
    void enqueue(std::function<void()> fn) override {
        bool full;
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(fn));
            if (threads_.empty()) threads_.emplace_back([this] { work(); });
            full = crowded();
        }
        cv_.notify_one();
        if (full) connections_->dropOldest();
    }

    void shutdown() override {
        connections_->close();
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
            const bool full = crowded();
            lock.unlock();
            if (full) connections_->dropOldest();
            job();
            lock.lock();
        }
    }

    // Under the lock: connections wait for a thread, and no more threads may start.
    bool crowded() const { return threads_.size() >= max_ && jobs_.size() > idle_; }

    const std::size_t max_;
    const std::shared_ptr<Connections> connections_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

GuardedServer::GuardedServer(const ServerLimits& limits, ServerGuard::Next next, ServerGuard::Refuse refuse)
    : limits_(limits), connections_(std::make_shared<Connections>()) {
    set_write_timeout(std::chrono::duration_cast<std::chrono::seconds>(kWriteTimeout).count(), 0);
    set_keep_alive_max_count(1);
    set_payload_max_length(limits.maxBodyBytes);
    new_task_queue = [max = limits.maxConnections, connections = connections_] { return new Threads(max, connections); };
    if (!refuse) refuse = ServerGuard::writeRefusal;
    // The request deadline, the read timeout and the body's progress are kept by the connection's
    // own stream; a request it cut off, or whose body ended short, is answered with the reason
    // (httplib's own answer is empty).
    set_error_handler(HandlerWithResponse([refuse](const httplib::Request&, httplib::Response& res) {
        if (!tServing || !tServing->refusal()) return HandlerResponse::Unhandled;
        refuse(res, *tServing->refusal());
        return HandlerResponse::Handled;
    }));
    // The request object is httplib's own, local to the connection; only its headers change here.
    set_pre_routing_handler([limits, next, refuse](const httplib::Request& constReq, httplib::Response& res) {
        auto& req = const_cast<httplib::Request&>(constReq);
        auto refusal = ServerGuard::checkHead(req, limits);
        if (!refusal && next) refusal = next(req);
        if (!refusal) return httplib::Server::HandlerResponse::Unhandled;
        refuse(res, *refusal);
        // The body was not read: the connection cannot carry another request.
        res.set_header("Connection", "close");
        return httplib::Server::HandlerResponse::Handled;
    });
}

GuardedServer::~GuardedServer() = default;

bool GuardedServer::serve(httplib::Stream& stream, const std::function<void(const httplib::Request&)>& headerRead) {
    bool closed = false;
    return process_request(stream, true, closed, [&](httplib::Request& req) {
        if (headerRead) headerRead(req);
    });
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
    bool served = false;
    if (connections_->add(sock)) {
        DeadlineStream stream(sock, limits_, Clock::now() + limits_.requestDeadline);
        tServing = &stream;
        served = serve(stream, [&](const httplib::Request& req) {
            connections_->remove(sock);
            stream.startBody(bodyLength(req));
        });
        tServing = nullptr;
        connections_->remove(sock);
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return served;
}

}  // namespace svc
