#pragma once
// What the URL safety check makes of an address before it is sent: the normalised address, its
// host and registrable domain, their digests and the encoded address of the `urls` field; the
// device identifier; and the test of whether a scanned text is a web address.
#include <optional>
#include <string>
#include <string_view>

#include "Net/URL.h"

class YKSafeURLUtil {
public:
    // The `urls` field of the check: the digests of the normalised address, of its registrable
    // domain and of its host, joined by "|", a tab, then the encoded normalised address. The
    // first two hexadecimal digits of each digest go out through `md5_part`.
    // A web address is judged by the host it will contact: it is taken apart by the URL parser
    // first, and the normalised address is made of its scheme, host, path and query (no user
    // name, password, port or fragment). Other texts are cut up as they stand.
    static std::string URLNormalization(std::string_view address, std::string& md5_part);
    static std::string URLNormalization(const net::URL& address, std::string& md5_part);
    // Host and path: empty labels and empty path pieces dropped ("example.com//a//b/" gives
    // "example.com/a/b"); the host alone goes out through `rawHost`.
    static std::string HostNormalizqtion(std::string_view hostAndPath, std::string& rawHost);
    // Pairs with a value, the last of each key, sorted by key ignoring case.
    static std::string QueryNormalization(std::string_view query);
    // The domain a registrar hands out: the host's last label with the labels the generic and
    // country lists call for before it ("a.example.co.uk" gives "example.co.uk").
    static std::string registrableDomain(std::string_view host);

    // 32 lower-case hexadecimal digits of the MD5 of the text's bytes up to the first zero byte.
    static std::string MD5(std::string_view text);
    static std::string base64EncodedString(std::string_view text);
    // The letters through the letter substitution the service shares (the bundle setting
    // "UrlSafetyLetterMap": the images of A to Z, then of a to z); every other character stays.
    // Without a usable setting the letters stay as they are (and the service refuses the check).
    static std::string str_rot13(std::string_view text);
    // The link-level address of the device's "en0" as six upper-case hexadecimal pairs joined by
    // ":", or none.
    static std::optional<std::string> macaddress();
    // MD5 of the MAC address text and the bundle identifier; "(null)" stands for an unreadable
    // MAC address, as the service has always seen it.
    static std::string user_mid();
    // One space less at each end.
    static std::optional<std::string> trim(const std::optional<std::string>& text);
    // A web address: "http://" and more, or "https://" and more, that makes a URL. The scheme is
    // compared as written, so "HTTP://..." is plain text.
    static bool validURL(const std::optional<std::string>& text);
    // The URL of a text validURL accepts, parsed the one time the address is judged and opened.
    static std::optional<net::URL> webURL(const std::optional<std::string>& text);
};
