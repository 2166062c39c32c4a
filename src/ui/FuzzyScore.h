#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace kelo::ui {

// A search field's text as the query every panel searches with: the space
// separators and tabs trimmed from both ends; line breaks stay, they are typed
// characters.
QString trimmedQuery(const QString& text);

// How well `query` matches `text` as an in-order, case-insensitive subsequence:
// consecutive matches and matches at word starts score higher, a late last match
// costs a little. None when some query character does not occur in order. The
// empty query matches everything with 0.
std::optional<std::int64_t> fuzzyScore(const QString& query, const QString& text);

// A text prepared once for scoring against many queries (a palette scores each
// window title again on every keystroke).
class FuzzyText {
public:
    FuzzyText() = default;
    explicit FuzzyText(const QString& text);
    const QString& text() const { return text_; }

private:
    friend class FuzzyQuery;
    QString text_;
    // The folded characters when the text is simple (see FuzzyQuery).
    std::u16string folded_;
    bool simple_ = false;
};

// One query prepared for scoring many texts (a palette ranks every window on
// each keystroke). score(text) answers exactly what fuzzyScore(query, text) does.
class FuzzyQuery {
public:
    explicit FuzzyQuery(const QString& query);

    std::optional<std::int64_t> score(const QString& text) const;
    std::optional<std::int64_t> score(const FuzzyText& text) const;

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

} // namespace kelo::ui
