/*
 * Builds the request for each account or backup action, sends it and turns the reply into a
 * result. The account calls block in sendSync. The others each make a Link with the callbacks for
 * their kind; start puts it in that kind's slot in links_ and opens the connection, and the Link
 * gathers the reply and ends by calling finished or failed, which tells the delegate. The running
 * flag joins the two sides: cancel clears it, and the closing callbacks clear it before they
 * report, so a request reports at most one ending.
 */
#include "ContactsBackup/HTTP.h"

#include "AppShell/BackupPayload.h"
#include "ContactsBackup/AddressStreamParser.h"
#include "ContactsBackup/RequestURL.h"
#include "ContactsBackup/ResponseParser.h"
#include "Crypto/Digest.h"
#include "Foundation/Clock.h"
#include "Foundation/FileManager.h"
#include "Foundation/RunLoop.h"
#include "Net/URLConnection.h"

namespace {

std::optional<Response> sendSync(const std::optional<std::string>& url) {
    // A refusal travels as a Response rather than as nothing, so a caller can show its text
    // instead of reporting a network error.
    if (!url) return Response{backupcode::kRefused, backupcode::description(backupcode::kRefused)};
    net::URLRequest request(*url, net::CachePolicy::ReloadIgnoringLocalCacheData, HTTP::kTimeout);
    request.setMaxReplyBytes(backupurl::kMaxReplyBytes);
    net::URLResponse response;
    auto body = net::URLConnection::sendSynchronousRequest(request, &response);
    if (!body || response.statusCode < 200 || response.statusCode > 299) return std::nullopt;
    ResponseParser parser;
    parser.parse(*body);
    return parser.getResult();
}

// Fills in where a delegate takes a plain Response, as backupFinished does; the delete delegate
// gets the optional itself.
Response noCode() { return Response{backupcode::kNoRetcode, backupcode::description(backupcode::kNoRetcode)}; }

}  // namespace

// One connection of one kind, with its own receive buffer and counters. The owner clears
// `running` when it cancels, so a late callback finds nobody to tell.
struct HTTP::Link : net::URLConnectionDelegate {
    std::function<void(Link&)> finished;               // the reader of the kind
    std::function<void(const net::Error&)> failed;     // the delegate's failure
    std::function<void(Link&)> progress;               // received data (restore)
    std::function<void(std::int64_t, std::int64_t)> sent;  // body written (backup)
    std::shared_ptr<net::URLConnection> connection;
    bool running = true;
    fnd::Data buffer;
    int status = 0;
    double start = 0;  // monotonic seconds: the upload's start, or the reply's arrival
    std::int64_t received = 0, expected = -1;

    void didReceiveResponse(net::URLConnection&, const net::URLResponse& r) override {
        // Each response starts the reply afresh: bytes gathered under an earlier one are dropped,
        // so that the buffer, the status and the counters describe the same response.
        buffer.clear();
        status = r.statusCode;
        expected = r.expectedContentLength;
        received = 0;
        // Only a restore sets progress, so an upload keeps the time taken in HTTP::start, while a
        // restore's seconds count from here.
        if (progress) start = fnd::Clock::monotonic();
    }
    void didReceiveData(net::URLConnection&, const fnd::Data& d) override {
        buffer.insert(buffer.end(), d.begin(), d.end());
        received += std::int64_t(d.size());
        if (running && progress) progress(*this);
    }
    void didSendBodyData(net::URLConnection&, std::int64_t, std::int64_t total, std::int64_t expectedTotal) override {
        if (running && sent) sent(total, expectedTotal);
    }
    void didFinishLoading(net::URLConnection&) override {
        if (!running) return;
        // Cleared before the callback runs, because the delegate may start or cancel a request
        // from inside it, and a second closing callback must find nothing to do.
        running = false;
        // An HTTP error reply finishes loading like any other, so the status is judged here.
        // Without a response the status is still 0, which fails too.
        if (status < 200 || status > 299) {
            failed(net::Error{net::Error::Unknown, "HTTP status " + std::to_string(status)});
            return;
        }
        finished(*this);
    }
    void didFailWithError(net::URLConnection&, const net::Error& e) override {
        if (!running) return;
        running = false;
        buffer.clear();
        failed(e);
    }
};

