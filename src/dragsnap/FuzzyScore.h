#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace kelo::dragsnap {

// How well `query` matches `text` as an in-order, case-insensitive subsequence:
// consecutive matches and matches at word starts score higher, a late last match
// costs a little. None when some query character does not occur in order. The
// empty query matches everything with 0.
std::optional<std::int64_t> fuzzyScore(const QString& query, const QString& text);

// One query prepared for scoring many texts (a palette ranks every window on
// each keystroke). score(text) answers exactly what fuzzyScore(query, text) does.
class FuzzyQuery {
public:
    explicit FuzzyQuery(const QString& query);

    std::optional<std::int64_t> score(const QString& text) const;

    // Every text scored through the full grapheme path, never the shortcut
    // (tests compare the two).
    std::optional<std::int64_t> scoreByGraphemes(const QString& text) const;

private:
    bool empty_ = true;
    std::vector<QString> graphemes_;
    // The query's characters when each is one UTF-16 unit that is its own
    // character and folds to one unit; empty otherwise.
    std::u16string simple_;
};

} // namespace kelo::dragsnap
