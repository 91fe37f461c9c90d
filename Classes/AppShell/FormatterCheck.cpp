#include "AppShell/FormatterCheck.h"

#include <algorithm>

#include "Foundation/Bundle.h"
#include "Foundation/Text.h"

namespace {

constexpr char32_t kChineseFirst = 0x4E00, kChineseLast = 0x9FA5;

bool isChinese(char32_t c) { return c >= kChineseFirst && c <= kChineseLast; }
bool isAsciiLetterOrDigit(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool isNameSign(char32_t c) { return isAsciiLetterOrDigit(c) || c == '_' || c == '.'; }
bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }

}  // namespace

int FormatterCheck::VaildPassword(std::string_view text) {
    const std::size_t n = fnd::text::utf16Length(text);
    if (n < 6 || n > 20) return 1;
    if (!fnd::text::isAscii(text)) return 2;
    if (std::any_of(text.begin(), text.end(), [](char c) { return c <= 0x20 || c == 0x7F; })) return 3;
    return 0;
}

bool FormatterCheck::isVaildPassword(std::string_view text) { return VaildPassword(text) == 0; }

bool FormatterCheck::PhoneNumberCheck(std::string_view text) {
    if (text.size() != 11 || text[0] != '1') return false;
    if (text[1] != '3' && text[1] != '4' && text[1] != '5' && text[1] != '8') return false;
    return std::all_of(text.begin() + 2, text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int FormatterCheck::validatePassword(std::string_view text) {
    if (text.empty()) return 1;
    if (fnd::text::anyInRange(text, kChineseFirst, kChineseLast)) return 3;
    const std::size_t n = fnd::text::utf16Length(text);
    if (n < 6 || n > 20) return 1;
    if (text.find_first_not_of(' ') == std::string_view::npos) return 4;
    return 0;
}

std::optional<std::string> FormatterCheck::validatePwd(std::string_view text) {
    switch (validatePassword(text)) {
    case 1:
        return fnd::localizedString("password error");
    case 3:
        return fnd::localizedString("password can not include chinese");
    case 4:
        return fnd::localizedString("all chars of password can not be whitespace");
    default:
        return std::nullopt;
    }
}

int FormatterCheck::validUserName(std::string_view text) {
    if (text.empty()) return 1;
    const std::vector<char32_t> cps = fnd::text::codePoints(text);
    if (!std::all_of(cps.begin(), cps.end(), [](char32_t c) { return isNameSign(c) || isChinese(c); })) return 4;
    // The account service keeps names with this prefix for itself.
    if (fnd::text::equalsIgnoringCase(text.substr(0, 6), "VeltoU")) return 3;
    const unsigned length = lengthOfUcUserName(text);
    if (length < 2 || length > 14) return 1;
    if (std::all_of(cps.begin(), cps.end(), isDigit)) return 2;
    return 0;
}

unsigned FormatterCheck::lengthOfUcUserName(std::string_view text) {
    unsigned n = 0;
    for (char32_t c : fnd::text::codePoints(text)) n += isNameSign(c) ? 1 : isChinese(c) ? 2 : 0;
    return n;
}
