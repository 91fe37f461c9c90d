#pragma once
// Limits every HTTP server of the project keeps (the loopback services and the simulator's page,
// both GuardedServer): idle or slow connections cannot stall the others, a request names one host
// and at most one origin, declares a sane body length that is read only when within bounds, a
// compressed body inflates only so far, and a request refused for any of these gets a clear answer.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace svc {

struct ServerLimits {
    std::size_t maxBodyBytes = std::size_t(1) << 20;      // as sent
    std::size_t maxInflatedBytes = std::size_t(8) << 20;  // after gzip or deflate
    std::chrono::milliseconds readTimeout{2000};          // silence while a request is read
    std::chrono::milliseconds requestDeadline{5000};      // from the connection's start to its whole request
    std::size_t maxConnections = 256;                     // served at once, one thread each
    // A body sent without a Content-Length is refused (411) instead of taken as none: for a server
    // that keeps what it is sent, an empty body read from a request that carried one is data lost.
    bool lengthRequired = false;
    // A large body cannot come whole within the request deadline on every link however steadily it
    // is sent. With a least amount set, the deadline bounds the head alone and the body is bounded
    // by its progress instead: over the time the server waits for it, it must come at least at the
    // pace of that many bytes a window, falling behind by a window's amount at most, so a trickle
    // is cut off within about a window while a body that keeps that pace lands, however it is
    // sliced; the longest the server waits for a body is then one window more than
    // maxBodyBytes / leastBodyBytesPerWindow windows.
    std::size_t leastBodyBytesPerWindow = 0;  // 0: the body too comes within the request deadline
    std::chrono::milliseconds bodyWindow{2000};
};

struct Refusal {
    int status = 400;
    std::string message;
};

class ServerGuard {
public:
    // A server's own checks and pre-routing work, run after checkHead for requests that pass it;
    // may refuse too. A refusal is written in the server's own reply form by its Refuse.
    using Next = std::function<std::optional<Refusal>(httplib::Request&)>;
    using Refuse = std::function<void(httplib::Response&, const Refusal&)>;

    // In a handler: the body decoded as its Content-Encoding says (gzip, deflate or none), within
    // maxInflatedBytes; the header itself is left as the client sent it. A refusal otherwise.
    // (BodyDecoder does the same for a body taken in pieces as it comes.)
    static std::optional<Refusal> decodeBody(httplib::Request& req, const ServerLimits& limits);

    // The checks a GuardedServer makes before any body is read.
    static std::optional<Refusal> checkHead(httplib::Request& req, const ServerLimits& limits);

    // A plain-text refusal (the default form).
    static void writeRefusal(httplib::Response& res, const Refusal& refusal);
};

// A body decoded as its Content-Encoding says (gzip, deflate or none) piece by piece as it comes,
// for a handler that takes the body from httplib's ContentReader instead of whole: what it hands
// on adds up to at most maxInflatedBytes. Made in the handler before the body is read; finish()
// leaves the header as the client sent it.
class BodyDecoder {
public:
    // Takes the next decoded bytes; false to stop.
    using Take = std::function<bool(const char* bytes, std::size_t size)>;

    BodyDecoder(httplib::Request& req, const ServerLimits& limits, Take take);
    ~BodyDecoder();
    BodyDecoder(const BodyDecoder&) = delete;
    BodyDecoder& operator=(const BodyDecoder&) = delete;

    // The next bytes of the body as they came; false once the body is refused or `take` stopped.
    bool feed(const char* bytes, std::size_t size);
    // The body has been read to its end: why it is refused (an unknown encoding, more than the
    // limit, damaged or cut short), or nothing.
    std::optional<Refusal> finish();
    // Why the body is refused so far (an unknown encoding is, from the start), or nothing.
    const std::optional<Refusal>& refusal() const { return refusal_; }
    // Whether the bytes are decoded at all, rather than handed on as they came.
    bool decodes() const { return inflation_ != nullptr; }

private:
    struct Inflation;
    httplib::Request& req_;
    std::unique_ptr<Inflation> inflation_;
    std::string encoding_;
    std::size_t limit_ = 0, handedOn_ = 0;
    bool ended_ = false;
    Take take_;
    std::optional<Refusal> refusal_;
};

}  // namespace svc