HTTP::HTTP() = default;

HTTP::~HTTP() {
    for (int k = 0; k < kKinds; ++k) cancel(Kind(k));
}

std::optional<Response> HTTP::registerWithUser(const std::string& user, const std::string& pass) {
    return sendSync(registerRequestURL(user, pass));
}

std::optional<Response> HTTP::loginWithUser(const std::string& user, const std::string& pass) {
    return sendSync(loginRequestURL(user, pass));
}

std::optional<Response> HTTP::changePasswardWithUser(const std::string& user, const std::string& oldPass,
                                                     const std::string& newPass) {
    return sendSync(changePasswordRequestURL(user, oldPass, newPass));
}

std::optional<Response> HTTP::resetPasswardWithUser(const std::string& user) {
    return sendSync(resetPasswordRequestURL(user));
}

// Clears running before it cancels the connection, so a callback arriving during the cancel is
// ignored. A refused request has no connection, hence the inner check. An empty slot is left
// alone, so cancelling twice does nothing.
void HTTP::cancel(Kind kind) {
    if (auto& link = links_[kind]) {
        link->running = false;
        if (link->connection) link->connection->cancel();
        link.reset();
    }
}

void HTTP::cancelBackup() { cancel(kBackup); }
void HTTP::cancelRestore() { cancel(kRestore); }
void HTTP::cancelInventory() { cancel(kInventory); }
void HTTP::cancelDelete() { cancel(kDelete); }

// Replaces the running request of the kind, then either sends the new one or reports its refusal
// later. The link enters links_ in both cases, so cancel also reaches a refusal still waiting in
// the run loop. With defaultPolicy the request keeps its own cache policy and time limit.
void HTTP::start(Kind kind, const std::optional<std::string>& url, std::shared_ptr<Link> link, const fnd::Data* body,
                 bool defaultPolicy) {
    cancel(kind);
    links_[kind] = link;
    if (!url) {
        // Refused before sending; the delegate still hears of it after this call returns.
        fnd::RunLoop::main().post([link] {
            // A cancel or a newer request of the same kind may come between the post and this
            // moment; the delegate then hears nothing.
            if (!link->running) return;
            link->running = false;
            link->failed(net::Error{net::Error::BadURL, backupcode::description(backupcode::kRefused)});
        });
        return;
    }
    net::URLRequest request(*url);
    request.setMaxReplyBytes(backupurl::kMaxReplyBytes);
    if (!defaultPolicy) {
        request.setCachePolicy(net::CachePolicy::ReloadIgnoringLocalCacheData);
        request.setTimeoutInterval(kTimeout);
    }
    if (body) {
        request.setHTTPMethod("POST");
        request.setValue("application/octet-stream", "content-type");
        request.setHTTPBody(*body);
    }
    // Taken before the connection is made, so that the first report of sent bytes already has a
    // start to count from.
    link->start = fnd::Clock::monotonic();
    link->connection = net::URLConnection::connectionWithRequest(std::move(request), link);
}

