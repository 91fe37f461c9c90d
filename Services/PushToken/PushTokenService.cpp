#include "PushToken/PushTokenService.h"

#include "Crypto/Cipher.h"
#include "Crypto/Digest.h"
#include "Foundation/Text.h"

namespace svc {

namespace {
// The client names the body by the MD5 of its bytes read as Latin-1 text, as UTF-8, up to the
// first zero byte.
std::string expectedTokenId(std::string_view cipher) {
    std::string text;
    for (unsigned char b : cipher) {
        if (b == 0) break;
        text += fnd::text::fromCodePoint(b);  // a Latin-1 byte is the code point of the same value
    }
    return crypto::md5Hex(text, true);
}
}  // namespace

PushTokenService::PushTokenService(std::string desKey) : key_(std::move(desKey)) {
    on("POST", "/intf/RegDeviceAction", [this](const RecordedRequest& req) {
        auto record = decode(req.rawQuery, req.body);
        std::lock_guard lock(mutex_);
        if (!record) {
            ++refused_;
            return Reply::text("bad request", 400);
        }
        registrations_.push_back(*record);
        return Reply::text(reply_);
    });
}

PushTokenService::~PushTokenService() { stop(); }

std::optional<PushTokenRecord> PushTokenService::decode(std::string_view rawQuery, std::string_view body) const {
    if (rawQuery.substr(0, 6) != "Token=") return std::nullopt;
    std::string tokenId(rawQuery.substr(6));
    if (tokenId != expectedTokenId(body)) return std::nullopt;
    auto plain = crypto::decrypt(crypto::Algorithm::DES, crypto::Mode::ECB, crypto::Padding::PKCS7,
                                 std::span(reinterpret_cast<const std::uint8_t*>(key_.data()), key_.size()), {},
                                 std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
    if (!plain) return std::nullopt;
    std::string text(plain->begin(), plain->end());
    // Fields in their fixed order, split at "&" and the first "=".
    const char* names[] = {"DeviceToken", "Product", "Model", "OsVersion", "AppVersion", "Language"};
    std::vector<std::string> values;
    std::size_t at = 0;
    for (const char* name : names) {
        std::string prefix = std::string(values.empty() ? "" : "&") + name + "=";
        if (text.compare(at, prefix.size(), prefix) != 0) return std::nullopt;
        at += prefix.size();
        auto next = text.find('&', at);
        values.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next == std::string::npos ? text.size() : next;
    }
    if (at != text.size()) return std::nullopt;
    return PushTokenRecord{values[0], values[1], values[2], values[3], values[4], values[5], tokenId};
}

void PushTokenService::setReplyText(std::string text) {
    std::lock_guard lock(mutex_);
    reply_ = std::move(text);
}

std::vector<PushTokenRecord> PushTokenService::registrations() const {
    std::lock_guard lock(mutex_);
    return registrations_;
}

std::size_t PushTokenService::refusedCount() const {
    std::lock_guard lock(mutex_);
    return refused_;
}

}  // namespace svc
