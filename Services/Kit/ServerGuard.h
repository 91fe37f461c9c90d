#pragma once
// Limits every HTTP server of the project keeps (the loopback services and the simulator's page):
// idle or slow connections cannot stall the others, a request declares a sane body length that is
// read only when within bounds, a compressed body inflates only so far, and a request refused for
// any of these gets a clear answer.
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace svc {

struct ServerLimits {
    std::size_t maxBodyBytes = std::size_t(1) << 20;      // as sent
    std::size_t maxInflatedBytes = std::size_t(8) << 20;  // after gzip or deflate
    std::chrono::milliseconds readTimeout{2000};          // silence while a request is read
    std::size_t maxConnections = 256;                     // served at once, one thread each
};

struct Refusal {
    int status = 400;
    std::string message;
};

class ServerGuard {
public:
    // Sets the server's timeouts and connection threads, and a pre-routing step that refuses
    // requests whose framing breaks the limits before any body is read. `next` runs after the
    // checks for requests that pass (a server's own checks and pre-routing work) and may refuse
    // too; `refuse` writes a refusal in the server's own reply form.
    using Next = std::function<std::optional<Refusal>(httplib::Request&)>;
    using Refuse = std::function<void(httplib::Response&, const Refusal&)>;
    static void install(httplib::Server& server, const ServerLimits& limits, Next next = {}, Refuse refuse = {});

    // In a handler: the body decoded as its Content-Encoding says (gzip, deflate or none), within
    // maxInflatedBytes; the header itself is left as the client sent it. A refusal otherwise.
    static std::optional<Refusal> decodeBody(httplib::Request& req, const ServerLimits& limits);

    // The checks of install's pre-routing step, on their own.
    static std::optional<Refusal> checkHead(httplib::Request& req, const ServerLimits& limits);

    // A plain-text refusal (the default form).
    static void writeRefusal(httplib::Response& res, const Refusal& refusal);
};

}  // namespace svc
