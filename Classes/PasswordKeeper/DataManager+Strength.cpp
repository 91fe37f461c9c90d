// The strength scorer: an additive score over the password's length and character classes, less
// deductions for repeats, runs of one class and alphabetical or numerical sequences.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "Foundation/Text.h"
#include "PasswordKeeper/DataManager.h"

namespace {

bool isDigit(std::uint8_t b) { return b >= '0' && b <= '9'; }
bool isUpper(std::uint8_t b) { return b >= 'A' && b <= 'Z'; }
bool isLower(std::uint8_t b) { return b >= 'a' && b <= 'z'; }
// Only ASCII letters count. A byte of 128 or above falls in none of the classes here, so the
// scorer counts it as a symbol.
bool isLetter(std::uint8_t b) { return isUpper(b) || isLower(b); }

// Reads the characters as unsigned, so that bytes of 128 and above compare above the ASCII ranges
// instead of as negative numbers. The span only borrows the text's memory and must not outlive it.
std::span<const std::uint8_t> bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Every maximal run of l >= 2 adjacent bytes of the class costs 2 x (l - 1).
template <typename InClass>
int runScore(std::string_view text, InClass inClass) {
    int score = 0, run = 0;
    for (std::uint8_t b : bytes(text)) {
        if (inClass(b)) {
            ++run;
            continue;
        }
        // The first byte outside the class closes the run: in "abcd7" the 7 closes a run of four
        // lower-case letters, which costs 2 x 3 = 6.
        if (run >= 2) score += 2 * (run - 1);
        run = 0;
    }
    // A run that reaches the end of the text has no byte after it to close it.
    if (run >= 2) score += 2 * (run - 1);
    return score;
}

// Sequences of members that step by +1 or -1: a sequence of k >= 3 costs 3 x k - 6. A member that
// breaks a sequence does not start the next one.
template <typename Member>
int sequenceScore(std::string_view text, Member member) {
    // k is the length of the open sequence, with 0 meaning none; last and direction mean something
    // only while one is open.
    int score = 0, k = 0, last = 0, direction = 0;
    bool directed = false;
    auto close = [&] {
        if (k >= 3) score += 3 * k - 6;
        k = 0;
        directed = false;
    };
    for (std::uint8_t b : bytes(text)) {
        int m;
        // Bytes that are not members are passed over without breaking the sequence, so "a1b2c"
        // counts as a, b, c and costs 3 x 3 - 6 = 3.
        if (!member(b, m)) continue;
        if (k == 0) {
            k = 1;
            last = m;
            continue;
        }
        int d = m - last;
        // The second member fixes the direction. A step other than +1 or -1 fails the test below
        // and closes the sequence at once.
        if (!directed) {
            direction = d;
            directed = true;
        }
        if ((direction == 1 || direction == -1) && d == direction) {
            ++k;
            last = m;
            continue;
        }
        // In "abcxyz" the x closes "abc" for 3 and is itself dropped; y opens a new sequence, and
        // "yz" is too short to cost anything.
        close();
    }
    close();
    return score;
}

}  // namespace

int DataManager::passwordScoreOfPassword(std::string_view password) {
    const auto b = bytes(password);
    const int n = int(b.size());
    if (n == 0) return -1;
    // The length is in UTF-16 units while the class counts below are in bytes; the two agree for
    // ASCII text.
    const int len = int(fnd::text::utf16Length(password));
    int digits = 0, capitals = 0, lowers = 0, symbols = 0, middle = 0;
    for (int i = 0; i < n; ++i) {
        if (isDigit(b[i])) ++digits;
        else if (isUpper(b[i])) ++capitals;
        else if (isLower(b[i])) ++lowers;
        else ++symbols;
        // The first two bytes and the last never count as middle: with n = 8 the places are 2 to
        // 6.
        if (i >= 2 && i <= n - 2 && !isLetter(b[i])) ++middle;  // digits and symbols
    }
    const int letters = capitals + lowers;
    const int classes = (digits > 0) + (capitals > 0) + (lowers > 0) + (symbols > 0);
    const int requirements = classes + (len >= 8);

    // For "Abc12345": 32 for length, 14 for the capital, 12 for lower case, 20 for digits, 8 for
    // four middle digits and 8 for four requirements make 94. Less 2 and 8 for the runs "bc" and
    // "12345", and 3 and 9 for the sequences "Abc" and "12345", that leaves 72.
    int score = 4 * len;
    if (capitals >= 1) score += 2 * (len - capitals);
    if (lowers >= 1) score += 2 * (len - lowers);
    // Digits earn their bonus only beside another class; a password of digits alone gets none and
    // loses one point per digit below.
    if (letters + symbols >= 1) score += 4 * digits;
    score += 6 * symbols + 2 * middle;
    if (requirements >= 4 && len >= 8) score += 2 * requirements;
    if (letters == len) score -= letters;
    if (digits == len) score -= digits;
    score -= getRepeatScoreWithPassword(password);
    score -= getContinousUpperLetterScoreWithPassword(password);
    score -= getContinousLowerLetterScoreWithPassword(password);
    score -= getContinousNumberScoreWithPassword(password);
    score -= getSequentialLetterScoreWithPassword(password);
    score -= getSequentialNumberScoreWithPassword(password);
    return score;
}

