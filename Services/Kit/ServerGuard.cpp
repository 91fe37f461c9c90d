#include "Kit/ServerGuard.h"

#include <httplib.h>
#include <zlib.h>

#include "Foundation/Text.h"

namespace svc {

namespace {

// httplib inflates a compressed request body on its own, without bound; the header is moved here
// before the body is read and decodeBody inflates within the limit.
constexpr const char* kHeldEncoding = "X-Guard-Content-Encoding";

bool allDigits(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

bool carriesBody(const std::string& method) {
    return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE" || method == "PRI";
}

}  // namespace

void ServerGuard::writeRefusal(httplib::Response& res, const Refusal& refusal) {
    res.status = refusal.status;
    res.set_content(refusal.message + "\n", "text/plain; charset=utf-8");
}

std::optional<Refusal> ServerGuard::checkHead(httplib::Request& req, const ServerLimits& limits) {
    // Every check reads one value of these; a second one could tell whoever reads it something else.
    for (const char* name : {"Host", "Origin", "Content-Length", "Content-Encoding"})
        if (req.get_header_value_count(name) > 1) return Refusal{400, std::string("more than one ") + name};
    if (req.has_header("Transfer-Encoding"))
        return Refusal{411, "a body must come with a Content-Length (no Transfer-Encoding)"};
    if (req.has_header("Content-Length")) {
        const std::string v = req.get_header_value("Content-Length");
        if (!allDigits(v) || v.size() > 19) return Refusal{400, "Content-Length is not a byte count: " + v.substr(0, 40)};
        if (std::stoull(v) > limits.maxBodyBytes)
            return Refusal{413, "the body is larger than " + std::to_string(limits.maxBodyBytes) + " bytes"};
    } else if (carriesBody(req.method)) {
        if (limits.lengthRequired) return Refusal{411, "a body must come with a Content-Length"};
        // Without a length httplib would read until the client closes; HTTP says there is no body.
        req.set_header("Content-Length", "0");
    }
    if (req.has_header("Content-Encoding")) {
        std::string encoding = req.get_header_value("Content-Encoding");
        req.headers.erase("Content-Encoding");
        req.set_header(kHeldEncoding, encoding);
    }
    return std::nullopt;
}

std::optional<Refusal> ServerGuard::decodeBody(httplib::Request& req, const ServerLimits& limits) {
    if (!req.has_header(kHeldEncoding)) return std::nullopt;
    const std::string encoding = req.get_header_value(kHeldEncoding);
    req.headers.erase(kHeldEncoding);
    req.set_header("Content-Encoding", encoding);
    int windowBits = 0;
    if (fnd::text::equalsIgnoringCase(encoding, "gzip") || fnd::text::equalsIgnoringCase(encoding, "x-gzip"))
        windowBits = 15 + 16;
    else if (fnd::text::equalsIgnoringCase(encoding, "deflate"))
        windowBits = 15;
    else if (fnd::text::equalsIgnoringCase(encoding, "identity") || encoding.empty())
        return std::nullopt;
    else
        return Refusal{415, "unsupported Content-Encoding: " + encoding.substr(0, 40)};

    z_stream zs{};
    if (inflateInit2(&zs, windowBits) != Z_OK) return Refusal{500, "cannot inflate"};
    std::string out;
    char buf[65536];
    zs.next_in = reinterpret_cast<Bytef*>(req.body.data());
    zs.avail_in = static_cast<uInt>(req.body.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        const std::size_t produced = sizeof buf - zs.avail_out;
        if (out.size() + produced > limits.maxInflatedBytes) {
            inflateEnd(&zs);
            return Refusal{413, "the body inflates to more than " + std::to_string(limits.maxInflatedBytes) + " bytes"};
        }
        out.append(buf, produced);
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) return Refusal{400, "the " + encoding + " body is damaged or cut short"};
    req.body = std::move(out);
    return std::nullopt;
}

}  // namespace svc
