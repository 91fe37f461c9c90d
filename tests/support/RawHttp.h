#pragma once
// Raw HTTP over a loopback socket, for requests no well-behaved client sends: lengths that lie,
// bodies that never come, connections that say nothing.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace raw_http {

// A connected socket to 127.0.0.1:port, or -1.
inline int connectLoopback(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(std::uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// n connections that send nothing, opened all at once (a short listen queue makes a client wait a
// second for each retry, so they are not opened one after the other); those not made in 10 s are
// left out.
inline std::vector<int> openIdle(int port, int n) {
    std::vector<int> fds;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(std::uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < n; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) break;
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        fds.push_back(fd);
    }
    std::vector<int> made;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int fd : fds) {
        pollfd p{fd, POLLOUT, 0};
        int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
        int err = 0;
        socklen_t len = sizeof err;
        if (::poll(&p, 1, std::max(left, 0)) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0)
            made.push_back(fd);
        else
            ::close(fd);
    }
    return made;
}

// True when the server has answered or closed the connection.
inline bool endedByServer(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

// n clients that each send the first line of a request and then one header line a second, for as
// long as the object lives or until the server ends their connection.
class SlowCrowd {
public:
    SlowCrowd(int port, int n) : fds_(openIdle(port, n)), opened_(fds_.size()) {
        for (int fd : fds_) ::send(fd, "GET /slow HTTP/1.1\r\n", 20, MSG_NOSIGNAL);
        thread_ = std::thread([this] {
            while (!done_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (++ticks_ % 10 == 0) trickle();
            }
        });
    }
    ~SlowCrowd() {
        done_ = true;
        thread_.join();
        for (int fd : fds_) ::close(fd);
    }
    SlowCrowd(const SlowCrowd&) = delete;
    SlowCrowd& operator=(const SlowCrowd&) = delete;
    std::size_t opened() const { return opened_; }

private:
    void trickle() {
        std::vector<int> open;
        for (int fd : fds_) {
            if (!endedByServer(fd) && ::send(fd, "X-Slow: 1\r\n", 11, MSG_NOSIGNAL) == 11)
                open.push_back(fd);
            else
                ::close(fd);
        }
        fds_.swap(open);
    }

    std::vector<int> fds_;
    const std::size_t opened_;
    std::atomic<bool> done_{false};
    int ticks_ = 0;
    std::thread thread_;
};

// Raises this process's open-file limit to at least n (within the hard limit); false when the hard
// limit is lower.
inline bool allowOpenFiles(rlim_t n) {
    rlimit r{};
    if (::getrlimit(RLIMIT_NOFILE, &r) != 0) return false;
    if (r.rlim_cur >= n) return true;
    if (r.rlim_max != RLIM_INFINITY && r.rlim_max < n) return false;
    r.rlim_cur = n;
    return ::setrlimit(RLIMIT_NOFILE, &r) == 0;
}

struct Answer {
    int status = 0;  // 0: no answer
    std::string head, body;
    double seconds = 0;  // from the request's last byte to the answer's end (or the time-out)
};

// Reads until the server closes the connection or `timeout` passes, and closes it.
inline Answer readAnswer(int fd, double timeout) {
    Answer a;
    const auto start = std::chrono::steady_clock::now();
    std::string in;
    char buf[65536];
    for (;;) {
        double left = timeout - std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, int(left * 1000) + 1) <= 0) break;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        in.append(buf, std::size_t(n));
    }
    a.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::close(fd);
    auto end = in.find("\r\n\r\n");
    if (in.rfind("HTTP/1.", 0) != 0 || end == std::string::npos) return a;
    a.status = std::atoi(in.c_str() + 9);
    a.head = in.substr(0, end);
    a.body = in.substr(end + 4);
    return a;
}

// Sends the bytes, then reads until the server closes the connection or `timeout` passes. With
// `closeSide` the client says it has sent everything (shuts down its writing side) first.
inline Answer exchange(int port, const std::string& request, double timeout = 5, bool closeSide = false) {
    int fd = connectLoopback(port);
    if (fd < 0) return {};
    for (std::size_t sent = 0; sent < request.size();) {
        ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;  // the server may answer and close before taking everything
        sent += std::size_t(n);
    }
    if (closeSide) ::shutdown(fd, SHUT_WR);
    return readAnswer(fd, timeout);
}

// Sends the head, then the body a byte every `pace` until it is all sent, the server ends the
// connection or `timeout` passes; then reads the answer. `seconds` counts from the first byte.
inline Answer trickle(int port, const std::string& head, const std::string& body, std::chrono::milliseconds pace,
                      double timeout) {
    int fd = connectLoopback(port);
    if (fd < 0) return {};
    const auto start = std::chrono::steady_clock::now();
    bool open = ::send(fd, head.data(), head.size(), MSG_NOSIGNAL) == ssize_t(head.size());
    for (std::size_t i = 0; open && i < body.size(); ++i) {
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > timeout) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(pace.count())) != 0) break;  // answered or closed
        open = ::send(fd, body.data() + i, 1, MSG_NOSIGNAL) == 1;
    }
    Answer a = readAnswer(fd, timeout);
    a.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return a;
}

