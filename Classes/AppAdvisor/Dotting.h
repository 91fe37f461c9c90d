#pragma once
// The download statistics ping: the statistics server hears which application a user went to
// download. The callers send it only while the user takes part in the usage-experience programme.
#include <cstdint>
#include <string>

class Dotting {
public:
    // How long the ping may take before it is given up; the reply is never read.
    static constexpr double kLimitSeconds = 0.5;

    // Sends the ping from a background queue, so the caller (the main thread) does not wait.
    static void dot(std::int32_t appId);
    // "Action=rera&Imei=...&UiVersion=10008&Channel=102478&MyVersion=...&Data=%<id>,1"
    static std::string pingText(std::int32_t appId);
    // The statistics server (the test one while "KeyUseTestServer" holds true), "/index.php?para="
    // and the ping's Base64 text.
    static std::string pingURL(std::int32_t appId);
    static std::string encodeBase64(const std::string& text);
    static std::string decodeBase64(const std::string& text);
};
