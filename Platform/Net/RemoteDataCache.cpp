#include "Net/RemoteDataCache.h"

#include <nettle/sha2.h>

#include <list>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "Foundation/DispatchQueue.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "Foundation/Text.h"
#include "Net/URLConnection.h"

namespace net {

struct RemoteDataCache::State {
    std::mutex lock;
    // Least recently used first.
    std::list<std::pair<std::string, fnd::Data>> memory;
    std::unordered_map<std::string, std::list<std::pair<std::string, fnd::Data>>::iterator> index;
    std::size_t memoryBytes = 0;
    // Who waits for an address being loaded.
    std::map<std::string, std::vector<std::pair<Ticket, Completion>>> waiting;
    Ticket nextTicket = 1;
};

RemoteDataCache::RemoteDataCache(std::string folder) : folder_(std::move(folder)), s_(std::make_unique<State>()) {}
RemoteDataCache::~RemoteDataCache() = default;

RemoteDataCache& RemoteDataCache::shared() {
    static fnd::PerSandbox<RemoteDataCache>* caches = new fnd::PerSandbox<RemoteDataCache>;
    return caches->get([] { return std::make_shared<RemoteDataCache>(fnd::path::join(fnd::Sandbox::caches(), "RemoteData")); });
}

// Files are named by a digest of the address, and begin with the address itself, so that a file
// is only ever taken for the address it was written for.
std::string RemoteDataCache::pathFor(const std::string& url) const {
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, url.size(), reinterpret_cast<const std::uint8_t*>(url.data()));
    std::uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&ctx, sizeof digest, digest);
    return fnd::path::join(folder_, fnd::text::hex(digest, 16));
}

std::optional<fnd::Data> RemoteDataCache::readDisk(const std::string& url) const {
    auto bytes = fnd::FileManager::readFile(pathFor(url), kMaxItemBytes + url.size() + 1);
    if (!bytes || bytes->size() <= url.size() || bytes->at(url.size()) != '\n' ||
        !std::equal(url.begin(), url.end(), bytes->begin()))
        return std::nullopt;
    return fnd::Data(bytes->begin() + std::ptrdiff_t(url.size() + 1), bytes->end());
}

void RemoteDataCache::writeDisk(const std::string& url, const fnd::Data& data) const {
    fnd::FileManager::createDirectory(folder_);
    fnd::Data file;
    file.reserve(url.size() + 1 + data.size());
    file.insert(file.end(), url.begin(), url.end());
    file.push_back('\n');
    file.insert(file.end(), data.begin(), data.end());
    fnd::FileManager::writeFile(pathFor(url), file);
}

void RemoteDataCache::remember(const std::string& url, const fnd::Data& data) {
    std::lock_guard g(s_->lock);
    if (s_->index.count(url) || data.size() > kMemoryLimit) return;
    s_->memory.emplace_back(url, data);
    s_->index[url] = std::prev(s_->memory.end());
    s_->memoryBytes += data.size();
    while (s_->memoryBytes > kMemoryLimit && !s_->memory.empty()) {
        s_->memoryBytes -= s_->memory.front().second.size();
        s_->index.erase(s_->memory.front().first);
        s_->memory.pop_front();
    }
}

void RemoteDataCache::deliver(const std::string& url, const std::optional<fnd::Data>& data) {
    std::vector<std::pair<Ticket, Completion>> waiters;
    {
        std::lock_guard g(s_->lock);
        auto it = s_->waiting.find(url);
        if (it == s_->waiting.end()) return;
        waiters = std::move(it->second);
        s_->waiting.erase(it);
    }
    if (data) remember(url, *data);
    for (auto& [ticket, completion] : waiters)
        if (completion) completion(data);
}

RemoteDataCache::Ticket RemoteDataCache::dataForURL(const std::string& url, Completion completion) {
    Ticket ticket = 0;
    bool first = false;
    std::optional<fnd::Data> hit;
    {
        std::lock_guard g(s_->lock);
        ticket = s_->nextTicket++;
        if (auto at = s_->index.find(url); at != s_->index.end()) {
            s_->memory.splice(s_->memory.end(), s_->memory, at->second);
            hit = at->second->second;
        } else {
            auto& list = s_->waiting[url];
            first = list.empty();
            list.emplace_back(ticket, std::move(completion));
        }
    }
    if (hit) {
        if (completion) completion(hit);
    } else if (first) {
        load(url);
    }
    return ticket;
}

void RemoteDataCache::load(const std::string& url) {
    std::weak_ptr<RemoteDataCache> weak = weak_from_this();
    const std::string scheme = fnd::text::toLower(url.substr(0, url.find(':')));
    if (scheme != "http" && scheme != "https") {
        fnd::DispatchQueue::main()->async([weak, url] {
            if (auto self = weak.lock()) self->deliver(url, std::nullopt);
        });
        return;
    }
    fnd::DispatchQueue::global()->async([weak, url] {
        auto self = weak.lock();
        if (!self) return;
        if (auto disk = self->readDisk(url)) {
            fnd::DispatchQueue::main()->async([weak, url, data = std::move(*disk)] {
                if (auto s = weak.lock()) s->deliver(url, data);
            });
            return;
        }
        fnd::DispatchQueue::main()->async([weak, url] {
            URLRequest request(url);
            request.setMaxReplyBytes(kMaxItemBytes);
            URLConnection::sendAsynchronousRequest(request, [weak, url](const URLResponse& response,
                                                                               const std::optional<fnd::Data>& data, const Error*) {
                auto s = weak.lock();
                if (!s) return;
                if (!data || response.statusCode != 200 || data->size() > kMaxItemBytes) return s->deliver(url, std::nullopt);
                fnd::DispatchQueue::global()->async([weak, url, bytes = *data] {
                    if (auto t = weak.lock()) t->writeDisk(url, bytes);
                });
                s->deliver(url, data);
            });
        });
    });
}

void RemoteDataCache::cancel(Ticket ticket) {
    std::lock_guard g(s_->lock);
    for (auto& [url, list] : s_->waiting)
        for (auto& entry : list)
            if (entry.first == ticket) entry.second = nullptr;
}

std::optional<fnd::Data> RemoteDataCache::cachedData(const std::string& url) {
    {
        std::lock_guard g(s_->lock);
        if (auto hit = s_->index.find(url); hit != s_->index.end()) return hit->second->second;
    }
    return readDisk(url);
}

void RemoteDataCache::clearMemory() {
    std::lock_guard g(s_->lock);
    s_->memory.clear();
    s_->index.clear();
    s_->memoryBytes = 0;
}

}  // namespace net
