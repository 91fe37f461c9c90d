#pragma once
// The live screens' requests to the backup service. Each call blocks until the reply or the
// 15-second time-out (call them off the main thread) and gives a result, or nothing when no reply
// came (transport failure, an HTTP status outside 200 to 299, or no body). While the account is a
// legacy one (AccountLoginState::usesLegacyCredentials) the first-generation actions carry its name
// and password hash; otherwise the second generation relies on the session cookie.
//
// Besides the service's codes a result can carry the client's own (backupcode::), with a
// localised desc: a request that cannot carry a value, an item that cannot be enciphered, a reply
// without a code, a damaged restore stream. Nothing is sent for the first two.
#include <optional>
#include <string>

#include "ContactsBackup/DSNetworkResult.h"
#include "Foundation/Value.h"

class DSNetworkAPI {
public:
    static constexpr double kTimeout = 15.0;
    virtual ~DSNetworkAPI() = default;

    // Logged in, as the account centre's login results count it.
    static bool hadLogin();
    // The parameter key as text. Nothing in the app calls it; it is never logged or shown.
    static std::string getMoney();

protected:
    struct Reply {
        fnd::Data body;
    };
    // A GET, or a POST of an octet-stream body; nothing for no reply.
    static std::optional<Reply> send(const std::string& url, const fnd::Data* body = nullptr);
    // A result with one of the client's own codes.
    static DSNetworkResult clientResult(std::int32_t code, std::int32_t networkUsage = 0);
    static std::int32_t usage(std::size_t bytes);
};
