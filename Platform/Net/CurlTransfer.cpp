#include "Net/CurlTransfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "Foundation/OutsideWait.h"
#include "Net/CurlGlobal.h"
#include "Net/HTTPCookieStorage.h"

namespace net {

void ensureCurlGlobal() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

namespace {
struct TransferState {
    TransferEvents* events = nullptr;
    URLResponse response;
    bool responseSent = false;
    fnd::OutsideWait::State limit = fnd::OutsideWait::State::Waiting;  // the limit that ended it
    bool cancelled = false;
    bool tooLong = false;  // the body passed the request's cap
    fnd::OutsideWait* wait = nullptr;
    std::size_t maxBody = 0, received = 0;
    curl_off_t lastDown = 0, lastUp = 0;
    CURL* easy = nullptr;
};

std::string trim(std::string s) {
    auto b = s.find_first_not_of(" \t\r\n");
    auto e = s.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

size_t onHeader(char* p, size_t size, size_t n, void* user) {
    auto* st = static_cast<TransferState*>(user);
    std::string line(p, size * n);
    if (line.rfind("HTTP/", 0) == 0) {  // a new answer (after a redirect or a 100-continue)
        st->response.headers.clear();
        return size * n;
    }
    auto colon = line.find(':');
    if (colon != std::string::npos) st->response.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    return size * n;
}

void fillResponse(TransferState& st) {
    long code = 0;
    curl_easy_getinfo(st.easy, CURLINFO_RESPONSE_CODE, &code);
    st.response.statusCode = static_cast<int>(code);
    char* url = nullptr;
    if (curl_easy_getinfo(st.easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url) st.response.url = url;
    st.response.expectedContentLength = -1;
    std::string length = st.response.valueForHTTPHeaderField("Content-Length");
    if (!length.empty() && length.find_first_not_of("0123456789") == std::string::npos && length.size() < 19) {
        st.response.expectedContentLength = std::stoll(length);
    }
    std::string type = st.response.valueForHTTPHeaderField("Content-Type");
    auto semi = type.find(';');
    st.response.mimeType = trim(type.substr(0, semi));
    st.response.textEncodingName.clear();
    if (semi != std::string::npos) {
        auto cs = type.find("charset=", semi);
        if (cs != std::string::npos) {
            std::string v = trim(type.substr(cs + 8));
            v = v.substr(0, v.find(';'));
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
            st.response.textEncodingName = v;
        }
    }
}

void sendResponseOnce(TransferState& st) {
    if (st.responseSent) return;
    st.responseSent = true;
    fillResponse(st);
    if (st.events->response) st.events->response(st.response);
}

size_t onData(char* p, size_t size, size_t n, void* user) {
    auto* st = static_cast<TransferState*>(user);
    const std::size_t bytes = size * n;
    sendResponseOnce(*st);
    // A body announced, or arriving, longer than the reader takes ends the transfer: returning
    // less than was given makes libcurl stop with a write error.
    const bool announcedTooLong = st->response.expectedContentLength >= 0 &&
                                  std::uint64_t(st->response.expectedContentLength) > st->maxBody &&
                                  st->response.valueForHTTPHeaderField("Content-Encoding").empty();
    if (announcedTooLong || bytes > st->maxBody - st->received) {
        st->tooLong = true;
        return 0;
    }
    st->received += bytes;
    if (st->events->data) st->events->data(reinterpret_cast<const std::uint8_t*>(p), bytes);
    return bytes;
}

// The time-out interval counts idle time, as the phone's does: any progress restarts the count;
// the whole request has its bound besides. Both count on the clock of the wait (OutsideWait.h).
int onProgress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) {
    auto* st = static_cast<TransferState*>(user);
    if (st->events->cancelled && st->events->cancelled()) {
        st->cancelled = true;
        return 1;
    }
    if (dlnow != st->lastDown || ulnow != st->lastUp) {
        if (ulnow != st->lastUp && st->events->upload) st->events->upload(ulnow, ultotal);
        st->lastDown = dlnow;
        st->lastUp = ulnow;
        st->wait->progress();
    }
    st->limit = st->wait->state();
    return st->limit == fnd::OutsideWait::State::Waiting ? 0 : 1;
}

Error errorFor(CURLcode code, const TransferState& st, const char* detail) {
    Error e;
    e.description = detail && *detail ? detail : curl_easy_strerror(code);
    switch (code) {
    case CURLE_ABORTED_BY_CALLBACK:
        e.code = st.cancelled ? Error::Cancelled : Error::TimedOut;
        e.description = st.cancelled                                           ? "cancelled"
                        : st.limit == fnd::OutsideWait::State::WholeLimit ? "The request took longer than it may."
                                                                               : "The request timed out.";
        break;
    case CURLE_WRITE_ERROR:
        if (st.tooLong) {
            e.code = Error::DataLengthExceedsMaximum;
            e.description = "The reply is longer than its reader takes.";
        } else {
            e.code = Error::Unknown;
        }
        break;
    case CURLE_OPERATION_TIMEDOUT: e.code = Error::TimedOut; break;
    case CURLE_URL_MALFORMAT: e.code = Error::BadURL; break;
    case CURLE_UNSUPPORTED_PROTOCOL: e.code = Error::UnsupportedURL; break;
    case CURLE_COULDNT_RESOLVE_HOST: e.code = Error::CannotFindHost; break;
    case CURLE_COULDNT_CONNECT: e.code = Error::CannotConnectToHost; break;
    case CURLE_BAD_CONTENT_ENCODING: e.code = Error::CannotDecodeContentData; break;
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: e.code = Error::NetworkConnectionLost; break;
    default: e.code = Error::Unknown; break;
    }
    return e;
}
}  // namespace

bool performTransfer(const URLRequest& request, TransferEvents& events, Error& error) {
    ensureCurlGlobal();
    if (request.cachePolicy() == CachePolicy::ReturnCacheDataDontLoad) {
        // There is no local cache, so a load that must come from it cannot be made.
        error = {Error::Unknown, "no cached data for the request"};
        return false;
    }
    CURL* easy = curl_easy_init();
    if (!easy) {
        error = {Error::Unknown, "cannot create a transfer"};
        return false;
    }
    TransferState st;
    st.events = &events;
    st.easy = easy;
    st.maxBody = request.maxReplyBytes();
    double timeout = request.timeoutInterval() > 0 ? request.timeoutInterval() : URLRequest::kDefaultTimeout;
    const double whole = request.maxDuration() > 0 ? request.maxDuration() : URLRequest::kDefaultMaxDuration;
    fnd::OutsideWait wait(timeout, whole);
    st.wait = &wait;
    char detail[CURL_ERROR_SIZE] = {0};

    curl_easy_setopt(easy, CURLOPT_URL, request.url().c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 16L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");  // gzip and deflate bodies arrive decoded
    // On the virtual clock the wait's limits bound the connection too, in virtual time.
    if (!wait.countsVirtualTime())
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::ceil(std::min(timeout, whole) * 1000)));
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &st);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &st);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &st);

    auto& cookies = HTTPCookieStorage::sharedHTTPCookieStorage();
    if (cookies.cookieAcceptPolicy() != HTTPCookieStorage::AcceptPolicy::Never) {
        curl_easy_setopt(easy, CURLOPT_SHARE, static_cast<CURLSH*>(cookies.shareHandle()));
        curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    }

    const std::string& method = request.httpMethod();
    const fnd::Data& body = request.httpBody();
    if (method == "GET" && body.empty()) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.empty() ? "" : reinterpret_cast<const char*>(body.data()));
        if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    for (const auto& [k, v] : request.allHTTPHeaderFields()) {
        if (k.find_first_of("\r\n:") != std::string::npos || v.find_first_of("\r\n") != std::string::npos) continue;
        std::string line = v.empty() ? k + ";" : k + ": " + v;
        headers = curl_slist_append(headers, line.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

    CURLcode rc = curl_easy_perform(easy);
    if (cookies.cookieAcceptPolicy() != HTTPCookieStorage::AcceptPolicy::Never) cookies.persist();
    bool ok = rc == CURLE_OK;
    if (ok) sendResponseOnce(st);  // a bodiless answer still has its response
    else error = errorFor(rc, st, detail);
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    return ok;
}

}  // namespace net
