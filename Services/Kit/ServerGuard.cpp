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
    std::string out;
    BodyDecoder decoder(req, limits, [&out](const char* bytes, std::size_t size) {
        out.append(bytes, size);
        return true;
    });
    if (!decoder.decodes()) return decoder.finish();
    decoder.feed(req.body.data(), req.body.size());
    if (auto refusal = decoder.finish()) return refusal;
    req.body = std::move(out);
    return std::nullopt;
}

struct BodyDecoder::Inflation {
    z_stream zs{};
    char out[65536];
    ~Inflation() { inflateEnd(&zs); }
};

BodyDecoder::BodyDecoder(httplib::Request& req, const ServerLimits& limits, Take take)
    : req_(req), limit_(limits.maxInflatedBytes), take_(std::move(take)) {
    if (!req.has_header(kHeldEncoding)) return;
    encoding_ = req.get_header_value(kHeldEncoding);
    int windowBits = 0;
    if (fnd::text::equalsIgnoringCase(encoding_, "gzip") || fnd::text::equalsIgnoringCase(encoding_, "x-gzip"))
        windowBits = 15 + 16;
    else if (fnd::text::equalsIgnoringCase(encoding_, "deflate"))
        windowBits = 15;
    else if (fnd::text::equalsIgnoringCase(encoding_, "identity") || encoding_.empty())
        return;
    else
        refusal_ = Refusal{415, "unsupported Content-Encoding: " + encoding_.substr(0, 40)};
    if (refusal_) return;
    auto inflation = std::make_unique<Inflation>();
    if (inflateInit2(&inflation->zs, windowBits) != Z_OK) {
        refusal_ = Refusal{500, "cannot inflate"};
        return;
    }
    inflation_ = std::move(inflation);
}

BodyDecoder::~BodyDecoder() = default;

bool BodyDecoder::feed(const char* bytes, std::size_t size) {
    if (refusal_) return false;
    if (!inflation_) return size == 0 || take_(bytes, size);
    // What follows the end of the compressed stream is not part of the body.
    if (ended_) return true;
    z_stream& zs = inflation_->zs;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
    zs.avail_in = static_cast<uInt>(size);
    for (;;) {
        zs.next_out = reinterpret_cast<Bytef*>(inflation_->out);
        zs.avail_out = sizeof inflation_->out;
        const int rc = inflate(&zs, Z_NO_FLUSH);
        const std::size_t produced = sizeof inflation_->out - zs.avail_out;
        if (handedOn_ + produced > limit_) {
            refusal_ = Refusal{413, "the body inflates to more than " + std::to_string(limit_) + " bytes"};
            return false;
        }
        handedOn_ += produced;
        if (produced != 0 && !take_(inflation_->out, produced)) return false;
        if (rc == Z_STREAM_END) {
            ended_ = true;
            return true;
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            refusal_ = Refusal{400, "the " + encoding_ + " body is damaged or cut short"};
            return false;
        }
        // Z_BUF_ERROR: nothing more can be made of what has come.
        if (rc == Z_BUF_ERROR || (zs.avail_in == 0 && zs.avail_out != 0)) return true;
    }
}

std::optional<Refusal> BodyDecoder::finish() {
    // Only now that the body has been read: httplib would inflate a body whose header it saw itself.
    if (req_.has_header(kHeldEncoding)) {
        req_.headers.erase(kHeldEncoding);
        req_.set_header("Content-Encoding", encoding_);
    }
    if (!refusal_ && inflation_ && !ended_) refusal_ = Refusal{400, "the " + encoding_ + " body is damaged or cut short"};
    return refusal_;
}

}  // namespace svc