void HTTP::backupWithUser(const std::string& user, const std::string& pass, const std::string& path,
                          const std::string& comments, BackupProtocol* delegate) {
    auto link = std::make_shared<Link>();
    link->failed = [delegate](const net::Error& e) { delegate->backupFailed(e); };
    link->finished = [delegate](Link& l) {
        ResponseParser parser;
        parser.parse(l.buffer);
        delegate->backupFinished(parser.getResult().value_or(noCode()));
    };
    // The link owns the lambda below, so the lambda holds a plain pointer: a shared one would make
    // the link own itself and never be freed. The pointer stays good because only the link's own
    // didSendBodyData calls the lambda.
    Link* raw = link.get();
    link->sent = [delegate, raw](std::int64_t written, std::int64_t total) {
        delegate->sendedBytes(written, total, fnd::Clock::monotonic() - raw->start);
    };
    auto file = fnd::FileManager::readFile(path);
    auto cipher = file ? encryptBackupPayload(*file) : std::nullopt;
    if (!cipher) {
        // Replaced before start is called, because start without a URL passes on its own refusal
        // error. This callback ignores that error and reports that the payload could not be
        // enciphered; an unreadable file ends here as well.
        link->failed = [delegate](const net::Error&) {
            delegate->backupFailed(net::Error{net::Error::Unknown, backupcode::description(backupcode::kNotEnciphered)});
        };
        start(kBackup, std::nullopt, link);
        return;
    }
    // The digest covers the enciphered bytes, which are what the body carries, and not the file as
    // it lies on disk.
    const std::string md5 = crypto::md5Hex(cipher->data(), cipher->size(), false);
    start(kBackup, backupRequestURL(user, pass, md5, comments), link, &*cipher);
}

void HTTP::restoreWithUser(const std::string& user, const std::string& pass, RestoreProtocol* delegate) {
    // The empty record id is what makes multiRestoreWithUser ask for the latest backup.
    multiRestoreWithUser(user, pass, {}, delegate);
}

void HTTP::multiRestoreWithUser(const std::string& user, const std::string& password, const std::string& recordId,
                                RestoreProtocol* delegate) {
    auto link = std::make_shared<Link>();
    link->failed = [delegate](const net::Error& e) { delegate->restoreFailed(e); };
    link->progress = [delegate](Link& l) {
        delegate->receiveBytes(l.received, l.expected, fnd::Clock::monotonic() - l.start);
    };
    link->finished = [delegate](Link& l) {
        AddressStreamParser parser;
        parser.parse(l.buffer);
        delegate->restoreFinished(parser.getResult());
    };
    // One record goes through the same single-payload reader as the latest backup: the request
    // names no type, which the service answers with that record's single-payload stream.
    start(kRestore,
          recordId.empty() ? restoreRequestURL(user, password)
                           : multiServiceRestoreRequestURL(user, password, "", recordId),
          link);
}

void HTTP::inventoryWithUser(const std::string&, const std::string&, MultiServiceInventoryProtocol* delegate) {
    auto link = std::make_shared<Link>();
    link->failed = [delegate](const net::Error& e) { delegate->inventoryLoadingFailed(e); };
    link->finished = [delegate](Link& l) {
        RecordsResponseParser parser;
        parser.parse(l.buffer);
        MultiServiceInventoryResponse r;
        // Assigns only the Response part of r, since the parser hands over the code and text
        // separately from the records.
        static_cast<Response&>(r) = parser.getResult().value_or(noCode());
        r.records = parser.records();
        r.recordNumber = parser.recordNum().value_or("");
        delegate->inventoryDidFinishLoad(r);
    };
    start(kInventory, inventoryV2RequestURL("0"), link);
}

void HTTP::multiServiceDeleteWithUser(const std::string& user, const std::string& password, const std::string& recordId,
                                      MultiServiceDeleteProtocol* delegate) {
    auto link = std::make_shared<Link>();
    link->failed = [delegate](const net::Error& e) { delegate->deleteFailed(e); };
    link->finished = [delegate](Link& l) {
        ResponseParser parser;
        parser.parse(l.buffer);
        delegate->deleteDidFinished(parser.getResult());
    };
    // The one call that sets defaultPolicy, so neither the cache bypass nor kTimeout is applied to
    // a deletion.
    start(kDelete, multiServiceDeleteRequestURL(user, password, "1", recordId), link, nullptr, true);
}
