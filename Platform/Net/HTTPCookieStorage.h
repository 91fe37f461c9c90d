#pragma once
// The one cookie store that every request of the process shares.
#include <string>
#include <vector>

namespace net {

struct HTTPCookie {
    std::string domain;
    std::string path;
    std::string name;
    std::string value;
    bool secure = false;
};

class HTTPCookieStorage {
public:
    enum class AcceptPolicy { Always, Never, OnlyFromMainDocumentDomain };

    static HTTPCookieStorage& sharedHTTPCookieStorage();

    // "Always" unless set. Under "Never" requests neither store nor send cookies.
    AcceptPolicy cookieAcceptPolicy() const;
    void setCookieAcceptPolicy(AcceptPolicy policy);

    std::vector<HTTPCookie> cookies() const;
    void deleteAllCookies();

    // For the URL loader: the libcurl share handle that holds the cookies (a CURLSH*).
    void* shareHandle() const;

private:
    HTTPCookieStorage();
    ~HTTPCookieStorage();
    struct Impl;
    Impl* impl_;
};

}  // namespace net
