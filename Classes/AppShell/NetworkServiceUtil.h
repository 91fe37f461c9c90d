#pragma once
// The registration and update-check service: a binary, big-endian protocol over HTTP POST.
// Readers never read past the bytes they are given: each returns none when its value does not
// fit, and reports how many bytes it consumed.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/Value.h"

namespace net {
struct Error;
}
class RegisterResponse;
class CheckUpdateResponse;
class SysUpdateResponse;
class DbDb;

using ReplyBytes = std::span<const std::uint8_t>;

class NetworkServiceUtil {
public:
    static constexpr const char* kRegisterPath = "/VeltotrelvaneServer1/service/Register";
    static constexpr const char* kCheckUpdatePath = "/VeltotrelvaneServer1/service/CheckUpdate";
    static constexpr const char* kSysUpdatePath = "/service/SysUpdate";

    static std::optional<std::uint8_t> readByte(ReplyBytes bytes, std::size_t offset, std::size_t* usedBytes);
    static std::optional<std::int32_t> readInt(ReplyBytes bytes, std::size_t offset, std::size_t* usedBytes);
    // 8 bytes on the wire; only the low 4 are read, as a signed value widened to 64 bits.
    static std::optional<std::int64_t> readLong(ReplyBytes bytes, std::size_t offset, std::size_t* usedBytes);
    // Int length, then that many bytes of UTF-8; text that is not UTF-8 reads as empty.
    static std::optional<std::string> readString(ReplyBytes bytes, std::size_t offset, std::size_t* usedBytes);
    static std::optional<fnd::Data> readBlock(ReplyBytes bytes, std::size_t offset, std::size_t* usedBytes);
    // The keyword database's little-endian short.
    static std::optional<std::int16_t> readShortLE(ReplyBytes bytes, std::size_t offset, std::size_t* usedBytes);

    static void writeInt(std::int32_t value, fnd::Data& buffer, std::size_t* usedBytes = nullptr);
    static void writeByte(std::uint8_t value, fnd::Data& buffer, std::size_t* usedBytes = nullptr);
    // Int byte length and the UTF-8 bytes, no terminator; bytes that are not UTF-8 are dropped.
    // An absent text is written as the empty one.
    static void writeString(std::string_view text, fnd::Data& buffer, std::size_t* usedBytes = nullptr);

    // The header every request starts with. registerCode has no field and is not written.
    static fnd::Data genericHeader(std::int32_t header, std::int32_t userID, std::int32_t verification,
                                   std::int32_t UIType, std::int32_t channel, std::string_view IMEI,
                                   std::string_view softwareVersion, std::string_view machineType,
                                   std::int32_t registerCode);

    // Request bodies, as the exchanges below send them.
    static fnd::Data registerBody(const fnd::Data& genericHeader, std::string_view modal, std::string_view IMEI,
                                  std::array<std::uint8_t, 4> userState, std::int32_t timeFromInstall,
                                  std::string_view error);
    static fnd::Data checkUpdateBody(const fnd::Data& genericHeader, std::uint8_t connectType,
                                     std::uint8_t isActivationUpdate, const std::vector<std::string>* softwareList,
                                     const std::vector<DbDb>* dbList);
    static fnd::Data sysUpdateBody(const fnd::Data& genericHeader, const std::vector<std::string>* softwareList,
                                   std::string_view error);

    // Exchanges: POST the body synchronously on the calling thread; the decoded reply when the
    // status is 200, else null with the transport failure (if any) in errorIfFail. A reply that
    // cannot be decoded gives null as well.
    static std::shared_ptr<RegisterResponse> Register(const std::string& url, const fnd::Data& genericHeader,
                                                      std::string_view modal, std::string_view IMEI,
                                                      std::array<std::uint8_t, 4> userState,
                                                      std::int32_t timeFromInstall, std::string_view error,
                                                      net::Error* errorIfFail);
    static std::shared_ptr<CheckUpdateResponse> CheckUpdate(const std::string& url, const fnd::Data& genericHeader,
                                                            std::uint8_t connectType, std::uint8_t isActivationUpdate,
                                                            const std::vector<std::string>* softwareList,
                                                            const std::vector<DbDb>* dbList, net::Error* errorIfFail);
    // Offered, never sent by the app. The endpoint is baseURL + "/service/SysUpdate"; the raw
    // reply bytes are appended to rawReply on success.
    static std::shared_ptr<SysUpdateResponse> SysUpdate(fnd::Data* rawReply, const std::string& baseURL,
                                                        const fnd::Data& genericHeader,
                                                        const std::vector<std::string>* softwareList,
                                                        std::string_view error, net::Error* errorIfFail);

    // The model name the protocol sends: the bundle's DeviceVersion.plist entry for the hardware
    // string, else the device's model text.
    static std::string machineType();
};
