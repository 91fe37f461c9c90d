#pragma once
// The one cookie store that every request of the process shares. Cookies that carry an expiry
// (Expires or Max-Age) are kept in the sandbox, Library/Cookies/Cookies.txt, so that a login
// outlives a restart of the app as on the phone; session cookies live only as long as the process.
// A kept file that is there but cannot be read now is not written over: the cookies of this run
// are not kept, and a later launch reads the file again.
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
    // Removes every cookie, the kept ones too.
    void deleteAllCookies();

    // For the URL loader, after each transfer: writes the cookies with an expiry to the sandbox
    // when they changed since the last write.
    void persist();
    static std::string filePath();  // Library/Cookies/Cookies.txt

    // For the URL loader: the libcurl share handle that holds the cookies (a CURLSH*).
    void* shareHandle() const;

private:
    HTTPCookieStorage();
    ~HTTPCookieStorage();
    void load();  // the kept cookies of the current sandbox
    struct Impl;
    Impl* impl_;
};

}  // namespace net
