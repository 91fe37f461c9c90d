#pragma once
// Remote data by address (the pictures a list shows): recent items in memory, every item on disk
// in Library/Caches/RemoteData, and one download per address however many views ask for it. Every
// answer comes on the main run loop; a memory hit answers at once.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Foundation/Value.h"

namespace net {

class RemoteDataCache : public std::enable_shared_from_this<RemoteDataCache> {
public:
    // The data, or nothing when the address cannot be loaded (not http(s), a transport failure,
    // a status other than 200, or more than kMaxItemBytes).
    using Completion = std::function<void(const std::optional<fnd::Data>& data)>;
    using Ticket = std::uint64_t;

    static constexpr std::size_t kMemoryLimit = 16u << 20;
    static constexpr std::size_t kMaxItemBytes = 8u << 20;

    // The cache of the sandbox in use.
    static RemoteDataCache& shared();

    // Call on the main thread. The completion runs at once for an item in memory, else later on
    // the main run loop, unless the ticket is cancelled first.
    Ticket dataForURL(const std::string& url, Completion completion);
    void cancel(Ticket ticket);
    // What memory or disk holds for the address, without the network.
    std::optional<fnd::Data> cachedData(const std::string& url);
    void clearMemory();
    // The folder of the disk cache.
    std::string folder() const { return folder_; }

    explicit RemoteDataCache(std::string folder);
    ~RemoteDataCache();

private:
    struct State;
    std::string pathFor(const std::string& url) const;
    std::optional<fnd::Data> readDisk(const std::string& url) const;
    void writeDisk(const std::string& url, const fnd::Data& data) const;
    void remember(const std::string& url, const fnd::Data& data);
    void deliver(const std::string& url, const std::optional<fnd::Data>& data);
    void load(const std::string& url);

    std::string folder_;
    std::unique_ptr<State> s_;
};

}  // namespace net
