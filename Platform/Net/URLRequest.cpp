#include "Net/URLRequest.h"

#include <algorithm>
#include <random>

#include "Net/URLEscape.h"

namespace net {

bool headerNamesEqual(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

namespace {

void append(fnd::Data& d, std::string_view s) { d.insert(d.end(), s.begin(), s.end()); }

// Header values and part names come from callers; a line break in them would start a new header.
std::string singleLine(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c != '\r' && c != '\n') out.push_back(c == '"' ? '\'' : c);
    }
    return out;
}
}  // namespace

URLRequest::URLRequest(std::string url, CachePolicy policy, double timeoutInterval)
    : url_(std::move(url)), timeout_(timeoutInterval), cachePolicy_(policy) {}

void URLRequest::setValue(const std::string& value, const std::string& field) {
    std::erase_if(headers_, [&](const auto& h) { return headerNamesEqual(h.first, field); });
    headers_.emplace_back(field, value);
}

void URLRequest::addValue(const std::string& value, const std::string& field) { headers_.emplace_back(field, value); }

std::string URLRequest::valueForHTTPHeaderField(std::string_view field) const {
    for (const auto& [k, v] : headers_) {
        if (headerNamesEqual(k, field)) return v;
    }
    return {};
}

void URLRequest::setFormFields(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty()) body.push_back('&');
        body += percentEscapeComponent(name);
        body.push_back('=');
        body += percentEscapeComponent(value);
    }
    method_ = "POST";
    setHTTPBody(body);
    setValue("application/x-www-form-urlencoded", "Content-Type");
}

void URLRequest::setMultipartBody(const std::vector<MultipartPart>& parts, std::string boundary) {
    if (boundary.empty()) {
        std::random_device rd;
        std::uniform_int_distribution<int> digit(0, 15);
        boundary = "----HalvernFormBoundary";
        for (int i = 0; i < 16; ++i) boundary.push_back("0123456789abcdef"[digit(rd)]);
    }
    fnd::Data body;
    for (const auto& part : parts) {
        append(body, "--" + boundary + "\r\n");
        append(body, "Content-Disposition: form-data; name=\"" + singleLine(part.name) + "\"");
        if (!part.fileName.empty()) append(body, "; filename=\"" + singleLine(part.fileName) + "\"");
        append(body, "\r\n");
        if (!part.contentType.empty()) append(body, "Content-Type: " + singleLine(part.contentType) + "\r\n");
        append(body, "\r\n");
        body.insert(body.end(), part.data.begin(), part.data.end());
        append(body, "\r\n");
    }
    append(body, "--" + boundary + "--\r\n");
    method_ = "POST";
    body_ = std::move(body);
    setValue("multipart/form-data; boundary=" + boundary, "Content-Type");
}

}  // namespace net
