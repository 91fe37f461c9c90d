/*
 * Feeds tables of strings to the phone number, password and user name checks. The phone check
 * answers yes or no, while the others return 0 for an accepted text or the number of the rule it
 * broke. Several cases break two rules at once, and these fix the order in which the rules are
 * tried. Lengths are not byte counts, which is why many cases use multi-byte characters.
 */
#include <gtest/gtest.h>

#include <string>

#include "AppShell/FormatterCheck.h"
#include "Foundation/Bundle.h"

namespace {

// Accepted numbers have eleven ASCII digits and begin with 13, 14, 15 or 18; the cases change one
// of these conditions at a time.
TEST(FormatterCheck, PhoneNumberCheck) {
    const struct { const char* text; bool ok; } cases[] = {
        {"13812345678", true}, {"18912345678", true}, {"14512345678", true}, {"15012345678", true},
        {"12812345678", false}, {"16012345678", false}, {"1381234567", false}, {"1381234567a", false},
        {"138123456789", false}, {"23812345678", false}, {"", false},
        {"1381234567\xef\xbc\x98", false},  // a full-width digit: eleven characters, not ASCII
    };
    for (const auto& c : cases) EXPECT_EQ(FormatterCheck::PhoneNumberCheck(c.text), c.ok) << c.text;
}

TEST(FormatterCheck, VaildPasswordCodes) {
    // Length outside 6 to 20 gives 1, non-ASCII text 2, and a blank or control character 3. Some
    // literals are split in two because a hex escape would otherwise swallow the digits or letters
    // after it.
    const struct { const char* text; int code; } cases[] = {
        {"abc123", 0}, {"!~Az09", 0}, {"12345678901234567890", 0},
        {"", 1}, {"abc12", 1}, {"123456789012345678901", 1},
        {"abc12\xc3\xa9", 2},  // "é": seven units, not ASCII
        {"abc 123", 3}, {"abc\t123", 3}, {"abc\x7f" "123", 3},
        {"\xe4\xb8\xad\xe4\xb8\xad", 1},  // two CJK characters are two units: too short before anything else
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatterCheck::VaildPassword(c.text), c.code) << c.text;
        EXPECT_EQ(FormatterCheck::isVaildPassword(c.text), c.code == 0) << c.text;
    }
}

// The codes differ from those of VaildPassword: 3 means Chinese text here but a blank there.
// Chinese is tested first, then length, then all blanks, so six spaces give 4 but 21 give 1.
// Blanks beside another character are accepted.
TEST(FormatterCheck, ValidatePasswordOrderAndMessages) {
    const struct { const char* text; int code; const char* message; } cases[] = {
        {"", 1, "密码错误"},
        {"      ", 4, "密码不能全是空格"},
        {"\xe4\xb8\xad\xe6\x96\x87" "abc123", 3, "密码不能包含中文"},  // length valid, Chinese wins
        {"\xe4\xb8\xad", 3, "密码不能包含中文"},                      // and before length
        {"abc", 1, "密码错误"},
        {"abc123", 0, nullptr},
        {"   a  ", 0, nullptr},
        {"\xe9\xbe\xa6" "abcdef", 0, nullptr},  // U+9FA6 lies past the Chinese range
        {"                     ", 1, "密码错误"},  // 21 blanks: length first
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatterCheck::validatePassword(c.text), c.code) << '"' << c.text << '"';
        const auto msg = FormatterCheck::validatePwd(c.text);
        if (c.message) {
            EXPECT_EQ(msg, c.message) << c.text;
        } else {
            EXPECT_FALSE(msg) << c.text;
        }
    }
}

// A Chinese character weighs 2, a letter, digit, dot or underscore 1, and a refused character
// nothing, so "a-b" has length 2. The total must be 2 to 14: three Chinese characters weigh 6 and
// pass, eight weigh 16 and fail. Length is tested before the digits-only rule, so "0" gives 1
// rather than 2, and the reserved prefix matches in either case.
TEST(FormatterCheck, UserNames) {
    const struct { const char* text; int code; unsigned length; } cases[] = {
        {"12345", 2, 5},
        {"a", 1, 1},
        {"\xe5\xbc\xa0\xe4\xb8\x89\xe4\xb8\xb0", 0, 6},  // three CJK characters
        {"\xe5\xbc\xa0\xe5\xbc\xa0\xe5\xbc\xa0\xe5\xbc\xa0\xe5\xbc\xa0\xe5\xbc\xa0\xe5\xbc\xa0\xe5\xbc\xa0", 1, 16},  // eight
        {"", 1, 0},
        {"ab", 0, 2},
        {"a.b_c9", 0, 6},
        {"abcdefghijklmn", 0, 14},
        {"abcdefghijklmno", 1, 15},
        {"\xe5\xbc\xa0", 0, 2},
        {"a b", 4, 2},
        {"a-b", 4, 2},
        {"ab\n", 4, 2},
        {"ab\xc3\xa9", 4, 2},
        {"ab\xe9\xbe\xa6", 4, 2},  // U+9FA6
        {"VeltoUser", 3, 9},
        {"veltou", 3, 6},
        {"VELTOU1", 3, 7},
        {"VeltoU\xe4\xb8\xad", 3, 8},
        {"Velto", 0, 5},
        {"VeltoU!", 4, 6},  // the character test comes before the prefix
        {"1234567890123", 2, 13},
        {"0", 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatterCheck::validUserName(c.text), c.code) << '"' << c.text << '"';
        EXPECT_EQ(FormatterCheck::lengthOfUcUserName(c.text), c.length) << '"' << c.text << '"';
    }
}

}  // namespace
