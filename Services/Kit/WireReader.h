#pragma once
// The services' own reader of big-endian request bodies, written apart from the client's encoder
// so that a fault in one is not mirrored by the other.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace svc {

class WireReader {
public:
    explicit WireReader(std::string_view bytes) : b_(bytes) {}
    std::uint8_t u8() { return need(1) ? static_cast<std::uint8_t>(b_[at_++]) : 0; }
    std::int32_t i32() {
        if (!need(4)) return 0;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<std::uint8_t>(b_[at_++]);
        return static_cast<std::int32_t>(v);
    }
    std::string str() {
        std::int32_t n = i32();
        if (n < 0 || !need(std::size_t(n))) {
            ok_ = false;
            return {};
        }
        std::string s(b_.substr(at_, std::size_t(n)));
        at_ += std::size_t(n);
        return s;
    }
    bool ok() const { return ok_; }
    // Every byte read and nothing left over.
    bool finished() const { return ok_ && at_ == b_.size(); }

private:
    bool need(std::size_t n) {
        if (!ok_ || n > b_.size() - at_) ok_ = false;
        return ok_;
    }
    std::string_view b_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// Big-endian writers for replies.
inline void putI32(std::string& out, std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>((u >> s) & 0xff));
}
inline void putStr(std::string& out, std::string_view s) {
    putI32(out, static_cast<std::int32_t>(s.size()));
    out.append(s);
}

}  // namespace svc
