#include "AppShell/NetworkServiceUtil.h"

#include "AppShell/Db.h"
#include "AppShell/ServiceResponse.h"
#include "AppShell/SysUtils.h"
#include "Foundation/Bundle.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Text.h"
#include "Net/URLConnection.h"

namespace {
// Room left after offset; none when the offset itself is past the end.
bool fits(ReplyBytes bytes, std::size_t offset, std::size_t n) {
    return bytes.data() != nullptr && offset <= bytes.size() && n <= bytes.size() - offset;
}

std::uint32_t bigEndian32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

void setUsed(std::size_t* used, std::size_t n) {
    if (used) *used = n;
}

// Keeps the well-formed UTF-8 sequences of the text and drops every other byte.
std::string wellFormedUtf8(std::string_view text) {
    if (fnd::text::isValidUtf8(text)) return std::string(text);
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len && i + len <= text.size() && fnd::text::isValidUtf8(text.substr(i, len))) {
            out.append(text.substr(i, len));
            i += len;
        } else {
            ++i;
        }
    }
    return out;
}

// Names in a software list are written one by one after a byte count, so at most 255 go out.
template <typename T>
std::size_t listCount(const std::vector<T>* list) {
    return list ? std::min<std::size_t>(list->size(), 255) : 0;
}

std::optional<fnd::Data> post(const std::string& url, const fnd::Data& body, net::Error* errorIfFail) {
    net::URLRequest request(url);
    request.setHTTPMethod("POST");
    request.setHTTPBody(body);
    net::URLResponse response;
    net::Error error;
    auto reply = net::URLConnection::sendSynchronousRequest(request, &response, &error);
    if (!reply) {
        if (errorIfFail) *errorIfFail = error;
        return std::nullopt;
    }
    if (response.statusCode != 200) return std::nullopt;
    return reply;
}
}  // namespace

std::optional<std::uint8_t> NetworkServiceUtil::readByte(ReplyBytes bytes, std::size_t offset, std::size_t* usedBytes) {
    setUsed(usedBytes, 0);
    if (!fits(bytes, offset, 1)) return std::nullopt;
    setUsed(usedBytes, 1);
    return bytes[offset];
}

std::optional<std::int32_t> NetworkServiceUtil::readInt(ReplyBytes bytes, std::size_t offset, std::size_t* usedBytes) {
    setUsed(usedBytes, 0);
    if (!fits(bytes, offset, 4)) return std::nullopt;
    setUsed(usedBytes, 4);
    return static_cast<std::int32_t>(bigEndian32(bytes.data() + offset));
}

std::optional<std::int64_t> NetworkServiceUtil::readLong(ReplyBytes bytes, std::size_t offset, std::size_t* usedBytes) {
    setUsed(usedBytes, 0);
    if (!fits(bytes, offset, 8)) return std::nullopt;
    setUsed(usedBytes, 8);
    return static_cast<std::int64_t>(static_cast<std::int32_t>(bigEndian32(bytes.data() + offset + 4)));
}

std::optional<fnd::Data> NetworkServiceUtil::readBlock(ReplyBytes bytes, std::size_t offset, std::size_t* usedBytes) {
    setUsed(usedBytes, 0);
    auto length = readInt(bytes, offset, nullptr);
    if (!length || *length < 0 || !fits(bytes, offset + 4, std::size_t(*length))) return std::nullopt;
    setUsed(usedBytes, 4 + std::size_t(*length));
    const auto* p = bytes.data() + offset + 4;
    return fnd::Data(p, p + *length);
}

std::optional<std::string> NetworkServiceUtil::readString(ReplyBytes bytes, std::size_t offset, std::size_t* usedBytes) {
    auto block = readBlock(bytes, offset, usedBytes);
    if (!block) return std::nullopt;
    std::string text(block->begin(), block->end());
    if (!fnd::text::isValidUtf8(text)) text.clear();
    return text;
}

