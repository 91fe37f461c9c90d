#pragma once
// Loopback stand-in of the URL safety service: POST /check_outchain.php with the scanner's
// multipart form (urls, product, combo, v, vk, mid). It checks the form as the service would: the
// request check value `vk` against the shared marker, the device id's form, and the address it
// recovers from `urls` (letter substitution undone, Base64 decoded) against the three digests; the
// registrable domain is the ending of the address's host whose digest `urls` names. It answers by
// that domain: "DOMAIN<TAB>0<TAB>safe" (the default) or "DOMAIN<TAB>50<TAB>dangerous", or, for a
// domain set to broken, status 500 with an empty body. A form it cannot take gets 400, empty.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Kit/FailNext.h"
#include "Kit/LoopbackService.h"

namespace svc {

class UrlSafetyService : public LoopbackService {
public:
    enum class Verdict { Safe, Dangerous, Broken };

    struct Check {
        std::string address;  // the normalised address the client sent
        std::string domain;   // its registrable domain
        Verdict verdict;
    };

    // `marker`: the 10 characters the client mixes into `vk`; `letterMap`: the images of A to Z
    // and then of a to z under the client's letter substitution.
    UrlSafetyService(std::string marker, std::string letterMap);
    ~UrlSafetyService() override;

    void setVerdict(const std::string& domain, Verdict verdict);
    // The next check gets, instead of its answer: Code, that HTTP status with no text (a
    // refusal); NoReply, nothing at all (the connection stays open and silent until the client
    // gives up); Corrupt, a text that is no verdict.
    void failNext(Failure f) { fail_.set(f); }
    std::vector<Check> checks() const;
    std::size_t refusedCount() const;

    struct Form {
        std::map<std::string, std::string> fields;
        std::vector<std::string> order;
    };
    // The fields of a multipart/form-data body with that boundary; none when it is not one.
    static std::optional<Form> parseMultipart(std::string_view body, std::string_view boundary);

private:
    // The check a valid form asks for; none when the form is refused.
    std::optional<Check> judge(const Form& form) const;

    const std::string marker_;
    FailNext fail_;
    std::string unmap_;  // the substitution undone: index is the substituted letter's place
    mutable std::mutex mutex_;
    std::map<std::string, Verdict> verdicts_;
    std::vector<Check> checks_;
    std::size_t refused_ = 0;
};

}  // namespace svc
