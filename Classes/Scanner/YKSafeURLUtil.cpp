/*
 * Turns an address into the text sent for the safety check. URLNormalization takes a web address
 * apart with the URL parser and rebuilds it, then normalisedFields lowers the case, tidies host,
 * path and query through the two normalising methods, and hashes the address, its domain and its
 * host. The normalised address itself follows as Base64 with its letters substituted. Apart from
 * these steps stand the device identifier and the test for web addresses.
 */
#include "Scanner/YKSafeURLUtil.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "AppShell/String+Encryption.h"
#include "AppShell/SysUtils.h"
#include "Foundation/Base64.h"
#include "Foundation/Bundle.h"
#include "Foundation/Text.h"
#include "Net/URL.h"

namespace {

// Labels after which the label to their left belongs to the domain.
const std::set<std::string_view>& genericLabels() {
    // Both label sets hold lower case only and are matched exactly; normalisedFields lowers the
    // address before it looks anything up.
    static const std::set<std::string_view> labels = {
        "biz", "com", "edu", "gov", "info", "int", "mil", "name", "net", "org", "pro", "aero", "cat",
        "coop", "jobs", "museum", "travel", "arpa", "root", "mobi", "post", "tel", "asia", "geo", "kid",
        "mail", "sco", "web", "xxx", "nato", "example", "invalid", "test", "bitnet", "csnet", "onion", "uucp",
        "xn--0zwm56d", "xn--g6w251d"};
    return labels;
}

// Country labels: the domain goes on to the left of them.
const std::set<std::string_view>& countryLabels() {
    static const std::set<std::string_view> labels = {
        "ac", "ad", "ae", "af", "ag", "ai", "al", "am", "an", "ao", "aq", "ar", "as", "at", "au", "aw", "ax", "az",
        "ba", "bb", "bd", "be", "bf", "bg", "bh", "bi", "bj", "bm", "bn", "bo", "br", "bs", "bt", "bv", "bw", "by",
        "bz", "ca", "cc", "cd", "cf", "cg", "ch", "ci", "ck", "cl", "cm", "cn", "co", "cr", "cu", "cv", "cx", "cy",
        "cz", "de", "dj", "dk", "dm", "do", "dz", "ec", "ee", "eg", "eh", "er", "es", "et", "eu", "fi", "fj", "fk",
        "fm", "fo", "fr", "ga", "gb", "gd", "ge", "gf", "gg", "gh", "gi", "gl", "gm", "gn", "gp", "gq", "gr", "gs",
        "gt", "gu", "gw", "gy", "hk", "hm", "hn", "hr", "ht", "hu", "id", "ie", "il", "im", "in", "io", "iq", "ir",
        "is", "it", "je", "jm", "jo", "jp", "ke", "kg", "kh", "ki", "km", "kn", "kp", "kr", "kw", "ky", "kz", "la",
        "lb", "lc", "li", "lk", "lr", "ls", "lt", "lu", "lv", "ly", "ma", "mc", "md", "me", "mg", "mh", "mk", "ml",
        "mm", "mn", "mo", "mp", "mq", "mr", "ms", "mt", "mu", "mv", "mw", "mx", "my", "mz", "na", "nc", "ne", "nf",
        "ng", "ni", "nl", "no", "np", "nr", "nu", "nz", "om", "pa", "pe", "pf", "pg", "ph", "pk", "pl", "pm", "pn",
        "pr", "ps", "pt", "pw", "py", "qa", "re", "ro", "rs", "ru", "rw", "sa", "sb", "sc", "sd", "se", "sg", "sh",
        "si", "sj", "sk", "sl", "sm", "sn", "so", "sr", "st", "su", "sv", "sy", "sz", "tc", "td", "tf", "tg", "th",
        "tj", "tk", "tl", "tm", "tn", "to", "tp", "tr", "tt", "tv", "tw", "tz", "ua", "ug", "uk", "um", "us", "uy",
        "uz", "va", "vc", "ve", "vg", "vi", "vn", "vu", "wf", "ws", "ye", "yt", "yu", "za", "zm", "zw", "xn--fiqs8s",
        "xn--fiqz9s", "xn--j6w193g", "xn--kprw13d", "xn--kpry57d"};
    return labels;
}

std::vector<std::string> nonEmpty(std::vector<std::string> parts) {
    std::erase_if(parts, [](const std::string& p) { return p.empty(); });
    return parts;
}

}  // namespace

