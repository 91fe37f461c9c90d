/*
 * Keeps observers in one list guarded by a mutex and hands each posted notification to those whose
 * name and object filters match. A post copies the matching entries under the lock and lets go of
 * it before calling anyone, so a callback may itself post, add or remove. Each token is looked up
 * again just before its call, which drops observers removed since the copy was taken.
 */
#include "Foundation/NotificationCenter.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "Foundation/RunLoop.h"

namespace fnd {

struct NotificationCenter::Impl {
    struct Entry {
        Token token;
        const void* owner;
        std::string name;
        const void* object;
        // Shared so that a post's snapshot keeps the callable alive even when an observer removes
        // its own entry while running.
        std::shared_ptr<Callback> callback;
        Delivery delivery;
    };
    // Takes the lock itself, so it must be called without it: std::mutex is not recursive.
    bool alive(Token token) {
        std::lock_guard g(lock);
        return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.token == token; });
    }
    std::mutex lock;
    std::vector<Entry> entries;
    // Counts up from 1, so no observer is given token 0 and a removed observer's token does not
    // come to name a newer one.
    Token next = 1;
};

NotificationCenter::NotificationCenter() : impl_(std::make_shared<Impl>()) {}
NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserverFor(const void* owner, const std::string& name,
                                                             const void* object, Callback callback, Delivery delivery) {
    std::lock_guard g(impl_->lock);
    Token t = impl_->next++;
    impl_->entries.push_back({t, owner, name, object, std::make_shared<Callback>(std::move(callback)), delivery});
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
    // Observers added without an owner are stored with null, so a null let through here would
    // remove them all.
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
    struct Target {
        Token token;
        std::shared_ptr<Callback> callback;
        Delivery delivery;
    };
    std::vector<Target> targets;
    {
        std::lock_guard g(impl_->lock);
        for (const auto& e : impl_->entries)
            if ((e.name.empty() || e.name == n.name) && (!e.object || e.object == n.object))
                targets.push_back({e.token, e.callback, e.delivery});
    }
    const bool onMain = RunLoop::isMainThread();
    for (auto& t : targets) {
        // A post made on the main thread calls these observers directly, in turn with the others.
        // From elsewhere the queued call carries its own copy of the notification and a share of
        // the state, as both the caller's object and the center may be gone when it runs.
        if (t.delivery == Delivery::MainThread && !onMain) {
            // Screens are added and removed on the main thread only, so there the check and the
            // call cannot be overtaken by a removal.
            RunLoop::main().post([impl = impl_, t, n] {
                if (impl->alive(t.token)) (*t.callback)(n);
            });
            continue;
        }
        if (impl_->alive(t.token)) (*t.callback)(n);
    }
}

}  // namespace fnd
