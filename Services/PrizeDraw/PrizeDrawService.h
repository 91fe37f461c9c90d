#pragma once
// Loopback stand-in of the prize-draw service. GET /lottery/?para=P: P is the Base64 of
// "Pdt=..&Id=..&UiVer=..&MyVer=..&MachineId=..&Token=..", sent without escaping; the service
// checks the six fields and their order, the product and interface version, and the token (the
// MD5 of the inner digest inside the 10 + 8 character wrapper the client shares), and refuses
// anything else with 400 and no body. A valid ask is answered as set: a win with a prize code, a
// loss, no draw result ({"recode":0}), or no answer at all until the client gives up.
//
// A draw's answer names its page, GET /lottery/page?r=win|lose&active_id=..: the status, the
// content (the prize code in it) and, for a win, a form that sends the winner's details to
// /lottery/success.
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Kit/LoopbackService.h"

namespace svc {

class PrizeDrawService : public LoopbackService {
public:
    enum class Answer { Win, Lose, None, Silent };

    struct Ask {
        std::string pdt, id, uiVer, myVer, machineId, token;
    };

    // `tokenPrefix` and `tokenSuffix`: the client's wrapper around the inner digest;
    // `shareLink`: the product's address, appended to shared posts.
    PrizeDrawService(std::string tokenPrefix, std::string tokenSuffix, std::string shareLink);
    ~PrizeDrawService() override;

    // How the next asks are answered (no draw result until set); `code` is a win's prize code.
    void setAnswer(Answer answer, std::string code = {});
    // The asks that passed the checks, oldest first.
    std::vector<Ask> asks() const;
    std::size_t refusedCount() const;

    // The six fields of a raw `para`, in their order and each once; none when it is not Base64 of
    // such a query.
    static std::optional<Ask> decode(std::string_view para);
    // The token the client must send for the ask's other fields.
    static std::string tokenOf(const Ask& ask, std::string_view prefix, std::string_view suffix);

    static constexpr std::string_view kProduct = "veltotrelvane";
    static constexpr std::string_view kInterfaceVersion = "102478";

private:
    Reply answerAsk(const RecordedRequest& request);
    Reply page(const RecordedRequest& request) const;

    const std::string prefix_, suffix_, shareLink_;
    mutable std::mutex mutex_;
    Answer answer_ = Answer::None;
    std::string code_;
    std::vector<Ask> asks_;
    std::size_t refused_ = 0;
    unsigned draws_ = 0;
};

}  // namespace svc