// The text "b=2&a=1&b=3&c=" gives "a=1&b=3". Pieces without "=" are dropped at once, but empty
// values only on output, so "a=1&a=" loses the key altogether: the later, empty value has replaced
// the first.
std::string YKSafeURLUtil::QueryNormalization(std::string_view query) {
    std::map<std::string, std::string> pairs;
    for (const std::string& piece : fnd::text::split(query, "&")) {
        const auto parts = fnd::text::split(piece, "=");
        if (parts.size() >= 2) pairs[parts[0]] = parts[1];
    }
    std::vector<std::pair<std::string, std::string>> sorted(pairs.begin(), pairs.end());
    // Keys that differ only in case compare equal here; the stable sort keeps them in the map's
    // order, "A" before "a", so the same pairs give the same text.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return fnd::text::toLower(a.first) < fnd::text::toLower(b.first);
    });
    std::string out;
    for (const auto& [key, value] : sorted) {
        if (value.empty()) continue;
        out += (out.empty() ? "" : "&") + key + "=" + value;
    }
    return out;
}

std::string YKSafeURLUtil::HostNormalizqtion(std::string_view hostAndPath, std::string& rawHost) {
    std::string text(hostAndPath);
    // A backslash ends the host just as a slash does, so "example.com\a" is cut into the host
    // "example.com" and the path "a".
    std::replace(text.begin(), text.end(), '\\', '/');
    const auto pieces = fnd::text::split(text, "/");
    rawHost = fnd::text::join(nonEmpty(fnd::text::split(pieces.empty() ? std::string() : pieces[0], ".")), ".");
    std::vector<std::string> path(pieces.empty() ? pieces.end() : pieces.begin() + 1, pieces.end());
    // The slash is written even without a path, so "example.com" and "example.com/" give the same
    // text and the same digest.
    return rawHost + "/" + fnd::text::join(nonEmpty(std::move(path)), "/");
}

std::string YKSafeURLUtil::registrableDomain(std::string_view host) {
    const auto labels = fnd::text::split(host, ".");
    std::string result;
    auto prepend = [&](const std::string& label) { result = result.empty() ? label : label + "." + result; };
    for (std::size_t i = labels.size(); i-- > 0;) {
        prepend(labels[i]);
        if (genericLabels().count(labels[i])) {
            if (i > 0) prepend(labels[i - 1]);
            break;
        }
        if (!countryLabels().count(labels[i])) break;
    }
    return result;
}

namespace {

std::string normalisedFields(std::string_view address, std::string& md5_part) {
    // The whole address is lowered, path and query included, so addresses that differ only in case
    // share their digests.
    std::string rest = fnd::text::toLower(address);
    // Stands for texts that begin with neither scheme, so that they are hashed as if written with
    // this one.
    std::string scheme = "http://";
    if (fnd::text::hasPrefix(rest, "http://")) {
        rest.erase(0, 7);
    } else if (fnd::text::hasPrefix(rest, "https://")) {
        rest.erase(0, 8);
        scheme = "https://";
    }
    const auto pieces = fnd::text::split(rest, "?");
    std::string host;
    // This call also fills in host, which the second and third digests below need.
    std::string normalised = scheme + YKSafeURLUtil::HostNormalizqtion(pieces.empty() ? std::string() : pieces[0], host);
    if (pieces.size() >= 2) {
        const std::string query = YKSafeURLUtil::QueryNormalization(pieces[1]);
        if (!query.empty()) normalised += "?" + query;
    }
    const std::string d1 = YKSafeURLUtil::MD5(normalised), d2 = YKSafeURLUtil::MD5(YKSafeURLUtil::registrableDomain(host)),
                      d3 = YKSafeURLUtil::MD5(host);
    // Six digits in the order of the digests: address, domain, host.
    md5_part = d1.substr(0, 2) + d2.substr(0, 2) + d3.substr(0, 2);
    // Base64 comes first and the substitution works on its output, so digits, "+", "/" and "="
    // pass through unchanged. The receiver has to undo the two in reverse order.
    return d1 + "|" + d2 + "|" + d3 + "\t" + YKSafeURLUtil::str_rot13(YKSafeURLUtil::base64EncodedString(normalised));
}

}  // namespace

