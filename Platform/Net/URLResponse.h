#pragma once
// What the server answered, before the body: status, headers and the announced length.
#include <cstdint>
#include <string>
#include <string_view>

#include "Net/URLRequest.h"

namespace net {

struct URLResponse {
    std::string url;  // after redirects
    int statusCode = 0;
    // The Content-Length the server announced; -1 when it announced none.
    std::int64_t expectedContentLength = -1;
    HeaderFields headers;
    std::string mimeType;          // from Content-Type, without parameters
    std::string textEncodingName;  // the charset parameter, when given

    std::string valueForHTTPHeaderField(std::string_view field) const;
};

// A failed load, with the phone's URL-loading error codes.
struct Error {
    enum Code {
        Unknown = -1,
        Cancelled = -999,
        BadURL = -1000,
        TimedOut = -1001,
        UnsupportedURL = -1002,
        CannotFindHost = -1003,
        CannotConnectToHost = -1004,
        NetworkConnectionLost = -1005,
        NotConnectedToInternet = -1009,
        CannotDecodeContentData = -1016,
        DataLengthExceedsMaximum = -1103,
    };
    int code = Unknown;
    std::string description;
};

}  // namespace net
