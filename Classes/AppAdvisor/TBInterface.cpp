/*
 * Runs one transfer at a time for a client, and turns reply bodies into records, cache files into
 * objects and price texts into display texts. GrabInBackURL cancels the running transfer and hangs
 * a new Connection on the client; the Connection collects the bytes, detaches itself and then
 * calls the delegate. The list readers share feedReply and readList and differ in keys and record
 * type. The file readers go through unarchiver, so a missing file and a damaged one look alike to
 * them.
 */
#include "AppAdvisor/TBInterface.h"

#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "Foundation/Text.h"
#include "Net/JSON.h"
#include "Net/URLConnection.h"

// One request's transfer; it outlives a cancelled client without calling it.
class TBInterface::Connection : public net::URLConnectionDelegate {
public:
    TBInterface* owner = nullptr;
    TBInterfaceDelegate* delegate = nullptr;
    std::shared_ptr<TBRequest> request;
    std::shared_ptr<net::URLConnection> transfer;
    fnd::Data body;

    void didReceiveResponse(net::URLConnection&, const net::URLResponse& r) override {
        request->statusCode = r.statusCode;
        // A further response starts the body again, so bytes of an earlier one do not mix in.
        body.clear();
    }
    void didReceiveData(net::URLConnection&, const fnd::Data& d) override { body.insert(body.end(), d.begin(), d.end()); }
    void didFinishLoading(net::URLConnection&) override {
        // The status code is not looked at here: a 404 page also ends in requestFinished, and the
        // delegate has to check statusCode itself.
        request->responseString.assign(body.begin(), body.end());
        finish(true);
    }
    void didFailWithError(net::URLConnection&, const net::Error& e) override {
        request->error = e;
        finish(false);
    }

private:
    void finish(bool finished) {
        TBInterface* client = owner;
        TBInterfaceDelegate* d = delegate;
        owner = nullptr;
        if (!client) return;
        // Dropped before the callback, so a delegate may start the next request from inside it:
        // cancelRequest then finds nothing to cancel, and the new connection_ is not reset
        // afterwards.
        client->connection_.reset();
        if (!d) return;
        if (finished) d->requestFinished(*client, *request);
        else d->requestFailed(*client, *request);
    }
};

TBInterface::TBInterface() = default;

TBInterface::~TBInterface() { cancelRequest(); }

void TBInterface::GrabInBackURL(const std::string& url, TBInterfaceDelegate* delegate) {
    cancelRequest();
    // A new object for each request, so a holder of the earlier one keeps its answer unchanged. It
    // stays readable through request() after the transfer ends.
    request_ = std::make_shared<TBRequest>();
    request_->url = url;
    auto c = std::make_shared<Connection>();
    c->owner = this;
    c->delegate = delegate;
    c->request = request_;
    connection_ = c;
    c->transfer = net::URLConnection::connectionWithRequest(net::URLRequest(url, net::CachePolicy::UseProtocolCachePolicy, kTimeout), c);
}

void TBInterface::cancelRequest() {
    if (!connection_) return;
    auto c = std::move(connection_);
    // Detached before the transfer is cancelled: should a callback still arrive, finish sees no
    // owner and returns.
    c->owner = nullptr;
    c->delegate = nullptr;
    if (c->transfer) c->transfer->cancel();
    c->transfer.reset();
}

// ---- Replies ------------------------------------------------------------------------------------

bool TBInterface::IsFailed(const fnd::Value& v) { return v.isString() && v.asString() == "-1"; }
bool TBInterface::IsEmpty(const fnd::Value& v) { return IsFailed(v); }

