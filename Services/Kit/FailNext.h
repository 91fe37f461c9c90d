#pragma once
// A failure a test or the simulator asks a service to give its next request instead of the
// answer: an error code in the service's own reply form, no reply at all, or a damaged reply.
#include <mutex>
#include <optional>

namespace svc {

struct Failure {
    enum class Kind { Code, NoReply, Corrupt };
    Kind kind = Kind::NoReply;
    int code = 0;
};

class FailNext {
public:
    void set(Failure f) {
        std::lock_guard g(lock_);
        next_ = f;
    }
    // The failure for this request, once.
    std::optional<Failure> take() {
        std::lock_guard g(lock_);
        auto f = next_;
        next_.reset();
        return f;
    }

private:
    std::mutex lock_;
    std::optional<Failure> next_;
};

}  // namespace svc