// Sends the head, then the first `upTo` bytes of the body at `bytesPerSecond` (a slice `every` so
// often) until they are sent, the server answers or ends the connection, or `timeout` passes; then
// reads the answer, waiting at most `timeout` in all. `seconds` counts from the first byte.
inline Answer paced(int port, const std::string& head, const std::string& body, std::size_t bytesPerSecond,
                    double timeout, std::size_t upTo = std::string::npos,
                    std::chrono::milliseconds every = std::chrono::milliseconds(50)) {
    using Clock = std::chrono::steady_clock;
    if (bytesPerSecond == 0) return {};
    int fd = connectLoopback(port);
    if (fd < 0) return {};
    // A server that stops reading without an answer holds no send past the time allowed.
    const timeval most{long(timeout), 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &most, sizeof most);
    const auto start = Clock::now();
    const auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    const std::size_t end = std::min(upTo, body.size()), slice = std::max<std::size_t>(std::size_t(double(bytesPerSecond) * std::chrono::duration<double>(every).count()), 1);
    bool open = ::send(fd, head.data(), head.size(), MSG_NOSIGNAL) == ssize_t(head.size());
    for (std::size_t sent = 0; open && sent < end && elapsed() < timeout;) {
        // Not before the rate allows this slice; an answer that comes meanwhile ends the sending.
        const double due = double(sent) / double(bytesPerSecond) - elapsed();
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, due > 0 ? int(due * 1000) : 0) != 0) break;
        const std::size_t n = std::min(slice, end - sent);
        for (std::size_t done = 0; open && done < n;) {
            const ssize_t w = ::send(fd, body.data() + sent + done, n - done, MSG_NOSIGNAL);
            open = w > 0;
            if (open) done += std::size_t(w);
        }
        sent += n;
    }
    Answer a = readAnswer(fd, std::max(timeout - elapsed(), 0.1));
    a.seconds = elapsed();
    return a;
}

// `n` zero bytes as one gzip member: about a thousandth of their size.
inline std::string gzipOfZeros(std::size_t n) {
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    static const char zeros[1 << 16] = {};
    std::string out;
    char buf[1 << 16];
    for (;;) {
        std::size_t take = n < sizeof zeros ? n : sizeof zeros;
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros));
        zs.avail_in = uInt(take);
        n -= take;
        const int flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
        int rc;
        do {
            zs.next_out = reinterpret_cast<Bytef*>(buf);
            zs.avail_out = sizeof buf;
            rc = deflate(&zs, flush);
            out.append(buf, sizeof buf - zs.avail_out);
        } while (zs.avail_out == 0);
        if (flush == Z_FINISH && rc == Z_STREAM_END) break;
    }
    deflateEnd(&zs);
    return out;
}


// A server on 127.0.0.1 whose answers never end well: for every connection it reads the request's
// head and then, by its kind, sends a body without end (chunks of 64 KiB, up to `limit` bytes so
// that a test cannot run away), one byte every 50 ms without end (up to `limit` bytes), a gzip
// body that inflates without end, or nothing at all while the connection stays open.
class BadPeer {
public:
    enum class Kind { Endless, Trickle, GzipBomb, Silent };

    explicit BadPeer(Kind kind, std::size_t limit = std::size_t(256) << 20) : kind_(kind), limit_(limit) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 16) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~BadPeer() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
        if (listen_ >= 0) ::close(listen_);
    }
    BadPeer(const BadPeer&) = delete;
    BadPeer& operator=(const BadPeer&) = delete;

    int port() const { return port_; }
    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::size_t connections() const { return connections_; }
    std::size_t bytesSent() const { return sent_; }

private:
    bool wait(int fd, short events, int ms) {
        pollfd p{fd, events, 0};
        return ::poll(&p, 1, ms) == 1;
    }
    // Sends while the client takes it and the test runs; false once either stops.
    bool send(int fd, const char* p, std::size_t n) {
        while (n && !done_) {
            if (!wait(fd, POLLOUT, 50)) continue;
            ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
            if (w <= 0) return false;
            p += w;
            n -= std::size_t(w);
            sent_ += std::size_t(w);
        }
        return !done_;
    }
    void serve() {
        while (!done_) {
            if (!wait(listen_, POLLIN, 50)) continue;
            int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            ++connections_;
            answer(fd);
            ::close(fd);
        }
    }
    void answer(int fd) {
        std::string head;
        char buf[4096];
        while (!done_ && head.find("\r\n\r\n") == std::string::npos && head.size() < (1u << 20)) {
            if (!wait(fd, POLLIN, 50)) continue;
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return;
            head.append(buf, std::size_t(n));
        }
        // A POST's body is taken as it comes, below; nothing waits for it.
        if (kind_ == Kind::Silent) {
            while (!done_ && !(wait(fd, POLLIN, 50) && ::recv(fd, buf, sizeof buf, 0) <= 0)) {
            }
            return;
        }
        std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n";
        if (kind_ == Kind::GzipBomb) reply += "Content-Encoding: gzip\r\n";
        reply += "\r\n";
        if (!send(fd, reply.data(), reply.size())) return;
        const std::string chunk = kind_ == Kind::GzipBomb ? gzipOfZeros(limit_) : std::string(std::size_t(1) << 16, 'x');
        if (kind_ == Kind::GzipBomb) {
            send(fd, chunk.data(), chunk.size());
            return;
        }
        for (std::size_t total = 0; total < limit_ && !done_;) {
            const std::size_t n = kind_ == Kind::Trickle ? 1 : chunk.size();
            if (!send(fd, chunk.data(), n)) return;
            total += n;
            if (kind_ == Kind::Trickle) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    const Kind kind_;
    const std::size_t limit_;
    int listen_ = -1, port_ = 0;
    std::atomic<bool> done_{false};
    std::atomic<std::size_t> connections_{0}, sent_{0};
    std::thread thread_;
};

}  // namespace raw_http
