#include "Net/URLResponse.h"

#include <algorithm>

namespace net {

std::string URLResponse::valueForHTTPHeaderField(std::string_view field) const {
    for (const auto& [k, v] : headers) {
        if (k.size() == field.size() && std::equal(k.begin(), k.end(), field.begin(), [](char x, char y) {
                return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
            })) {
            return v;
        }
    }
    return {};
}

}  // namespace net
