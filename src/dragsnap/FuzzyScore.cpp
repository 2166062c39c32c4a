/*
 * Scores a query against a text by matching the query's graphemes, in order, at their leftmost
 * places. Both are lowercased and composed first, so that case and canonically equivalent
 * spellings agree. Runs of adjacent matches and word starts earn points, and the last match's
 * index costs a quarter point per place.
 */
#include "dragsnap/FuzzyScore.h"

#include <QTextBoundaryFinder>

#include <vector>

namespace kelo::dragsnap {

namespace {

// User-perceived characters of an already lowercased text, each in composed form so
// that canonically equivalent spellings compare equal.
std::vector<QString> graphemes(const QString& text) {
    std::vector<QString> out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (end > start)
            out.push_back(text.mid(start, end - start).normalized(QString::NormalizationForm_C));
        start = end;
    }
    return out;
}

bool isWordSeparator(const QString& ch) {
    return ch == QLatin1String(" ") || ch == QLatin1String("-") || ch == QLatin1String("_");
}

} // namespace

std::optional<std::int64_t> fuzzyScore(const QString& query, const QString& text) {
    // An empty query scores 0, even against empty text.
    if (query.isEmpty())
        return 0;
    const std::vector<QString> q = graphemes(query.toLower());
    const std::vector<QString> t = graphemes(text.toLower());
    if (t.empty())
        return std::nullopt;

    std::int64_t score = 0;
    std::int64_t streak = 0;
    std::int64_t previous = -1;
    std::size_t from = 0;
    for (const QString& ch : q) {
        std::size_t i = from;
        // Greedy: each query grapheme takes its first occurrence after the previous match.
        while (i < t.size() && t[i] != ch)
            ++i;
        if (i == t.size())
            return std::nullopt;
        const auto index = static_cast<std::int64_t>(i);
        // previous starts at -1, so a match at index 0 also counts as adjacent.
        if (index == previous + 1) {
            ++streak;
            score += 6 * streak;
        } else {
            score += 2;
            streak = 1;
        }
        // Word starts are the text's start and places after a space, hyphen or underscore.
        if (i == 0 || isWordSeparator(t[i - 1]))
            score += 8;
        previous = index;
        from = i + 1;
    }
    // For "kf" in "kelo-files", k at 0 scores 6+8 and f at 5 after "-" scores 2+8, giving 24 - 5/4
    // = 23.
    return score - previous / 4;
}

} // namespace kelo::dragsnap
