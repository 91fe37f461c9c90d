#pragma once
// A request for the URL loading system: address, method, headers, body, time-out and cache policy.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Foundation/Value.h"

namespace net {

using HeaderFields = std::vector<std::pair<std::string, std::string>>;

// HTTP header names compare without regard to ASCII case.
bool headerNamesEqual(std::string_view a, std::string_view b);

enum class CachePolicy {
    UseProtocolCachePolicy,
    ReloadIgnoringLocalCacheData,
    ReturnCacheDataElseLoad,
    ReturnCacheDataDontLoad,
};

// One part of a multipart/form-data body: a plain field when fileName is empty.
struct MultipartPart {
    std::string name;
    std::string fileName;
    std::string contentType;
    fnd::Data data;
};

class URLRequest {
public:
    static constexpr double kDefaultTimeout = 60.0;  // seconds, as the phone's default
    // A reply's body is read up to this many bytes (as decoded); a longer one fails the request
    // (Error::DataLengthExceedsMaximum) rather than fill the memory. Texts and lists fit it; a
    // reader of pictures or backups sets its own cap.
    static constexpr std::size_t kDefaultMaxReplyBytes = std::size_t(4) << 20;
    // However busy the peer keeps the connection, the whole request (connecting, sending, the
    // answer) ends by then; the time-out interval counts idle time only.
    static constexpr double kDefaultMaxDuration = 300.0;

    URLRequest() = default;
    explicit URLRequest(std::string url, CachePolicy policy = CachePolicy::UseProtocolCachePolicy,
                        double timeoutInterval = kDefaultTimeout);

    const std::string& url() const { return url_; }
    void setURL(std::string url) { url_ = std::move(url); }
    const std::string& httpMethod() const { return method_; }
    void setHTTPMethod(std::string method) { method_ = std::move(method); }
    const fnd::Data& httpBody() const { return body_; }
    void setHTTPBody(fnd::Data body) { body_ = std::move(body); }
    void setHTTPBody(std::string_view text) { body_.assign(text.begin(), text.end()); }
    double timeoutInterval() const { return timeout_; }
    void setTimeoutInterval(double seconds) { timeout_ = seconds; }
    CachePolicy cachePolicy() const { return cachePolicy_; }
    void setCachePolicy(CachePolicy policy) { cachePolicy_ = policy; }
    std::size_t maxReplyBytes() const { return maxReplyBytes_; }
    void setMaxReplyBytes(std::size_t bytes) { maxReplyBytes_ = bytes; }
    double maxDuration() const { return maxDuration_; }
    void setMaxDuration(double seconds) { maxDuration_ = seconds; }

    // Header names compare without regard to case; setting replaces, adding appends.
    void setValue(const std::string& value, const std::string& field);
    void addValue(const std::string& value, const std::string& field);
    std::string valueForHTTPHeaderField(std::string_view field) const;
    const HeaderFields& allHTTPHeaderFields() const { return headers_; }

    // A POST of "application/x-www-form-urlencoded" fields, each name and value percent-escaped.
    void setFormFields(const std::vector<std::pair<std::string, std::string>>& fields);
    // A POST of "multipart/form-data"; the boundary is chosen when not given.
    void setMultipartBody(const std::vector<MultipartPart>& parts, std::string boundary = {});

private:
    std::string url_;
    std::string method_ = "GET";
    HeaderFields headers_;
    fnd::Data body_;
    double timeout_ = kDefaultTimeout;
    CachePolicy cachePolicy_ = CachePolicy::UseProtocolCachePolicy;
    std::size_t maxReplyBytes_ = kDefaultMaxReplyBytes;
    double maxDuration_ = kDefaultMaxDuration;
};

}  // namespace net
