#include "dragsnap/FuzzyScore.h"

#include <gtest/gtest.h>

#include <optional>

using kelo::dragsnap::fuzzyScore;

namespace {

struct Case {
    const char* query;
    const char* text;
    std::optional<std::int64_t> score;
};

class FuzzyScoreTable : public ::testing::TestWithParam<Case> {};

TEST_P(FuzzyScoreTable, Scores) {
    const Case& c = GetParam();
    EXPECT_EQ(fuzzyScore(QString::fromUtf8(c.query), QString::fromUtf8(c.text)), c.score)
        << c.query << " / " << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Values, FuzzyScoreTable,
    ::testing::Values(Case{"ab", "ab", 26}, Case{"ab", "a-b", 24}, Case{"term", "Terminal", 68},
                      // Greedy: the s of Visual, not the start of Sound.
                      Case{"vsc", "Visual Sound Control", 23}, Case{"ab", "xab", 14},
                      Case{"xyz", "Notes", std::nullopt}, Case{"", "anything", 0}, Case{"", "", 0},
                      Case{"a", "", std::nullopt}, Case{"TERM", "terminal", 68},
                      // Last match at index 3 costs nothing, at index 4 one point.
                      Case{"d", "abcd", 2}, Case{"e", "abcde", 1}, Case{"aa", "a", std::nullopt},
                      Case{"abc", "ab", std::nullopt}, Case{"a b", "ab", std::nullopt},
                      Case{"a b", "a b", 14 + 12 + 18 + 8}, Case{"b", "a_b", 10},
                      // Composed and decomposed spellings are the same character.
                      Case{"\xC3\xA9", "e\xCC\x81t\xC3\xA9", 14}));

} // namespace