std::string YKSafeURLUtil::URLNormalization(std::string_view address, std::string& md5_part) {
    // Text that does not parse as a web address is not refused but cut up as it stands.
    if (const auto url = net::URL::withString(address); url && url->isWebAddress()) return URLNormalization(*url, md5_part);
    return normalisedFields(address, md5_part);
}

std::string YKSafeURLUtil::URLNormalization(const net::URL& address, std::string& md5_part) {
    if (!address.isWebAddress()) return normalisedFields(address.absoluteString(), md5_part);
    // The parsed host holds no "/", "?", "@" or ":" (but an IPv6 address's), so the cutting
    // below finds exactly it.
    std::string judged = fnd::text::toLower(address.scheme()) + "://" + address.host() + address.path();
    if (address.query()) judged += "?" + *address.query();
    return normalisedFields(judged, md5_part);
}

std::string YKSafeURLUtil::MD5(std::string_view text) { return md5(text); }

std::string YKSafeURLUtil::base64EncodedString(std::string_view text) { return fnd::base64Encode(text); }

std::string YKSafeURLUtil::str_rot13(std::string_view text) {
    const std::string map = fnd::Bundle::main().settingString("UrlSafetyLetterMap");
    // The length is tested first because the iterators 26 places in are valid only for a map long
    // enough.
    const bool usable = map.size() == 52 && std::all_of(map.begin(), map.begin() + 26, [](char c) { return c >= 'A' && c <= 'Z'; }) &&
                        std::all_of(map.begin() + 26, map.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    std::string out(text);
    if (!usable) return out;
    for (char& c : out) {
        // The map is indexed by place in the alphabet: "C" becomes map[2] and "c" becomes map[28].
        if (c >= 'A' && c <= 'Z') c = map[std::size_t(c - 'A')];
        else if (c >= 'a' && c <= 'z') c = map[26 + std::size_t(c - 'a')];
    }
    return out;
}

std::optional<std::string> YKSafeURLUtil::macaddress() { return SysUtils::localMacAddress(); }

std::string YKSafeURLUtil::user_mid() {
    const std::string bundleId = fnd::Bundle::main().objectForInfoDictionaryKey("CFBundleIdentifier").asString("");
    // Where no MAC address can be read, the result depends on the bundle identifier alone.
    return MD5(macaddress().value_or("(null)") + bundleId);
}

std::optional<std::string> YKSafeURLUtil::trim(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::string t = *text;
    if (!t.empty() && t.back() == ' ') t.pop_back();
    // Tested for empty again, since a text of one space has just lost it.
    if (!t.empty() && t.front() == ' ') t.erase(0, 1);
    return t;
}

bool YKSafeURLUtil::validURL(const std::optional<std::string>& text) { return webURL(text).has_value(); }

std::optional<net::URL> YKSafeURLUtil::webURL(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    // 7 and 8 are the lengths of the prefixes, so a bare scheme with nothing after it is turned
    // down before parsing.
    const bool web = (fnd::text::hasPrefix(*text, "http://") && text->size() > 7) ||
                     (fnd::text::hasPrefix(*text, "https://") && text->size() > 8);
    return web ? net::URL::withString(*text) : std::nullopt;
}
