#include "Net/HTTPCookieStorage.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>
#include <sstream>

#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "Net/CurlGlobal.h"

namespace net {

struct HTTPCookieStorage::Impl {
    CURLSH* share = nullptr;
    std::mutex locks[CURL_LOCK_DATA_LAST];
    std::atomic<AcceptPolicy> policy{AcceptPolicy::Always};
    std::mutex keepLock;  // one reader or writer of the kept file at a time
    std::string kept;     // the kept file's content as last read or written
    // The kept file is there but could not be read: its cookies are not in the jar, so it is not
    // written over with the jar's; the next launch reads it again.
    bool unread = false;

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
        static_cast<Impl*>(user)->locks[data].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* user) { static_cast<Impl*>(user)->locks[data].unlock(); }

    // Cookie operations go through an easy handle attached to the share.
    void run(const char* command, std::string* listOut = nullptr) {
        CURL* easy = curl_easy_init();
        if (!easy) return;
        curl_easy_setopt(easy, CURLOPT_SHARE, share);
        curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
        if (command) curl_easy_setopt(easy, CURLOPT_COOKIELIST, command);
        if (listOut) {
            curl_slist* list = nullptr;
            if (curl_easy_getinfo(easy, CURLINFO_COOKIELIST, &list) == CURLE_OK) {
                for (auto* it = list; it; it = it->next) {
                    *listOut += it->data;
                    *listOut += '\n';
                }
                curl_slist_free_all(list);
            }
        }
        curl_easy_cleanup(easy);
    }

    // The jar's lines (Netscape cookie-file form) that carry an expiry; session cookies have 0.
    std::string lastingLines() {
        std::string all;
        run(nullptr, &all);
        std::string out;
        std::istringstream lines(all);
        std::string line;
        while (std::getline(lines, line)) {
            std::size_t field = 0, at = 0;
            while (field < 4 && at != std::string::npos) {
                at = line.find('\t', at);
                if (at != std::string::npos) ++at, ++field;
            }
            if (at == std::string::npos || line.compare(at, 2, "0\t") == 0) continue;
            out += line;
            out += '\n';
        }
        return out;
    }
};

HTTPCookieStorage::HTTPCookieStorage() : impl_(new Impl) {
    ensureCurlGlobal();
    impl_->share = curl_share_init();
    curl_share_setopt(impl_->share, CURLSHOPT_LOCKFUNC, &Impl::lock);
    curl_share_setopt(impl_->share, CURLSHOPT_UNLOCKFUNC, &Impl::unlock);
    curl_share_setopt(impl_->share, CURLSHOPT_USERDATA, impl_);
    curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    // Another sandbox is another device: its own kept cookies and the default policy.
    fnd::Sandbox::addResetHook([this] {
        impl_->run("ALL");
        setCookieAcceptPolicy(AcceptPolicy::Always);
        load();
    });
    load();
}

std::string HTTPCookieStorage::filePath() { return fnd::Sandbox::library() + "/Cookies/Cookies.txt"; }

void HTTPCookieStorage::load() {
    std::lock_guard g(impl_->keepLock);
    impl_->kept.clear();
    int error = 0;
    auto text = fnd::FileManager::readText(filePath(), 1u << 20, &error);
    impl_->unread = !text && fnd::FileManager::cannotReadNow(error);
    if (!text) return;
    std::istringstream lines(*text);
    std::string line;
    // Lines as the jar writes them; curl checks each and drops those past their expiry.
    while (std::getline(lines, line))
        if (!line.empty() && line.find('\0') == std::string::npos) impl_->run(line.c_str());
    impl_->kept = impl_->lastingLines();
}

void HTTPCookieStorage::persist() {
    std::lock_guard g(impl_->keepLock);
    if (impl_->unread) return;
    std::string now = impl_->lastingLines();
    if (now == impl_->kept) return;
    const std::string path = filePath();
    fnd::FileManager::createDirectory(fnd::path::deletingLastComponent(path));
    // Session cookies are credentials: owner-only, replaced whole.
    if (fnd::FileManager::writeOwnerOnlyFile(path, fnd::bytesOf(now))) impl_->kept = std::move(now);
}

HTTPCookieStorage::~HTTPCookieStorage() = default;  // process-lifetime; never destroyed

HTTPCookieStorage& HTTPCookieStorage::sharedHTTPCookieStorage() {
    static auto* storage = new HTTPCookieStorage;
    return *storage;
}

HTTPCookieStorage::AcceptPolicy HTTPCookieStorage::cookieAcceptPolicy() const { return impl_->policy.load(); }
void HTTPCookieStorage::setCookieAcceptPolicy(AcceptPolicy policy) { impl_->policy = policy; }

std::vector<HTTPCookie> HTTPCookieStorage::cookies() const {
    std::string text;
    impl_->run(nullptr, &text);
    std::vector<HTTPCookie> out;
    std::istringstream lines(text);
    std::string line;
    // Netscape cookie-file lines: domain, subdomains, path, secure, expiry, name, value.
    while (std::getline(lines, line)) {
        std::vector<std::string> f;
        std::size_t start = 0;
        for (;;) {
            auto tab = line.find('\t', start);
            f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        if (f.size() < 7) continue;
        std::string domain = f[0];
        const std::string httpOnly = "#HttpOnly_";
        if (domain.rfind(httpOnly, 0) == 0) domain.erase(0, httpOnly.size());
        out.push_back({domain, f[2], f[5], f[6], f[3] == "TRUE"});
    }
    return out;
}

void HTTPCookieStorage::deleteAllCookies() {
    impl_->run("ALL");
    {
        // All of them: those of a kept file that could not be read go with it.
        std::lock_guard g(impl_->keepLock);
        if (impl_->unread && fnd::FileManager::removeItem(filePath())) impl_->unread = false;
    }
    persist();
}

void* HTTPCookieStorage::shareHandle() const { return impl_->share; }

}  // namespace net