namespace {

// Steps 1 and 2 of every reader: the JSON of the body, or nothing when the reply failed as a whole.
// A body that is no JSON object reads as an empty object (a reply without data).
std::optional<fnd::Value> feedReply(std::string_view body) {
    auto json = net::JSON::parse(body);
    if (!json || !json->isDictionary()) return fnd::Value(fnd::Dictionary{});
    if (TBInterface::IsFailed((*json)["error_no"])) return std::nullopt;
    return json;
}

// Takes the list under replyKey and listKey and lets fill read each object into a new T. An array
// without objects gives an empty list, which is not the marker, as isEmptyMarker needs a null
// first element.
template <class T, class Fill>
ListReply<T> readList(std::string_view body, std::string_view replyKey, std::string_view listKey, Fill fill) {
    auto json = feedReply(body);
    if (!json) return std::nullopt;
    const fnd::Value& reply = (*json)[replyKey];
    const Records<T> marker{nullptr};
    // The same "-1" has two meanings by depth: {"error_no":"-1"} at the top is a failure and gave
    // nothing in feedReply, while {"get_app_list_response":{"error_no":"-1"}} means no data and
    // gives the marker here.
    if (TBInterface::IsEmpty(reply["error_no"])) return marker;
    const fnd::Value& list = reply[listKey];
    if (!list.isArray()) return marker;
    Records<T> out;
    out.reserve(list.size());
    for (const fnd::Value& item : list.asArray()) {
        if (!item.isDictionary()) continue;  // not an application: skipped
        auto record = std::make_shared<T>();
        fill(*record, item);
        out.push_back(std::move(record));
    }
    return out;
}

}  // namespace

ListReply<AppList> TBInterface::AnalysisJsonForGetAppList(std::string_view body) {
    return readList<AppList>(body, "get_app_list_response", "app_list", [](AppList& r, const fnd::Value& d) { r.setAppList(d); });
}

ListReply<AppList> TBInterface::AnalysisJsonForGetSearchAppList(std::string_view body) {
    return readList<AppList>(body, "get_search_app_list_response", "search_app_list",
                             [](AppList& r, const fnd::Value& d) { r.setAppList(d); });
}

// Parses the body once more for the object test whose result feedReply hides: "[]" gives false
// here but the empty marker from a list reader.
bool TBInterface::readsAsReply(std::string_view body) {
    const auto json = net::JSON::parse(body);
    return json && json->isDictionary();
}

ListReply<AppInfoList> TBInterface::AnalysisJsonForGetAppInfoList(std::string_view body) {
    return readList<AppInfoList>(body, "get_daily_recommend_list_response", "daily_recommend_list",
                                 [](AppInfoList& r, const fnd::Value& d) { r.setAppInfoList(d); });
}

ListReply<CatList> TBInterface::AnalysisJsonForGetCategoryList(std::string_view body) {
    return readList<CatList>(body, "get_cat_list_response", "cate_list", [](CatList& r, const fnd::Value& d) { r.setCatList(d); });
}

std::optional<fnd::Array> TBInterface::AnalysisJsonForGetHotWordsList(std::string_view body) {
    auto json = feedReply(body);
    if (!json) return std::nullopt;
    const fnd::Value& reply = (*json)["get_hot_word_list_response"];
    if (IsEmpty(reply["error_no"]) || !reply["hot_word_list"].isArray()) return fnd::Array{fnd::Value()};
    return reply["hot_word_list"].asArray();
}

std::optional<std::shared_ptr<AppInfo>> TBInterface::AnalysisJsonForGetAppInfo(std::string_view body) {
    auto parsed = net::JSON::parse(body);
    if (!parsed || !parsed->isDictionary() || IsFailed((*parsed)["error_no"])) return std::nullopt;
    const fnd::Value& reply = (*parsed)["get_app_info_response"];
    // Tested before "app_info", so a reply marked "-1" gives a null record even without that
    // object; an unmarked reply with a missing or empty "app_info" counts as failed below. Callers
    // have to test the optional and then the pointer.
    if (IsEmpty(reply["error_no"])) return std::shared_ptr<AppInfo>();
    const fnd::Value& info = reply["app_info"];
    if (!info.isDictionary() || info.size() == 0) return std::nullopt;
    auto record = std::make_shared<AppInfo>();
    record->setAppInfo(info);
    return record;
}

