#include "UrlSafety/UrlSafetyService.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "Crypto/Digest.h"
#include "Foundation/Base64.h"

namespace svc {
namespace {

constexpr std::string_view kFields[] = {"urls", "product", "combo", "v", "vk", "mid"};
// Longer than any client waits for a check (the scanner gives up after 30 s).
constexpr std::chrono::seconds kSilence{120};

bool isLowerHex(std::string_view s, std::size_t length) {
    return s.size() == length &&
           std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The boundary parameter of a multipart Content-Type.
std::string boundaryOf(const std::string& contentType) {
    const std::string key = "boundary=";
    const auto at = contentType.find(key);
    if (at == std::string::npos) return {};
    std::string b = contentType.substr(at + key.size());
    return b.substr(0, b.find(';'));
}

}  // namespace

UrlSafetyService::UrlSafetyService(std::string marker, std::string letterMap) : marker_(std::move(marker)) {
    // Upper-case letters map among themselves, lower-case ones likewise, each image once.
    std::string unmap(52, '\0');
    bool valid = letterMap.size() == 52;
    for (std::size_t i = 0; valid && i < 52; ++i) {
        const char image = letterMap[i];
        const char base = i < 26 ? 'A' : 'a';
        if (image < base || image > base + 25) {
            valid = false;
            break;
        }
        char& slot = unmap[std::size_t(i < 26 ? 0 : 26) + std::size_t(image - base)];
        if (slot) valid = false;
        slot = char(base + int(i % 26));
    }
    if (valid) unmap_ = unmap;

    on("POST", "/check_outchain.php", [this](const RecordedRequest& request) {
        if (auto f = fail_.take()) {
            switch (f->kind) {
            case Failure::Kind::Code: return Reply::text("", f->code);
            case Failure::Kind::Corrupt: return Reply::text("\xff\xfe<html>busy");
            case Failure::Kind::NoReply: {
                Reply r = Reply::text("");
                r.delay = kSilence;
                return r;
            }
            }
        }
        const std::string boundary = boundaryOf(request.header("Content-Type"));
        const auto form = boundary.empty() ? std::nullopt : parseMultipart(request.body, boundary);
        const auto check = form ? judge(*form) : std::nullopt;
        std::lock_guard g(mutex_);
        if (!check) {
            ++refused_;
            return Reply::text("", 400);
        }
        checks_.push_back(*check);
        switch (check->verdict) {
        case Verdict::Broken: return Reply::text("", 500);
        case Verdict::Dangerous: return Reply::text(check->domain + "\t50\tdangerous\n");
        case Verdict::Safe: break;
        }
        return Reply::text(check->domain + "\t0\tsafe\n");
    });
}

UrlSafetyService::~UrlSafetyService() { stop(); }

void UrlSafetyService::setVerdict(const std::string& domain, Verdict verdict) {
    std::lock_guard g(mutex_);
    verdicts_[domain] = verdict;
}

std::vector<UrlSafetyService::Check> UrlSafetyService::checks() const {
    std::lock_guard g(mutex_);
    return checks_;
}

std::size_t UrlSafetyService::refusedCount() const {
    std::lock_guard g(mutex_);
    return refused_;
}

std::optional<UrlSafetyService::Form> UrlSafetyService::parseMultipart(std::string_view body, std::string_view boundary) {
    const std::string delimiter = "--" + std::string(boundary);
    if (body.substr(0, delimiter.size() + 2) != delimiter + "\r\n") return std::nullopt;
    body.remove_prefix(delimiter.size() + 2);
    Form form;
    const std::string_view disposition = "Content-Disposition: form-data; name=\"";
    for (;;) {
        const auto headersEnd = body.find("\r\n\r\n");
        if (headersEnd == std::string_view::npos) return std::nullopt;
        const std::string_view headers = body.substr(0, headersEnd);
        if (headers.substr(0, disposition.size()) != disposition || headers.back() != '"') return std::nullopt;
        const std::string name(headers.substr(disposition.size(), headers.size() - disposition.size() - 1));
        if (name.find('"') != std::string::npos) return std::nullopt;
        body.remove_prefix(headersEnd + 4);
        const auto end = body.find("\r\n" + delimiter);
        if (end == std::string_view::npos) return std::nullopt;
        if (!form.fields.emplace(name, std::string(body.substr(0, end))).second) return std::nullopt;
        form.order.push_back(name);
        body.remove_prefix(end + 2 + delimiter.size());
        if (body == "--\r\n" || body == "--") return form;
        if (body.substr(0, 2) != "\r\n") return std::nullopt;
        body.remove_prefix(2);
    }
}

std::optional<UrlSafetyService::Check> UrlSafetyService::judge(const Form& form) const {
    if (unmap_.empty() || form.order != std::vector<std::string>(std::begin(kFields), std::end(kFields))) return std::nullopt;
    const auto& f = form.fields;
    if (f.at("product") != "Zeredevarez" || f.at("combo") != "safe" || f.at("v") != "3" || !isLowerHex(f.at("mid"), 32))
        return std::nullopt;
    // urls: D1 "|" D2 "|" D3 TAB substituted Base64 of the address.
    const std::string& urls = f.at("urls");
    const auto tab = urls.find('\t');
    if (tab != 98 || urls[32] != '|' || urls[65] != '|') return std::nullopt;
    const std::string d1 = urls.substr(0, 32), d2 = urls.substr(33, 32), d3 = urls.substr(66, 32);
    if (!isLowerHex(d1, 32) || !isLowerHex(d2, 32) || !isLowerHex(d3, 32)) return std::nullopt;
    const std::string part = d1.substr(0, 2) + d2.substr(0, 2) + d3.substr(0, 2);
    const std::string vk = crypto::md5Hex(part + "safe" + marker_);
    if (f.at("vk") != vk.substr(24)) return std::nullopt;

    std::string encoded = urls.substr(tab + 1);
    for (char& c : encoded) {
        if (c >= 'A' && c <= 'Z') c = unmap_[std::size_t(c - 'A')];
        else if (c >= 'a' && c <= 'z') c = unmap_[26 + std::size_t(c - 'a')];
    }
    const auto bytes = fnd::base64Decode(encoded);
    if (!bytes) return std::nullopt;
    Check check{std::string(bytes->begin(), bytes->end()), {}, Verdict::Safe};
    if (crypto::md5Hex(check.address) != d1) return std::nullopt;
    const auto scheme = check.address.find("://");
    if (scheme == std::string::npos) return std::nullopt;
    const std::string host = check.address.substr(scheme + 3, check.address.find('/', scheme + 3) - scheme - 3);
    if (host.empty() || crypto::md5Hex(host) != d3) return std::nullopt;
    // The registrable domain is an ending of the host at a label boundary.
    for (std::size_t from = 0;;) {
        if (crypto::md5Hex(host.substr(from)) == d2) {
            check.domain = host.substr(from);
            break;
        }
        const auto dot = host.find('.', from);
        if (dot == std::string::npos) break;
        from = dot + 1;
    }
    if (check.domain.empty()) return std::nullopt;
    std::lock_guard g(mutex_);
    const auto it = verdicts_.find(check.domain);
    if (it != verdicts_.end()) check.verdict = it->second;
    return check;
}

}  // namespace svc
