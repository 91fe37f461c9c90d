#pragma once
// The app feed's request client: one GET at a time whose answer reaches a delegate on the main run
// loop, the readers of the six reply shapes, the keyed-archive cache files and the price text.
//
// A list reader tells three outcomes apart: nothing (the reply failed: fall back to a cache), the
// empty marker (a list whose only element is null: no data, or no more), or the records.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AppAdvisor/AppInfo.h"
#include "AppAdvisor/AppInfoList.h"
#include "AppAdvisor/AppList.h"
#include "AppAdvisor/CatList.h"
#include "Foundation/FileManager.h"
#include "Foundation/KeyedArchiver.h"
#include "Foundation/Value.h"
#include "Net/URLResponse.h"

namespace net {
class URLConnection;
}
class TBInterface;

// The current request as its delegate reads it.
struct TBRequest {
    std::string url;
    int statusCode = 0;  // 0 while no answer came
    std::string responseString;
    net::Error error;
};

class TBInterfaceDelegate {
public:
    virtual ~TBInterfaceDelegate() = default;
    virtual void requestFinished(TBInterface& client, const TBRequest& request) = 0;
    virtual void requestFailed(TBInterface& client, const TBRequest& request) = 0;
};

template <class T>
using Records = std::vector<std::shared_ptr<T>>;
template <class T>
using ListReply = std::optional<Records<T>>;

class TBInterface {
public:
    static constexpr double kTimeout = 10;  // seconds, the HTTP client's default
    static constexpr std::uint64_t kMaxCacheBytes = 16u << 20;

    TBInterface();
    // Cancels the current request.
    ~TBInterface();
    TBInterface(const TBInterface&) = delete;
    TBInterface& operator=(const TBInterface&) = delete;

    // Starts a GET of the address in place of any current request (which is cancelled); the
    // delegate (not owned; may be null) hears of it on the main run loop.
    void GrabInBackURL(const std::string& url, TBInterfaceDelegate* delegate);
    // No callback follows.
    void cancelRequest();
    const std::shared_ptr<TBRequest>& request() const { return request_; }

    // Readers of a 200 reply's body.
    static ListReply<AppList> AnalysisJsonForGetAppList(std::string_view body);
    static ListReply<AppList> AnalysisJsonForGetSearchAppList(std::string_view body);
    static ListReply<AppInfoList> AnalysisJsonForGetAppInfoList(std::string_view body);
    static ListReply<CatList> AnalysisJsonForGetCategoryList(std::string_view body);
    // The hot words as they stand; the empty marker is a list holding one null.
    static std::optional<fnd::Array> AnalysisJsonForGetHotWordsList(std::string_view body);
    // Nothing (failed, or no "app_info"), a null record (the reply is marked empty), or the record.
    static std::optional<std::shared_ptr<AppInfo>> AnalysisJsonForGetAppInfo(std::string_view body);
    // Whether a body reads as a reply object at all: the list readers take one that does not as the
    // empty marker, which a screen that keeps its list on a failed load tells apart this way.
    static bool readsAsReply(std::string_view body);
    template <class T>
    static bool isEmptyMarker(const Records<T>& list) {
        return !list.empty() && !list.front();
    }
    // "error_no" as the feed marks a failure or an empty reply: the text "-1" (a number does not count).
    static bool IsFailed(const fnd::Value& value);
    static bool IsEmpty(const fnd::Value& value);

    // Cache files: the object archived under the key, written whole and atomically.
    static bool WriteDataToFile(const fnd::KeyedCoding& object, const std::string& path, std::string_view key);
    static bool WriteDataToFile(const fnd::Value& value, const std::string& path, std::string_view key);
    template <class T>
    static bool WriteDataToFile(const Records<T>& list, const std::string& path, std::string_view key) {
        return fnd::FileManager::writeFile(path, ArchiveList(list, key));
    }
    // What WriteDataToFile writes for the list.
    template <class T>
    static fnd::Data ArchiveList(const Records<T>& list, std::string_view key) {
        fnd::KeyedArchiver archiver;
        archiver.encodeArray(list, key);
        return archiver.finishEncoding();
    }
    // The record stored under the key, or null when the file is missing, unreadable or holds
    // another kind of object.
    template <class T>
    static std::shared_ptr<T> ReadDataFromFile(const std::string& path, std::string_view key) {
        auto u = unarchiver(path);
        return u ? u->template decodeObjectOf<T>(key) : nullptr;
    }
    // The list of records stored under the key; nothing unless every element is a T.
    template <class T>
    static ListReply<T> ReadListFromFile(const std::string& path, std::string_view key) {
        auto u = unarchiver(path);
        return u ? listOf<T>(*u, key) : std::nullopt;
    }
    // The same from an archive's bytes.
    template <class T>
    static ListReply<T> ReadListFromData(const fnd::Data& archive, std::string_view key) {
        fnd::KeyedUnarchiver u(archive, recordClasses());
        if (u.hasError()) return std::nullopt;
        return listOf<T>(u, key);
    }
    template <class T>
    static ListReply<T> listOf(fnd::KeyedUnarchiver& u, std::string_view key) {
        auto list = u.decodeObjects(key);
        if (!list) return std::nullopt;
        Records<T> out;
        for (auto& item : *list) {
            auto record = std::dynamic_pointer_cast<T>(item);
            if (!record) return std::nullopt;
            out.push_back(std::move(record));
        }
        return out;
    }
    // Plain content stored under the key (the search log's texts).
    static std::optional<fnd::Value> ReadValueFromFile(const std::string& path, std::string_view key);
    // The same, of an archive's bytes already read; nothing when they are no archive.
    static std::optional<fnd::Value> ReadValueFromData(fnd::Data bytes, std::string_view key);

    static bool IsFileExist(const std::string& path);
    static std::string GetTmpDirectory();
    static std::string GetDocumentsDirectory();

    // The display price of a record's price text: "CNY6" gives "￥6.00", "EUR3" "€3", "GBP" "£".
    static std::string GetPrice(const std::string& price);

    // The record classes a cache file may hold.
    static fnd::KeyedUnarchiver::ClassTable recordClasses();

private:
    class Connection;
    static bool writeArchive(fnd::KeyedArchiver& archiver, const std::string& path);
    static std::unique_ptr<fnd::KeyedUnarchiver> unarchiver(const std::string& path);

    std::shared_ptr<TBRequest> request_;
    std::shared_ptr<Connection> connection_;
};
