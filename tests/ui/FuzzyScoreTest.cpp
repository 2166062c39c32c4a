#include "ui/FuzzyScore.h"

#include <gtest/gtest.h>

#include <optional>

using kelo::ui::fuzzyScore;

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

// The shortcut for texts of plain characters must give what the full grapheme
// walk gives, and texts it cannot take (marks, İ, CR LF, astral characters)
// must still go the full way.
TEST(FuzzyQuery, TheShortcutAgreesWithTheGraphemeWalk) {
    const char* queries[] = {"ter", "ab", "É", "e", "i", "\r\n", "Ⱥ", "x-y", "😀", "—", "a b"};
    const char* texts[] = {"Terminal",   "Notes — Terminal",
                           "a_b ab",     "CAFÉ",
                           "Cafe\u0301", "İstanbul",
                           "a\r\nb",     "ȺTLAS",
                           "x-y_z",      "😀 smile",
                           "",           "ÀÉÎÕÜ ñ ß",
                           "tab\tgap",   "Ärger über Ölpreise"};
    for (const char* q : queries) {
        kelo::ui::FuzzyQuery query(QString::fromUtf8(q));
        for (const char* t : texts) {
            const QString text = QString::fromUtf8(t);
            EXPECT_EQ(query.score(text), query.scoreByGraphemes(text)) << q << " / " << t;
            EXPECT_EQ(query.score(kelo::ui::FuzzyText(text)), query.scoreByGraphemes(text))
                << q << " / " << t;
        }
    }
    EXPECT_EQ(fuzzyScore("e", "Cafe\u0301"), std::nullopt) << "é is one character, not e";
    EXPECT_EQ(fuzzyScore("\r", "a\r\nb"), std::nullopt) << "CR LF is one character";
}

TEST(TrimmedQuery, TrimsSpaceSeparatorsAndTabsButKeepsLineBreaks) {
    struct Case {
        QString typed, query;
    };
    const Case cases[] = {
        {QStringLiteral("  term\t"), QStringLiteral("term")},
        // A no-break space and an em space are spaces too.
        {QString::fromUtf16(u"\u00a0te rm\u2003"), QStringLiteral("te rm")},
        {QStringLiteral("\nterm\n"), QStringLiteral("\nterm\n")},
        {QStringLiteral(" \t "), QString()},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kelo::ui::trimmedQuery(c.typed), c.query) << c.typed.toStdString();
}
