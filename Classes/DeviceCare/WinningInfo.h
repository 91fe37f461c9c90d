#pragma once
// One answer of the prize-draw service: its code (100 won, 1 not won, anything else no draw
// result) and the texts of the activity, with the moment it was read. Texts the answer lacks are
// absent, so a stored record leaves them out and "has a url" can be told from "has an empty url".
#include <optional>
#include <string>
#include <string_view>

#include "Foundation/Value.h"

class WinningInfo {
public:
    static constexpr int kWon = 100, kNotWon = 1;

    int retCode = 0;
    std::optional<std::string> title, status, content, comment, img, hidden, url, active_id;
    fnd::Date date;

    // A reply body: the keys of a JSON object, with every "|" of the status and the content as a
    // line break "<br/>"; anything but a JSON object gives code 0 and no texts. Never fails.
    static WinningInfo fromReply(std::string_view body, fnd::Date now);
    // The stored form ("recode", "title", ..., "date") and back; a field of the wrong kind in a
    // stored record is left out.
    fnd::Dictionary dictionary() const;
    static WinningInfo fromDictionary(const fnd::Value& record);

    bool won() const { return retCode == kWon; }
    // The content, or the empty text.
    const std::string& contentText() const;
};
