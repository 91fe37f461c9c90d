// The URL safety service's reply as the scanner's client reads it: the first two bytes pick the
// HTTP status, the rest is the body. Only a 200 reply whose middle field is the number 0 is safe.
#include "Scanner/YKDataService.h"
#include "fuzz/FuzzTarget.h"

HALVERN_FUZZ_TARGET(urlsafety_reply) {
    fuzz::Input in(data, size);
    const int status = int(in.u16() % 600);
    const std::string_view body = in.rest();
    const int verdict = YKDataService::verdictForReply(status, body);
    if (verdict != 3 && verdict != 4 && verdict != 7) __builtin_trap();
    if (verdict != 7 && (status != 200 || body.find('\t') == std::string_view::npos)) __builtin_trap();
    return 0;
}
