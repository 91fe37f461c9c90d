#include "Foundation/NotificationCenter.h"

#include <memory>
#include <mutex>
#include <vector>

namespace fnd {

struct NotificationCenter::Impl {
    struct Entry {
        Token token;
        const void* owner;
        std::string name;
        const void* object;
        std::shared_ptr<Callback> callback;
    };
    std::mutex lock;
    std::vector<Entry> entries;
    Token next = 1;
};

NotificationCenter::NotificationCenter() : impl_(new Impl) {}
NotificationCenter::~NotificationCenter() { delete impl_; }

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserverFor(const void* owner, const std::string& name,
                                                             const void* object, Callback callback) {
    std::lock_guard g(impl_->lock);
    Token t = impl_->next++;
    impl_->entries.push_back({t, owner, name, object, std::make_shared<Callback>(std::move(callback))});
    return t;
}

NotificationCenter::Token NotificationCenter::addObserver(const std::string& name, const void* object,
                                                          Callback callback) {
    return addObserverFor(nullptr, name, object, std::move(callback));
}

void NotificationCenter::removeObserver(Token token) {
    std::lock_guard g(impl_->lock);
    std::erase_if(impl_->entries, [&](const Impl::Entry& e) { return e.token == token; });
}

void NotificationCenter::removeObserversFor(const void* owner) {
    if (!owner) return;
    std::lock_guard g(impl_->lock);
    std::erase_if(impl_->entries, [&](const Impl::Entry& e) { return e.owner == owner; });
}

void NotificationCenter::post(const std::string& name, const void* object, Value userInfo) {
    post(Notification{name, object, std::move(userInfo)});
}

void NotificationCenter::post(const Notification& n) {
    // Observers may add or remove observers while being called: call a snapshot, skipping any
    // removed meanwhile.
    std::vector<std::pair<Token, std::shared_ptr<Callback>>> targets;
    {
        std::lock_guard g(impl_->lock);
        for (const auto& e : impl_->entries)
            if ((e.name.empty() || e.name == n.name) && (!e.object || e.object == n.object))
                targets.emplace_back(e.token, e.callback);
    }
    for (auto& [token, cb] : targets) {
        bool alive;
        {
            std::lock_guard g(impl_->lock);
            alive = false;
            for (const auto& e : impl_->entries)
                if (e.token == token) {
                    alive = true;
                    break;
                }
        }
        if (alive) (*cb)(n);
    }
}

}  // namespace fnd
