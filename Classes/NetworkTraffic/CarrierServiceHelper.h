#pragma once
// The client of the carrier query server: for a carrier, brand and province it asks which text
// (the query code) to send to which of the carrier's numbers to learn the month's used allowance.
// One query at a time; the answer comes on the main thread.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Foundation/Value.h"

namespace net {
class URLConnection;
}

class QueryMessageCodeDelegate {
public:
    virtual ~QueryMessageCodeDelegate() = default;
    // The reply object ("traffic_code", "traffic_number", "NULL" where the server knows none), or
    // none when the reply was unreadable or its last value is not an object.
    virtual void queryMessageCodeFinished(const std::optional<fnd::Dictionary>& reply) = 0;
    // No answer: no connection, a time-out, an error status or a reply too large to be one.
    virtual void queryMessageCodeFailed() = 0;
};

class CarrierServiceHelper {
public:
    static constexpr std::size_t kMaxReplyBytes = 64 * 1024;
    static constexpr const char* kPath = "/querysms.php";

    static CarrierServiceHelper& sharedInstance();

    // Starts the query, replacing (and cancelling) one still running; returns at once.
    void getServiceInfoFromCarrier(const std::string& carrier, const std::string& province, const std::string& brand);

    // Not owned: a screen that goes away without clearing it simply hears nothing.
    std::shared_ptr<QueryMessageCodeDelegate> queryDelegate() const { return delegate_.lock(); }
    void setQueryDelegate(std::weak_ptr<QueryMessageCodeDelegate> d) { delegate_ = std::move(d); }
    // The running query's connection, or null; cancelling it abandons the query silently.
    std::shared_ptr<net::URLConnection> conn() const { return conn_; }

    // The query's address: the server's base address (ServiceHosts: the bundle settings
    // "CarrierQueryServiceHost" and "CarrierQueryServiceTestHost") with the path and the four parameters, each escaped as UTF-8 (the city repeats the province).
    static std::string queryURL(const std::string& carrier, const std::string& province, const std::string& brand);
    // A reply body's object: UTF-8 text read by MTJSON whose last top-level value is an object.
    static std::optional<fnd::Dictionary> decodeReply(std::string_view body);

    // The connection's callbacks, by the query they belong to.
    struct Query;

private:
    CarrierServiceHelper() = default;
    friend struct Query;
    void finished(const Query& q, std::optional<fnd::Dictionary> reply);
    void failed(const Query& q);

    std::weak_ptr<QueryMessageCodeDelegate> delegate_;
    std::shared_ptr<net::URLConnection> conn_;
    std::shared_ptr<Query> query_;
};
