/*
 * Builds the query address, runs one connection at a time and hands the decoded reply, or a
 * failure, to a weakly held delegate. Each request has its own Query, which gathers the status and
 * body and reports to the helper at most once. The helper passes on a report only from the Query
 * it currently holds, so a replaced one cannot answer for its successor.
 */
#include "NetworkTraffic/CarrierServiceHelper.h"

#include "AppShell/ServiceHosts.h"
#include "Foundation/Text.h"
#include "Net/URLConnection.h"
#include "Net/URLEscape.h"
#include "NetworkTraffic/MTJSON.h"

struct CarrierServiceHelper::Query : net::URLConnectionDelegate {
    CarrierServiceHelper* owner = nullptr;
    int status = 0;
    std::string receiveData;
    bool done = false;

    void didReceiveResponse(net::URLConnection&, const net::URLResponse& response) override { status = response.statusCode; }
    void didReceiveData(net::URLConnection& connection, const fnd::Data& data) override {
        if (done) return;
        // Tested before appending, so the buffer never exceeds 65536 bytes: 65000 held plus 600
        // arriving makes 65600 and fails, while exactly 65536 is accepted.
        if (receiveData.size() + data.size() > kMaxReplyBytes) {
            // No query code comes in a reply this large: stop reading and say so.
            done = true;
            // done is already set, so a callback that still follows the cancel is ignored.
            connection.cancel();
            owner->failed(*this);
            return;
        }
        receiveData.append(data.begin(), data.end());
    }
    void didFinishLoading(net::URLConnection&) override {
        if (done) return;
        done = true;
        // status stays 0 when no response came, which also counts as a failure.
        if (status < 200 || status > 299) return owner->failed(*this);
        // An unreadable body is still a finished query: the delegate gets an empty reply, not
        // queryMessageCodeFailed().
        owner->finished(*this, decodeReply(receiveData));
    }
    void didFailWithError(net::URLConnection&, const net::Error&) override {
        if (done) return;
        done = true;
        owner->failed(*this);
    }
};

CarrierServiceHelper& CarrierServiceHelper::sharedInstance() {
    static CarrierServiceHelper* shared = new CarrierServiceHelper;
    return *shared;
}

std::string CarrierServiceHelper::queryURL(const std::string& carrier, const std::string& province, const std::string& brand) {
    return ServiceHosts::baseURL(ServiceHosts::Service::CarrierQuery) + kPath + "?operator=" + net::percentEscapeComponent(carrier) + "&brand=" + net::percentEscapeComponent(brand) +
           "&province=" + net::percentEscapeComponent(province) + "&city=" + net::percentEscapeComponent(province);
}

std::optional<fnd::Dictionary> CarrierServiceHelper::decodeReply(std::string_view body) {
    if (!fnd::text::isValidUtf8(body)) return std::nullopt;
    const auto root = MTJSON::MTJSONStringToObject(body);
    if (!root || !root->isArray() || root->asArray().empty()) return std::nullopt;
    // Only the last value counts: a root of [1, {...}] gives the object, [{...}, 1] gives none.
    const fnd::Value& last = root->asArray().back();
    if (!last.isDictionary()) return std::nullopt;
    return last.asDictionary();
}

void CarrierServiceHelper::getServiceInfoFromCarrier(const std::string& carrier, const std::string& province,
                                                     const std::string& brand) {
    // Each query reads into a buffer of its own; one it replaces is cancelled and says nothing.
    if (conn_) conn_->cancel();
    // Set before the connection is made, so its callbacks find their own Query as the current one.
    query_ = std::make_shared<Query>();
    query_->owner = this;
    conn_ = net::URLConnection::connectionWithRequest(net::URLRequest(queryURL(carrier, province, brand)), query_);
}

void CarrierServiceHelper::finished(const Query& q, std::optional<fnd::Dictionary> reply) {
    if (&q != query_.get()) return;
    // Cleared before the delegate is told, so a new query started from its callback keeps its
    // connection. query_ still holds q at this point.
    conn_.reset();
    if (auto d = delegate_.lock()) d->queryMessageCodeFinished(reply);
}

void CarrierServiceHelper::failed(const Query& q) {
    if (&q != query_.get()) return;
    conn_.reset();
    if (auto d = delegate_.lock()) d->queryMessageCodeFailed();
}
