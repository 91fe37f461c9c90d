#pragma once
// The URL safety service's client and the scanner's first-use flag.
//
// A check sends one multipart POST to the service's check_outchain.php and reads the first line
// of its reply, three tab-separated fields whose middle one is the judgement. The verdicts share
// their numbers with the result cards: 3 safe, 4 dangerous, 7 the check failed. Only a reply of
// status 200 whose judgement is the number 0 counts as safe; anything the client cannot read as a
// judgement is a failed check, never a safe one.
#include <functional>
#include <string>
#include <string_view>

namespace net {
class URL;
class URLRequest;
}

class YKDataService {
public:
    static constexpr int kVerdictSafe = 3;
    static constexpr int kVerdictDangerous = 4;
    static constexpr int kVerdictFailed = 7;

    // Checks the address on a background queue and calls `completion` with the verdict on the main
    // queue; the background worker waits until the completion has returned.
    static void safeURLRequest(const std::string& address, std::function<void(int verdict)> completion);
    // The same for an address parsed already: the host judged is the one it will contact.
    static void safeURLRequest(const net::URL& address, std::function<void(int verdict)> completion);
    // True once per installation: the first call writes the flag file; later calls find it.
    static bool isFreshUser();

    // The service's check address, by the bundle settings or the address set for the service.
    static std::string checkURL();
    // The request a check of the address sends.
    static net::URLRequest checkRequest(const std::string& address);
    static net::URLRequest checkRequest(const net::URL& address);
    // The verdict of a reply: its HTTP status and body.
    static int verdictForReply(int status, std::string_view body);
};