std::optional<std::int16_t> NetworkServiceUtil::readShortLE(ReplyBytes bytes, std::size_t offset,
                                                            std::size_t* usedBytes) {
    setUsed(usedBytes, 0);
    if (!fits(bytes, offset, 2)) return std::nullopt;
    setUsed(usedBytes, 2);
    return static_cast<std::int16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

void NetworkServiceUtil::writeInt(std::int32_t value, fnd::Data& buffer, std::size_t* usedBytes) {
    auto v = static_cast<std::uint32_t>(value);
    buffer.insert(buffer.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
    setUsed(usedBytes, 4);
}

void NetworkServiceUtil::writeByte(std::uint8_t value, fnd::Data& buffer, std::size_t* usedBytes) {
    buffer.push_back(value);
    setUsed(usedBytes, 1);
}

void NetworkServiceUtil::writeString(std::string_view text, fnd::Data& buffer, std::size_t* usedBytes) {
    std::string utf8 = wellFormedUtf8(text);
    writeInt(static_cast<std::int32_t>(utf8.size()), buffer);
    buffer.insert(buffer.end(), utf8.begin(), utf8.end());
    setUsed(usedBytes, 4 + utf8.size());
}

fnd::Data NetworkServiceUtil::genericHeader(std::int32_t header, std::int32_t userID, std::int32_t verification,
                                            std::int32_t UIType, std::int32_t channel, std::string_view IMEI,
                                            std::string_view softwareVersion, std::string_view machineType,
                                            std::int32_t /*registerCode*/) {
    fnd::Data d;
    d.reserve(100);
    writeInt(header, d);
    writeInt(userID, d);
    writeInt(verification, d);
    writeInt(UIType, d);
    writeInt(channel, d);
    writeString(IMEI, d);
    writeString(softwareVersion, d);
    writeString(machineType, d);
    return d;
}

fnd::Data NetworkServiceUtil::registerBody(const fnd::Data& genericHeader, std::string_view modal,
                                           std::string_view IMEI, std::array<std::uint8_t, 4> userState,
                                           std::int32_t timeFromInstall, std::string_view error) {
    fnd::Data d = genericHeader;
    writeString(modal, d);
    writeString(IMEI, d);
    for (auto b : userState) writeByte(b, d);
    writeInt(timeFromInstall, d);
    writeString(error, d);
    return d;
}

fnd::Data NetworkServiceUtil::checkUpdateBody(const fnd::Data& genericHeader, std::uint8_t connectType,
                                              std::uint8_t isActivationUpdate,
                                              const std::vector<std::string>* softwareList,
                                              const std::vector<DbDb>* dbList) {
    fnd::Data d = genericHeader;
    writeByte(connectType, d);
    writeByte(isActivationUpdate, d);
    std::size_t names = listCount(softwareList);
    writeByte(static_cast<std::uint8_t>(names), d);
    for (std::size_t i = 0; i < names; ++i) writeString((*softwareList)[i], d);
    std::size_t dbs = listCount(dbList);
    writeByte(static_cast<std::uint8_t>(dbs), d);
    for (std::size_t i = 0; i < dbs; ++i) {
        const DbDb& db = (*dbList)[i];
        writeByte(static_cast<std::uint8_t>(db.dbid), d);
        if (db.dbid == 1 || db.dbid == 14 || db.dbid == 119) {
            writeInt(static_cast<std::int32_t>(db.timestamp.asInt()), d);
        } else {
            writeInt(static_cast<std::int32_t>(db.timestamp.asDate().unixTime()), d);
        }
    }
    return d;
}

fnd::Data NetworkServiceUtil::sysUpdateBody(const fnd::Data& genericHeader,
                                            const std::vector<std::string>* softwareList, std::string_view error) {
    fnd::Data d = genericHeader;
    std::size_t names = listCount(softwareList);
    writeByte(static_cast<std::uint8_t>(names), d);
    for (std::size_t i = 0; i < names; ++i) writeString((*softwareList)[i], d);
    writeString(error, d);
    return d;
}

std::shared_ptr<RegisterResponse> NetworkServiceUtil::Register(const std::string& url, const fnd::Data& genericHeader,
                                                               std::string_view modal, std::string_view IMEI,
                                                               std::array<std::uint8_t, 4> userState,
                                                               std::int32_t timeFromInstall, std::string_view error,
                                                               net::Error* errorIfFail) {
    auto reply = post(url, registerBody(genericHeader, modal, IMEI, userState, timeFromInstall, error), errorIfFail);
    return reply ? RegisterResponse::parseData(*reply) : nullptr;
}

std::shared_ptr<CheckUpdateResponse> NetworkServiceUtil::CheckUpdate(const std::string& url,
                                                                     const fnd::Data& genericHeader,
                                                                     std::uint8_t connectType,
                                                                     std::uint8_t isActivationUpdate,
                                                                     const std::vector<std::string>* softwareList,
                                                                     const std::vector<DbDb>* dbList,
                                                                     net::Error* errorIfFail) {
    auto reply = post(url, checkUpdateBody(genericHeader, connectType, isActivationUpdate, softwareList, dbList),
                      errorIfFail);
    return reply ? CheckUpdateResponse::parseData(*reply) : nullptr;
}

std::shared_ptr<SysUpdateResponse> NetworkServiceUtil::SysUpdate(fnd::Data* rawReply, const std::string& baseURL,
                                                                 const fnd::Data& genericHeader,
                                                                 const std::vector<std::string>* softwareList,
                                                                 std::string_view error, net::Error* errorIfFail) {
    auto reply = post(baseURL + kSysUpdatePath, sysUpdateBody(genericHeader, softwareList, error), errorIfFail);
    if (!reply) return nullptr;
    if (rawReply) rawReply->insert(rawReply->end(), reply->begin(), reply->end());
    return SysUpdateResponse::parseData(*reply);
}

std::string NetworkServiceUtil::machineType() {
    std::string path = fnd::Bundle::main().pathForResource("DeviceVersion", "plist");
    if (!path.empty()) {
        if (auto table = fnd::plist::readFile(path)) {
            const fnd::Value& name = (*table)[SysUtils::platform()];
            if (name.isString() && !name.asString().empty()) return name.asString();
        }
    }
    return "iPhone";  // the device's own model text
}
