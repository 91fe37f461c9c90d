#pragma once
// A running offset over a reply of the update service. Every read fails once one has failed, so a
// decoder can read a whole record and check ok() once.
#include "AppShell/NetworkServiceUtil.h"

class ServiceReader {
public:
    ServiceReader(ReplyBytes bytes, std::size_t offset) : bytes_(bytes), start_(offset), offset_(offset) {}

    std::uint8_t byte() { return take(NetworkServiceUtil::readByte(bytes_, offset_, &used_), std::uint8_t(0)); }
    std::int32_t int32() { return take(NetworkServiceUtil::readInt(bytes_, offset_, &used_), 0); }
    std::int64_t int64() { return take(NetworkServiceUtil::readLong(bytes_, offset_, &used_), std::int64_t(0)); }
    std::int16_t shortLE() { return take(NetworkServiceUtil::readShortLE(bytes_, offset_, &used_), std::int16_t(0)); }
    std::string string() { return take(NetworkServiceUtil::readString(bytes_, offset_, &used_), std::string()); }
    fnd::Data block() { return take(NetworkServiceUtil::readBlock(bytes_, offset_, &used_), fnd::Data()); }
    // Skips n raw bytes.
    ReplyBytes raw(std::size_t n) {
        if (!ok_ || offset_ > bytes_.size() || n > bytes_.size() - offset_) {
            ok_ = false;
            return {};
        }
        ReplyBytes out = bytes_.subspan(offset_, n);
        offset_ += n;
        return out;
    }
    // Runs a record decoder at the current offset and moves past what it consumed.
    template <typename Parse>
    auto record(Parse parse) -> decltype(parse(ReplyBytes{}, std::size_t(0), static_cast<std::size_t*>(nullptr))) {
        if (!ok_) return nullptr;
        std::size_t used = 0;
        auto r = parse(bytes_, offset_, &used);
        if (!r) ok_ = false;
        else offset_ += used;
        return r;
    }

    bool ok() const { return ok_; }
    std::size_t consumed() const { return offset_ - start_; }
    ReplyBytes bytes() const { return bytes_; }

private:
    template <typename T, typename D>
    T take(std::optional<T> v, D fallback) {
        if (!ok_ || !v) {
            ok_ = false;
            return static_cast<T>(fallback);
        }
        offset_ += used_;
        return *v;
    }

    ReplyBytes bytes_;
    std::size_t start_;
    std::size_t offset_;
    std::size_t used_ = 0;
    bool ok_ = true;
};
