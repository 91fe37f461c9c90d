#pragma once
// A failure a test or the simulator asks a service to give its next request instead of the
// answer: an error code in the service's own reply form, no reply at all, or a damaged reply. A
// failure may name the kind of request it hits, so that of several requests in flight at once the
// same one fails every time.
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace svc {

struct Failure {
    enum class Kind { Code, NoReply, Corrupt };
    Kind kind = Kind::NoReply;
    int code = 0;
    std::string request;  // the kind of request it hits, in the service's own names; "" any
    std::string query;    // the raw query of the one request it hits, as sent; "" any
};

class FailNext {
public:
    void set(Failure f) {
        std::lock_guard g(lock_);
        next_ = f;
    }
    // The failure for this request, of the kind `request` with the raw query `query`, once.
    std::optional<Failure> take(std::string_view request = {}, std::string_view query = {}) {
        std::lock_guard g(lock_);
        if (!next_ || (!next_->request.empty() && next_->request != request) || (!next_->query.empty() && next_->query != query))
            return std::nullopt;
        auto f = next_;
        next_.reset();
        return f;
    }

private:
    std::mutex lock_;
    std::optional<Failure> next_;
};

}  // namespace svc
