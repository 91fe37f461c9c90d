#include "Net/URLResponse.h"

namespace net {

std::string URLResponse::valueForHTTPHeaderField(std::string_view field) const {
    for (const auto& [k, v] : headers) {
        if (headerNamesEqual(k, field)) return v;
    }
    return {};
}

}  // namespace net