int DataManager::passwordStrengthWithScore(int score) {
    // Each bound belongs to the higher grade: 24 gives 1, 25 gives 2, and 75 or more gives 4.
    if (score < 0) return 0;
    if (score < 25) return 1;
    if (score < 50) return 2;
    if (score < 75) return 3;
    return 4;
}

int DataManager::passwordStrengthOfPassword(std::string_view password) {
    int score = passwordScoreOfPassword(password);
    // Both the -1 of an empty password and a score driven below zero by deductions end as 0.
    return score < 0 ? 0 : passwordStrengthWithScore(score);
}

int DataManager::getRepeatScoreWithPassword(std::string_view password) {
    auto b = bytes(password);
    std::vector<std::uint8_t> sorted(b.begin(), b.end());
    // Sorting brings equal bytes together wherever they stood in the password, so repeats need not
    // be adjacent to cost.
    std::sort(sorted.begin(), sorted.end());
    int score = 0;
    for (std::size_t i = 0; i < sorted.size();) {
        const std::uint8_t key = sorted[i];
        std::size_t j = i + 1;
        // The same letter in the other case joins the run: it sorts 32 places away.
        while (j < sorted.size() && (sorted[j] == key || (isLetter(key) && sorted[j] - key == 32))) ++j;
        const int r = int(j - i);
        // A byte found r times costs r x (r - 1): twice costs 2, three times 6, and a single one
        // nothing.
        score += r * (r - 1);
        i = j;
    }
    return score;
}

int DataManager::getContinousUpperLetterScoreWithPassword(std::string_view password) { return runScore(password, isUpper); }
int DataManager::getContinousLowerLetterScoreWithPassword(std::string_view password) { return runScore(password, isLower); }
int DataManager::getContinousNumberScoreWithPassword(std::string_view password) { return runScore(password, isDigit); }

int DataManager::getSequentialLetterScoreWithPassword(std::string_view password) {
    return sequenceScore(password, [](std::uint8_t b, int& m) {
        if (!isLetter(b)) return false;
        // Capitals are folded to lower case, so "aBc" is a sequence like "abc".
        m = isUpper(b) ? b + 32 : b;
        return true;
    });
}

int DataManager::getSequentialNumberScoreWithPassword(std::string_view password) {
    return sequenceScore(password, [](std::uint8_t b, int& m) {
        if (!isDigit(b)) return false;
        m = b;
        return true;
    });
}

int DataManager::passwordStrengthOfNumericPassword(std::string_view password) {
    const auto b = bytes(password);
    if (b.empty()) return 0;
    int laterDigits = 0;
    for (std::size_t i = 2; i < b.size(); ++i) laterDigits += isDigit(b[i]);
    // "1234" gets 16 + 4 - 0 - 6 = 14 and so grade 2; "1111" gets 16 + 4 - 12 - 0 = 8 and so grade
    // 1.
    int score = 4 * int(fnd::text::utf16Length(password)) + 2 * laterDigits - getRepeatScoreWithPassword(password) -
                getSequentialNumberScoreWithPassword(password);
    if (score < 0) return 0;
    if (score <= 10) return 1;
    if (score <= 21) return 2;
    if (score <= 32) return 3;
    return 4;
}
