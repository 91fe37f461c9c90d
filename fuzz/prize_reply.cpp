// The prize-draw service's reply as the client reads it, and what the prize page and the records
// make of the answer: any body is an answer (code 0 at worst), the built page and the masked
// content are made without end, and a record reads back as it was stored.
#include "DeviceCare/ActivityResultView.h"
#include "DeviceCare/WinningInfo.h"
#include "fuzz/FuzzTarget.h"

HALVERN_FUZZ_TARGET(prize_reply) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const WinningInfo info = WinningInfo::fromReply(body, fnd::Date{1});
    if (body.empty() && (info.retCode != 0 || info.content)) __builtin_trap();
    for (const auto* text : {&info.status, &info.content})
        if (*text && (*text)->find('|') != std::string::npos) __builtin_trap();
    const std::string content = info.contentText();
    const std::string masked = ActivityResultView::maskedContent(content);
    if (!ActivityResultView::prizeCode(content) && masked != content) __builtin_trap();
    if (ActivityResultView::stringAssembledHTML(info).find("</html>") == std::string::npos) __builtin_trap();
    const WinningInfo back = WinningInfo::fromDictionary(fnd::Value(info.dictionary()));
    if (back.retCode != info.retCode || back.content != info.content || back.url != info.url || back.title != info.title)
        __builtin_trap();
    return 0;
}
