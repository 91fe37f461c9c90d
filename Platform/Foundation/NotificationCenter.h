#pragma once
// Named notifications. Posting is synchronous: observers run on the posting thread, in the
// order they were added, as on the phone. An observer that touches screens asks for the main
// thread instead (as the phone's main-queue observers do): a post from another thread queues its
// call on the main run loop, where it runs unless the observer was removed meanwhile.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Foundation/Value.h"

namespace fnd {

struct Notification {
    std::string name;
    const void* object = nullptr;  // the sender, compared by identity only
    Value userInfo;
};

class NotificationCenter {
public:
    using Token = std::uint64_t;
    using Callback = std::function<void(const Notification&)>;
    enum class Delivery { PostingThread, MainThread };

    static NotificationCenter& defaultCenter();

    // An empty name observes every notification; a null object observes every sender.
    Token addObserver(const std::string& name, const void* object, Callback callback);
    Token addObserver(const std::string& name, Callback callback) { return addObserver(name, nullptr, std::move(callback)); }
    void removeObserver(Token token);
    // Removes every observer added with this owner tag (see addObserverFor).
    void removeObserversFor(const void* owner);
    Token addObserverFor(const void* owner, const std::string& name, const void* object, Callback callback,
                         Delivery delivery = Delivery::PostingThread);

    void post(const std::string& name, const void* object = nullptr, Value userInfo = {});
    void post(const Notification& n);

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;  // shared with calls queued on the main run loop
};

}  // namespace fnd
