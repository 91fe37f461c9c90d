#pragma once
// The text messages a service sends to phones (codes, new passwords): kept in order, and handed to
// a listener as they go out (the simulator shows them in its page and log).
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace svc {

struct TextMessage {
    std::string phone;
    std::string text;
    std::string code;  // the code or password the text carries
};

class TextMessages {
public:
    void send(TextMessage m) {
        std::function<void(const TextMessage&)> listener;
        {
            std::lock_guard g(lock_);
            sent_.push_back(m);
            listener = listener_;
        }
        if (listener) listener(m);
    }
    std::vector<TextMessage> messages() const {
        std::lock_guard g(lock_);
        return sent_;
    }
    void setListener(std::function<void(const TextMessage&)> listener) {
        std::lock_guard g(lock_);
        listener_ = std::move(listener);
    }

private:
    mutable std::mutex lock_;
    std::vector<TextMessage> sent_;
    std::function<void(const TextMessage&)> listener_;
};

}  // namespace svc
