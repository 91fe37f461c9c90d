#include "Net/URL.h"

#include <arpa/inet.h>
#include <idn2.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace net {
namespace {

bool allowed(char c) {
    if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80) return true;
    return c != '\0' && std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr;
}

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

int hexValue(char c) { return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(static_cast<unsigned char>(c)) - 'a' + 10); }

// withString has checked every escape already.
std::string percentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string lowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::vector<std::string_view> labelsOf(std::string_view host) {
    std::vector<std::string_view> labels;
    for (std::size_t from = 0;;) {
        const auto dot = host.find('.', from);
        labels.push_back(host.substr(from, dot == std::string_view::npos ? std::string_view::npos : dot - from));
        if (dot == std::string_view::npos) return labels;
        from = dot + 1;
    }
}

// One part of an IPv4 address as the resolver reads it: decimal, octal after "0", hex after "0x".
std::optional<std::uint64_t> ipv4Number(std::string_view part) {
    int base = 10;
    if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
        base = 16;
        part.remove_prefix(2);
        if (part.empty()) return 0;
    } else if (part.size() >= 2 && part[0] == '0') {
        base = 8;
        part.remove_prefix(1);
    }
    if (part.empty() || part.size() > 16) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : part) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && isHex(c)) digit = hexValue(c);
        if (digit < 0 || digit >= base) return std::nullopt;
        value = value * std::uint64_t(base) + std::uint64_t(digit);
    }
    return value;
}

bool endsInANumber(const std::vector<std::string_view>& labels) {
    const std::string_view last = labels.back();
    if (last.empty()) return false;
    if (last.find_first_not_of("0123456789") == std::string_view::npos) return true;
    return ipv4Number(last).has_value() && last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X');
}

// "a.b.c.d" of an address given as one to four numbers; none when they make no address.
std::optional<std::string> ipv4Host(const std::vector<std::string_view>& labels) {
    if (labels.size() > 4) return std::nullopt;
    std::uint64_t address = 0;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const auto n = ipv4Number(labels[i]);
        if (!n) return std::nullopt;
        if (i + 1 < labels.size()) {
            if (*n > 255) return std::nullopt;
            address = (address << 8) | *n;
        } else {
            const unsigned shift = unsigned(8 * (5 - labels.size()));
            if (*n >= (std::uint64_t(1) << shift)) return std::nullopt;
            address = (address << shift) | *n;
        }
    }
    return std::to_string((address >> 24) & 255) + "." + std::to_string((address >> 16) & 255) + "." +
           std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
}

// The host a resolver is asked for, or none.
std::optional<std::string> canonicalHost(std::string_view written) {
    if (written.empty()) return std::nullopt;
    if (written.front() == '[') {
        if (written.back() != ']') return std::nullopt;
        const std::string inner(written.substr(1, written.size() - 2));
        in6_addr address{};
        char text[INET6_ADDRSTRLEN] = {};
        if (::inet_pton(AF_INET6, inner.c_str(), &address) != 1 || !::inet_ntop(AF_INET6, &address, text, sizeof text))
            return std::nullopt;
        return "[" + std::string(text) + "]";
    }
    std::string host = lowerAscii(percentDecoded(written));
    const bool ascii = std::all_of(host.begin(), host.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) {
        char* converted = nullptr;
        if (::idn2_to_ascii_8z(host.c_str(), &converted, IDN2_NONTRANSITIONAL | IDN2_NFC_INPUT) != IDN2_OK) return std::nullopt;
        host = lowerAscii(converted);
        ::idn2_free(converted);
    }
    if (!host.empty() && host.back() == '.') host.pop_back();
    if (host.empty()) return std::nullopt;
    const auto labels = labelsOf(host);
    for (std::string_view label : labels) {
        if (label.empty()) return std::nullopt;
        for (char c : label)
            if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return std::nullopt;
    }
    if (endsInANumber(labels)) return ipv4Host(labels);
    return host;
}

}  // namespace

std::optional<URL> URL::withString(std::string_view text) {
    bool fragment = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!allowed(c)) return std::nullopt;
        if (c == '%' && (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))) return std::nullopt;
        if (c == '#') {
            if (fragment) return std::nullopt;
            fragment = true;
        }
    }
    URL url{std::string(text)};
    const std::string scheme = lowerAscii(url.scheme());
    if ((scheme == "http" || scheme == "https") && !url.parseWebAddress()) return std::nullopt;
    return url;
}

bool URL::parseWebAddress() {
    std::string_view rest(text_);
    rest.remove_prefix(scheme().size() + 1);
    if (rest.substr(0, 2) != "//") return false;
    rest.remove_prefix(2);
    if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
        fragment_ = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    if (const auto mark = rest.find('?'); mark != std::string_view::npos) {
        query_ = std::string(rest.substr(mark + 1));
        rest = rest.substr(0, mark);
    }
    const auto slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    path_ = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);

    std::string_view host = authority, port;
    const auto close = authority.rfind(']');
    const auto colon = authority.rfind(':');
    if (colon != std::string_view::npos && (close == std::string_view::npos || colon > close)) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (!port.empty()) {
        if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos) return false;
        const int number = std::atoi(std::string(port).c_str());
        if (number > 65535) return false;
        const int own = lowerAscii(scheme()) == "https" ? 443 : 80;
        if (number != own) port_ = number;
    }
    const auto canonical = canonicalHost(host);
    if (!canonical) return false;
    host_ = *canonical;
    return true;
}

std::string URL::webAddress() const {
    if (!isWebAddress()) return text_;
    std::string out = lowerAscii(scheme()) + "://" + host_;
    if (port_) out += ":" + std::to_string(*port_);
    out += path_;
    if (query_) out += "?" + *query_;
    if (fragment_) out += "#" + *fragment_;
    return out;
}

std::string URL::scheme() const {
    const auto colon = text_.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text_[0]))) return {};
    for (std::size_t i = 1; i < colon; ++i) {
        const char c = text_[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
    }
    return text_.substr(0, colon);
}

}  // namespace net
