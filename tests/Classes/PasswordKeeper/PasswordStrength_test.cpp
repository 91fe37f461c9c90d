// The strength scorer: scores and levels of worked examples, and each deduction on its own.
#include <gtest/gtest.h>

#include "PasswordKeeper/DataManager.h"

TEST(PasswordStrength, ScoresAndLevels) {
    struct Case {
        const char* password;
        int score, level;
    } cases[] = {
        {"", -1, 0},
        {"a", 3, 1},
        {"aaa", -1, 0},      // 12 - 3 letters only - 6 repeat - 4 run
        {"abc", 2, 1},       // 12 - 3 - 4 run - 3 sequence
        {"123456", 2, 1},    // 24 + 6 middle - 6 digits only - 10 run - 12 sequence; no digit bonus
        {"Aa", 8, 1},        // 8 + 2 + 2 - 2 letters only - 2 repeat across the cases
        // One capital, three lower-case letters, two digits, two symbols, no class twice in a row,
        // no sequence, three digits or symbols between the third and the second-last place.
        {"Qm1#x2f$", 92, 4},
        {"abcxyz", 5, 1},    // 24 - 6 - 10 run - 3: the second sequence lost its first letter
        // A character outside ASCII: one unit of length, two symbol bytes in the middle; it
        // neither extends nor breaks the sequence "abcd".
        {"ab\xC3\xA9" "cd", 28, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DataManager::passwordScoreOfPassword(c.password), c.score) << c.password;
        EXPECT_EQ(DataManager::passwordStrengthOfPassword(c.password), c.level) << c.password;
    }
}

TEST(PasswordStrength, Deductions) {
    struct Case {
        const char* password;
        int repeat, upper, lower, digits, letterSequence, numberSequence;
    } cases[] = {
        {"aAa", 6, 0, 0, 0, 0, 0},          // sorted "Aaa": one run of three across the cases
        {"aBb", 0, 0, 0, 0, 0, 0},          // "B" and "b" sort apart once "a" comes between
        {"ABcDEF", 0, 6, 0, 0, 12, 0},      // runs of two and three capitals; "abcdef" folded
        {"xY1zw", 0, 0, 2, 0, 3, 0},        // "xyz", then "w" breaks it
        {"98a76", 0, 0, 0, 4, 0, 6},        // "9876" steps down through the letter
        {"zyXw", 0, 0, 2, 0, 6, 0},
        {"abd", 0, 0, 4, 0, 0, 0},          // a step that is not +1 or -1 ends the sequence
        {"acegi", 0, 0, 8, 0, 0, 0},        // a step of two is no sequence
        {"1234-4321", 8, 0, 0, 12, 0, 9},   // the 4 after "1234" breaks it and is dropped: "321"
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DataManager::getRepeatScoreWithPassword(c.password), c.repeat) << c.password;
        EXPECT_EQ(DataManager::getContinousUpperLetterScoreWithPassword(c.password), c.upper) << c.password;
        EXPECT_EQ(DataManager::getContinousLowerLetterScoreWithPassword(c.password), c.lower) << c.password;
        EXPECT_EQ(DataManager::getContinousNumberScoreWithPassword(c.password), c.digits) << c.password;
        EXPECT_EQ(DataManager::getSequentialLetterScoreWithPassword(c.password), c.letterSequence) << c.password;
        EXPECT_EQ(DataManager::getSequentialNumberScoreWithPassword(c.password), c.numberSequence) << c.password;
    }
}

TEST(PasswordStrength, LevelBandsAndTheNumericVariant) {
    for (auto [score, level] : {std::pair{0, 1}, {24, 1}, {25, 2}, {49, 2}, {50, 3}, {74, 3}, {75, 4}, {300, 4}})
        EXPECT_EQ(DataManager::passwordStrengthWithScore(score), level) << score;
    // 4 x length + 2 x digits from the third on - repeats - numerical sequences.
    struct Case {
        const char* digits;
        int level;
    } numeric[] = {{"", 0}, {"11111111", 0}, {"12", 1}, {"1357", 2}, {"135790", 3}, {"13579024", 4}};
    for (const auto& c : numeric) EXPECT_EQ(DataManager::passwordStrengthOfNumericPassword(c.digits), c.level) << c.digits;
}
