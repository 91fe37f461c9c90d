#pragma once
// The HTTP server every server of the project runs (the loopback services and the simulator's
// page): httplib's request parsing and routing under the limits of ServerGuard.h. Each connection
// carries one request, which must arrive whole within the request deadline; while every
// connection thread is taken, a new connection closes the oldest one still waiting for its
// request, so a crowd of slow or silent clients cannot keep a real request from an answer.
#include <httplib.h>

#include <functional>
#include <memory>

#include "Kit/ServerGuard.h"

namespace svc {

class GuardedServer : public httplib::Server {
public:
    // `next` and `refuse` as for ServerGuard::Next and ServerGuard::Refuse.
    explicit GuardedServer(const ServerLimits& limits, ServerGuard::Next next = {}, ServerGuard::Refuse refuse = {});
    ~GuardedServer() override;
    GuardedServer(const GuardedServer&) = delete;
    GuardedServer& operator=(const GuardedServer&) = delete;

    // Reads one request from the stream and answers it there, as a connection is served (the
    // answer says the connection closes). `headerRead` runs once the request's header is in.
    bool serve(httplib::Stream& stream, const std::function<void(const httplib::Request&)>& headerRead = {});

private:
    class Connections;
    class Threads;
    bool process_and_close_socket(socket_t sock) override;

    ServerLimits limits_;
    std::shared_ptr<Connections> connections_;
};

}  // namespace svc
