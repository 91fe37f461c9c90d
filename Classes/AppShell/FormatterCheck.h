#pragma once
// Validators of phone numbers, passwords and account user names. A null text reads as empty.
// Lengths are in UTF-16 units, as the phone counts them; "Chinese" is U+4E00 to U+9FA5.
#include <optional>
#include <string>
#include <string_view>

class FormatterCheck {
public:
    // 6 to 20 characters, all printable ASCII (0x21 to 0x7E).
    static bool isVaildPassword(std::string_view text);
    // 0 valid; 1 length outside 6 to 20; 2 not ASCII; 3 a control character, blank or DEL.
    static int VaildPassword(std::string_view text);
    // Exactly 11 ASCII characters: "1", one of "3458", nine digits.
    static bool PhoneNumberCheck(std::string_view text);
    // Tested in this order: 1 empty; 3 holds a Chinese character; 1 length outside 6 to 20;
    // 4 blanks only; 0 valid.
    static int validatePassword(std::string_view text);
    // The localised message for validatePassword's result; null when the password is valid.
    static std::optional<std::string> validatePwd(std::string_view text);
    // Tested in this order: 1 empty; 4 a character other than ASCII letters, digits, "_", "." and
    // Chinese; 3 the reserved prefix "VeltoU" in any letter case; 1 lengthOfUcUserName outside
    // 2 to 14; 2 digits only; 0 valid.
    static int validUserName(std::string_view text);
    // ASCII letters, digits, "_" and "." count 1, Chinese characters 2, anything else 0.
    static unsigned lengthOfUcUserName(std::string_view text);
};
