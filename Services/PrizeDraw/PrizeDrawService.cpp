#include "PrizeDraw/PrizeDrawService.h"

#include <algorithm>
#include <array>

#include "Crypto/Digest.h"
#include "Foundation/Base64.h"
#include "Foundation/Text.h"
#include "Foundation/Value.h"
#include "Net/JSON.h"

namespace svc {
namespace {

// Longer than the client's 10-second limit: a silent service is one the client gives up on.
constexpr std::chrono::seconds kSilence{30};

constexpr std::array<std::string_view, 6> kAskFields = {"Pdt", "Id", "UiVer", "MyVer", "MachineId", "Token"};

bool isLowerHex32(std::string_view s) {
    return s.size() == 32 &&
           std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

PrizeDrawService::PrizeDrawService(std::string tokenPrefix, std::string tokenSuffix, std::string shareLink)
    : prefix_(std::move(tokenPrefix)), suffix_(std::move(tokenSuffix)), shareLink_(std::move(shareLink)) {
    on("GET", "/lottery/", [this](const RecordedRequest& r) { return answerAsk(r); });
    on("GET", "/lottery/page", [this](const RecordedRequest& r) { return page(r); });
    on("GET", "/lottery/success", [](const RecordedRequest&) {
        Reply r = Reply::text("<html><body><p>领奖信息已提交</p></body></html>");
        r.contentType = "text/html; charset=utf-8";
        return r;
    });
}

PrizeDrawService::~PrizeDrawService() { stop(); }

void PrizeDrawService::setAnswer(Answer answer, std::string code) {
    std::lock_guard g(mutex_);
    answer_ = answer;
    code_ = std::move(code);
}

std::vector<PrizeDrawService::Ask> PrizeDrawService::asks() const {
    std::lock_guard g(mutex_);
    return asks_;
}

std::size_t PrizeDrawService::refusedCount() const {
    std::lock_guard g(mutex_);
    return refused_;
}

std::optional<PrizeDrawService::Ask> PrizeDrawService::decode(std::string_view para) {
    const auto bytes = fnd::base64Decode(para);
    if (!bytes) return std::nullopt;
    const std::string text(bytes->begin(), bytes->end());
    std::array<std::string, 6> values;
    std::size_t at = 0;
    for (std::size_t i = 0; i < kAskFields.size(); ++i) {
        const std::string_view key = kAskFields[i];
        if (text.compare(at, key.size(), key) != 0 || at + key.size() >= text.size() || text[at + key.size()] != '=')
            return std::nullopt;
        at += key.size() + 1;
        // The client inserts its values without escaping, so only the next field's name ends one.
        std::size_t end = text.size();
        if (i + 1 < kAskFields.size()) {
            end = text.find("&" + std::string(kAskFields[i + 1]) + "=", at);
            if (end == std::string::npos) return std::nullopt;
        }
        values[i] = text.substr(at, end - at);
        at = end + 1;
    }
    return Ask{values[0], values[1], values[2], values[3], values[4], values[5]};
}

std::string PrizeDrawService::tokenOf(const Ask& ask, std::string_view prefix, std::string_view suffix) {
    const std::string inner = crypto::md5Hex(ask.pdt + ask.id + ask.uiVer + ask.myVer + ask.machineId);
    return crypto::md5Hex(std::string(prefix) + inner + std::string(suffix));
}

Reply PrizeDrawService::answerAsk(const RecordedRequest& request) {
    const auto ask = decode(request.queryValue("para"));
    std::lock_guard g(mutex_);
    if (!ask || ask->pdt != kProduct || ask->uiVer != kInterfaceVersion || ask->id.empty() || !isLowerHex32(ask->token) ||
        ask->token != tokenOf(*ask, prefix_, suffix_)) {
        ++refused_;
        return Reply::text("", 400);
    }
    asks_.push_back(*ask);
    fnd::Dictionary answer;
    const std::string activity = "draw-" + std::to_string(++draws_);
    const std::string base = baseURL();
    switch (answer_) {
    case Answer::Silent: {
        Reply r = Reply::text("");
        r.delay = kSilence;
        return r;
    }
    case Answer::None: answer["recode"] = 0; break;
    case Answer::Win:
        answer["recode"] = 100;
        answer["status"] = "恭喜您中奖了！|请在下方填写领奖信息";
        answer["content"] = "您的兑奖码：<c>" + code_ + "</c>|凭兑奖码领取奖品";
        answer["comment"] = "我在摇一摇幸运抽奖中中奖了，你也来试试吧！";
        break;
    case Answer::Lose:
        answer["recode"] = 1;
        answer["status"] = "很遗憾，这次没有中奖|明天再来试试手气";
        answer["content"] = "每天都可以摇一次，好运会来的";
        answer["comment"] = "今天差一点就中奖了，明天再来摇一摇！";
        break;
    }
    if (answer_ == Answer::Win || answer_ == Answer::Lose) {
        const bool won = answer_ == Answer::Win;
        answer["title"] = "摇一摇幸运抽奖";
        answer["img"] = base + "/lottery/" + (won ? "gift.png" : "none.png");
        answer["hidden"] = shareLink_;
        answer["active_id"] = activity;
        answer["url"] = base + "/lottery/page?r=" + (won ? "win" : "lose") + "&active_id=" + activity;
    }
    Reply r = Reply::text(net::JSON::stringify(fnd::Value(std::move(answer))));
    r.contentType = "application/json; charset=utf-8";
    return r;
}

Reply PrizeDrawService::page(const RecordedRequest& request) const {
    const bool won = request.queryValue("r") == "win";
    std::string code;
    {
        std::lock_guard g(mutex_);
        code = code_;
    }
    const std::string base = baseURL();
    std::string html = "<html><head><meta charset=\"utf-8\"><title>摇一摇幸运抽奖</title></head><body>";
    html += "<p><img src=\"" + base + "/lottery/" + (won ? "gift.png" : "none.png") + "\"></p>";
    if (won) {
        html += "<p>恭喜您中奖了！</p><p>兑奖码：<span>" + fnd::text::escapeMarkup(code) + "</span></p>";
        html += "<form action=\"" + base + "/lottery/success\" method=\"get\">";
        html += "<input type=\"hidden\" name=\"active_id\" value=\"" + fnd::text::escapeMarkup(request.queryValue("active_id")) + "\">";
        html += "<p>姓名 <input name=\"name\" value=\"\" placeholder=\"请填写领奖人姓名\"></p>";
        html += "<p>手机 <input type=\"tel\" name=\"phone\" value=\"\" placeholder=\"请填写手机号码\"></p>";
        html += "<input type=\"submit\" value=\"提交\"></form>";
    } else {
        html += "<p>很遗憾，这次没有中奖</p><p>明天再来试试手气</p>";
    }
    html += "</body></html>";
    Reply r = Reply::text(html);
    r.contentType = "text/html; charset=utf-8";
    return r;
}

}  // namespace svc