// ---- Cache files --------------------------------------------------------------------------------

fnd::KeyedUnarchiver::ClassTable TBInterface::recordClasses() {
    auto make = []<class T>(T*) {
        return [](fnd::KeyedUnarchiver& u) -> std::shared_ptr<fnd::KeyedCoding> {
            auto r = std::make_shared<T>();
            r->decodeFrom(u);
            return r;
        };
    };
    // A further record class needs a line here, under its archived name, before a cache file can
    // give it back.
    return {{"AppList", make((AppList*)nullptr)},
            {"AppInfoList", make((AppInfoList*)nullptr)},
            {"AppInfo", make((AppInfo*)nullptr)},
            {"CatList", make((CatList*)nullptr)}};
}

bool TBInterface::writeArchive(fnd::KeyedArchiver& archiver, const std::string& path) {
    return fnd::FileManager::writeFile(path, archiver.finishEncoding());
}

bool TBInterface::WriteDataToFile(const fnd::KeyedCoding& object, const std::string& path, std::string_view key) {
    fnd::KeyedArchiver archiver;
    archiver.encodeObject(&object, key);
    return writeArchive(archiver, path);
}

bool TBInterface::WriteDataToFile(const fnd::Value& value, const std::string& path, std::string_view key) {
    fnd::KeyedArchiver archiver;
    archiver.encodeObject(value, key);
    return writeArchive(archiver, path);
}

std::unique_ptr<fnd::KeyedUnarchiver> TBInterface::unarchiver(const std::string& path) {
    auto bytes = fnd::FileManager::readFile(path, kMaxCacheBytes);
    if (!bytes) return nullptr;
    auto u = std::make_unique<fnd::KeyedUnarchiver>(std::move(*bytes), recordClasses());
    // A caller that must tell a damaged archive from a missing file can read the bytes itself and
    // use ReadValueFromData.
    if (u->hasError()) return nullptr;
    return u;
}

std::optional<fnd::Value> TBInterface::ReadValueFromData(fnd::Data bytes, std::string_view key) {
    fnd::KeyedUnarchiver u(std::move(bytes), recordClasses());
    return u.hasError() ? std::nullopt : u.decodeValue(key);
}

std::optional<fnd::Value> TBInterface::ReadValueFromFile(const std::string& path, std::string_view key) {
    auto u = unarchiver(path);
    return u ? u->decodeValue(key) : std::nullopt;
}

bool TBInterface::IsFileExist(const std::string& path) { return fnd::FileManager::fileExists(path); }
std::string TBInterface::GetTmpDirectory() { return fnd::Sandbox::tmp(); }
std::string TBInterface::GetDocumentsDirectory() { return fnd::Sandbox::documents(); }

// ---- Prices -------------------------------------------------------------------------------------

std::string TBInterface::GetPrice(const std::string& price) {
    // Counted in UTF-16 units, as the cuts below are. Text too short for a three-letter code gets
    // the dollar sign: "6" gives "$6".
    if (fnd::text::utf16Length(price) < 3) return "$" + price;
    const std::string currency = fnd::text::toUpper(fnd::text::prefixUtf16(price, 3));
    const std::string rest = fnd::text::substringUtf16(price, 3);
    // The code is matched in any letter case, and ".00" is added when no decimal point is present:
    // "cny6" gives "￥6.00" and "CNY6.5" gives "￥6.5".
    if (currency == "CNY") return "\uFFE5" + rest + (rest.find('.') == std::string::npos ? ".00" : "");
    if (currency == "EUR") return "\u20AC" + rest;
    if (currency == "GBP") return "\u00A3" + rest;
    if (currency == "USD") return "$" + rest;
    // No known code: "12.5" gives "$12.5", and "$1.99" keeps the sign it has.
    return fnd::text::hasPrefix(price, "$") ? price : "$" + price;
}
