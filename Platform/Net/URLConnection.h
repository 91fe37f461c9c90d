#pragma once
// Loading a URL over libcurl, synchronously on the calling thread.
#include <optional>

#include "Net/URLRequest.h"
#include "Net/URLResponse.h"

namespace net {

class URLConnection {
public:
    // Sends the request and waits for the whole answer. Any HTTP status is an answer (check the
    // response's statusCode); a transport failure gives null with the error filled in.
    static std::optional<fnd::Data> sendSynchronousRequest(const URLRequest& request, URLResponse* response = nullptr,
                                                           Error* error = nullptr);
};

}  // namespace net
