#pragma once
// A URL as the phone's URL class makes one from a text: the text must consist of characters a URL
// may hold (ASCII letters, digits and - . _ ~ : / ? # [ ] @ ! $ & ' ( ) * + , ; = %), each "%"
// must begin a two-digit hexadecimal escape, and only one "#" may stand in it. Nothing else is
// judged: an empty text, a relative reference or an odd scheme are URLs too.
//
// A web address (scheme http or https, either case) is taken apart here as well, the way the
// loading library and browsers read it: the authority runs from "//" to the first "/", "?" or
// "#"; a user name and password end at its last "@"; a port follows the host's last ":". The host
// is what will be contacted: percent-decoded, lower-cased, an international name in its ASCII
// (punycode) form, an IPv4 address in any of its numeric forms written as four decimal numbers, a
// trailing dot dropped. A web address whose host cannot be made so (empty, an empty label, a
// character no host name holds, a bad port) is no URL, so every caller that checks, shows or
// opens one sees the same host.
#include <optional>
#include <string>
#include <string_view>

namespace net {

class URL {
public:
    // None when the text cannot be a URL.
    static std::optional<URL> withString(std::string_view text);

    const std::string& absoluteString() const { return text_; }
    // The scheme as written ("HTTP" of "HTTP://x"), or "" for a relative reference.
    std::string scheme() const;

    // Of a web address; empty (port: none) for other URLs.
    bool isWebAddress() const { return !host_.empty(); }
    const std::string& host() const { return host_; }
    // The port as written, when it is not the scheme's own.
    std::optional<int> port() const { return port_; }
    // From the first "/" after the authority ("/" when there is none) up to "?" or "#".
    const std::string& path() const { return path_; }
    // After "?" up to "#", without either; none without "?".
    const std::optional<std::string>& query() const { return query_; }
    // The address that will be contacted, as the loading library is given it: the scheme in
    // lower case, the host above, the port when not the scheme's own, path, query and fragment;
    // no user name or password. The text itself for other URLs.
    std::string webAddress() const;

private:
    explicit URL(std::string text) : text_(std::move(text)) {}
    bool parseWebAddress();

    std::string text_;
    std::string host_;
    std::optional<int> port_;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

}  // namespace net
