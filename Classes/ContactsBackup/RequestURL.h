#pragma once
// The backup service's request URLs: the base address (Info.plist "ServerURL", read each time),
// "/service/" (first generation: legacy accounts, with their name and password hash) or
// "/servicev2/" (second generation: the account comes from the session cookie), the action, then
// "?parae=" and the parameter text enciphered with the parameter key (DES-ECB, PKCS#7) in
// Base64, put into the query as it is (the service reads "+", "/" and "=" raw).
//
// The parameter text is "Key=value" pairs joined by "&", which the service splits again: a value
// holding "&" or "=" would change what the request says, and an action whose text goes out as
// ASCII cannot carry other characters. Such a request is refused before anything is sent: the
// builders then give nothing, as they do when the parameter key is not usable.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace backupurl {
// What a reply of the backup service may hold: a restore stream carries a backup the service took
// (at most 4 MiB enciphered) with its framing; lists and codes are far smaller.
inline constexpr std::size_t kMaxReplyBytes = std::size_t(16) << 20;
// The device field of every request: the phone's IMEI was never sent.
inline constexpr const char* kDevice = "888888888888888";
inline constexpr const char* kUiVersion = "200";
inline constexpr const char* kLimit = "10";
}  // namespace backupurl

// The app's short version (Info.plist "CFBundleShortVersionString"), read once.
const std::string& appShortVersion();

using RequestURL = std::optional<std::string>;

// First generation.
RequestURL registerRequestURL(std::string_view user, std::string_view password);
RequestURL loginRequestURL(std::string_view user, std::string_view password);
RequestURL changePasswordRequestURL(std::string_view user, std::string_view oldPassword, std::string_view newPassword);
RequestURL resetPasswordRequestURL(std::string_view user);
RequestURL backupRequestURL(std::string_view user, std::string_view password, std::string_view md5,
                            std::string_view comments);
RequestURL restoreRequestURL(std::string_view user, std::string_view password);
RequestURL multiServiceInventoryRequestURL(std::string_view user, std::string_view password, std::string_view type);
RequestURL multiServiceBackupRequestURL(std::string_view user, std::string_view password, std::string_view types,
                                        std::string_view md5, std::string_view comments);
RequestURL multiServiceRestoreRequestURL(std::string_view user, std::string_view password, std::string_view types,
                                         std::string_view recordIds);
RequestURL multiServiceDeleteRequestURL(std::string_view user, std::string_view password, std::string_view types,
                                        std::string_view recordIds);
// Second generation.
RequestURL inventoryV2RequestURL(std::string_view type);
RequestURL backupV2RequestURL(std::string_view md5, std::string_view comments);
RequestURL restoreV2RequestURL(std::string_view types, std::string_view recordIds);
RequestURL deleteV2RequestURL(std::string_view types, std::string_view recordIds);
RequestURL batchBackupV2RequestURL(std::string_view types, std::string_view recordIds, std::string_view model,
                                   std::string_view comment);

// The parameter key of the bundle settings, as text; never logged or shown.
std::string backupParameterKey();
