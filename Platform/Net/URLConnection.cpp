#include "Net/URLConnection.h"

#include "Net/CurlTransfer.h"

namespace net {

std::optional<fnd::Data> URLConnection::sendSynchronousRequest(const URLRequest& request, URLResponse* response,
                                                               Error* error) {
    fnd::Data body;
    URLResponse got;
    TransferEvents events;
    events.response = [&](const URLResponse& r) { got = r; };
    events.data = [&](const std::uint8_t* p, std::size_t n) { body.insert(body.end(), p, p + n); };
    Error failure;
    if (!performTransfer(request, events, failure)) {
        if (error) *error = failure;
        if (response) *response = got;
        return std::nullopt;
    }
    if (response) *response = got;
    return body;
}

}  // namespace net
