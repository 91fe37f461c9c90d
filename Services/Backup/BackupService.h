#pragma once
// Loopback stand-in of the backup service. Requests go to /service/<Action> (first generation:
// the parameters carry a legacy account's name and password hash) or /servicev2/<Action> (second
// generation: the account comes from the session cookie the account service set), with the query
// "parae" = Base64 of the parameter text enciphered with the parameter key (DES-ECB, PKCS#7),
// read raw. Replies are XML (<retcode>, <desc>, and for listings <rcdnum> and <record>s) or, for
// restores, the little-endian restore streams.
//
// Codes: 0; 1 the request cannot be read; 2 the body does not check out (MD5, framing, lists);
// 3 the account's session or password is not valid; 4 no backup yet; 5 no such record; 6 the
// account exists; 7 no such account. Records keep each item's data as it came, enciphered with
// the payload key, which the service never has. Accounts, sessions and records live in the
// CloudStore file, shared with the account service.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Account/CloudStore.h"
#include "Account/TextMessages.h"
#include "Kit/FailNext.h"
#include "Kit/LoopbackService.h"

namespace svc {

class BackupService : public LoopbackService {
public:
    enum Code : int {
        kOK = 0,
        kBadRequest = 1,
        kBadData = 2,
        kNotLoggedIn = 3,
        kNoRecords = 4,
        kNoSuchRecord = 5,
        kAccountExists = 6,
        kNoAccount = 7,
    };

    explicit BackupService(const std::string& storePath);
    ~BackupService() override;
    bool ready() const { return ready_; }
    CloudStore& store() { return store_; }
    void failNext(Failure f) { fail_.set(f); }
    // New passwords of ResetPassword go out as text messages.
    TextMessages& textMessages() { return sms_; }

    // The service's own reading of a request: its action, generation and parameters. Nothing when
    // "parae" is not the enciphered text of "Action=<the path's action>&..." with the device
    // fields, or breaks its action's encoding.
    struct Request {
        std::string action;
        bool firstGeneration = false;
        std::string text;  // the deciphered parameter text
        std::map<std::string, std::string> params;
        bool signatureValid = false;  // Register and ResetPassword
    };
    static std::optional<Request> decode(std::string_view path, std::string_view rawParae);
    // An upload body's items (type, enciphered data); nothing unless it is exactly a count and
    // that many whole items, each of whole cipher blocks.
    static std::optional<std::vector<std::pair<int, std::string>>> readBody(std::string_view body);

private:
    Reply answer(const RecordedRequest& r);
    Reply failure(const Failure& f, bool stream);
    std::optional<std::int64_t> account(const Request& q, const RecordedRequest& r);

    CloudStore store_;
    bool ready_ = false;
    FailNext fail_;
    TextMessages sms_;
};

}  // namespace svc
