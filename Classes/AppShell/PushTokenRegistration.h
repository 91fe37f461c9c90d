#pragma once
// Registration of the remote-notification token with the push-token registry. The app shell runs
// registerDeviceToken on a thread of its own; it blocks on the request.
#include <string>
#include <vector>

#include "Foundation/Value.h"

class PushTokenRegistration {
public:
    enum class Result {
        Registered,         // the registry answered "ok"; "devtoken" holds the token
        AlreadyRegistered,  // the same content was registered before; nothing was sent
        NotAccepted,        // sent, but no connection, a status other than 200 or a reply other than "ok"
        NotSent,            // no token, or no registry key in the bundle settings
    };

    // The token's description text without " ", "<" and ">": its bytes as lower-case hex.
    static std::string tokenText(const fnd::Data& deviceToken);
    static Result registerDeviceToken(const std::string& tokenText);

    // "cn" for a first language of "zh-Hans" or no language at all, "en" otherwise.
    static std::string languageCode(const fnd::Value& appleLanguages);
    // The parameter text the registry deciphers.
    static std::string bodyText(const std::string& tokenText);
    // The request's token id: MD5 of the cipher bytes read one character a byte.
    static std::string tokenId(const fnd::Data& cipher);
};
