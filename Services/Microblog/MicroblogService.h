#pragma once
// Loopback stand-in of the public microblog service the app shares to:
//   GET  /oauth2/authorize?client_id=&redirect_uri=&...   an authorisation page whose "授权" link
//        sends the browser to the redirect address with a one-time code and whose "取消" link
//        sends it there with error_code 21330;
//   POST /oauth2/access_token (client_id, client_secret, grant_type=authorization_code, code,
//        redirect_uri)                                  a token for the code, once;
//   POST /2/statuses/update.json (access_token, status) and /2/statuses/upload.json (multipart,
//        with the picture "pic")                        a post;
//   GET  /oauth2/revokeoauth2?access_token=             the token is withdrawn.
// Errors come as {"error": TEXT, "error_code": CODE} with status 400 (403 for an expired or
// withdrawn token): 21330 refused, 21325 a bad code, 21327 an expired token, 21332 an unknown
// token, 20019 "repeat content!" (the same text twice running), 20012 a text over 140.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Foundation/Value.h"
#include "Kit/FailNext.h"
#include "Kit/LoopbackService.h"

namespace svc {

struct MicroblogPost {
    std::int64_t id = 0;
    std::string uid;
    std::string text;
    std::string pictureType;  // empty without a picture
    std::size_t pictureBytes = 0;
    fnd::Date when;
};

class MicroblogService : public LoopbackService {
public:
    static constexpr double kTokenLifetime = 7 * 86400.0;
    static constexpr const char* kUid = "1863542170";

    MicroblogService(std::string appKey, std::string appSecret, std::string redirectURI);
    ~MicroblogService() override;

    // Code: the next request gets {"error": the text of CODE, "error_code": CODE}; NoReply: a
    // transfer that breaks off; Corrupt: a body that is no JSON.
    void failNext(Failure f) { fail_.set(f); }
    // Every token given out so far expires now.
    void expireTokens();
    std::vector<MicroblogPost> posts() const;
    std::size_t validTokenCount() const;
    static std::string errorText(int code);

private:
    struct Token {
        fnd::Date expires;
        bool revoked = false;
    };
    Reply authorize(const RecordedRequest& r);
    Reply accessToken(const RecordedRequest& r);
    Reply post(const RecordedRequest& r, bool withPicture);
    Reply revoke(const RecordedRequest& r);
    // The error a token has, or 0 when it is good (under the lock).
    int tokenError(const std::string& token) const;
    static Reply error(int code);

    const std::string appKey_, appSecret_, redirectURI_;
    FailNext fail_;
    mutable std::mutex mutex_;
    std::map<std::string, fnd::Date> codes_;
    std::map<std::string, Token> tokens_;
    std::vector<MicroblogPost> posts_;
    std::int64_t nextId_ = 3500000000000000LL;
};

}  // namespace svc
