#include "ui/FuzzyScore.h"

#include <QTextBoundaryFinder>

#include <vector>

namespace kelo::ui {

QString trimmedQuery(const QString& text) {
    auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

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
bool isWordSeparator(char16_t ch) {
    return ch == u' ' || ch == u'-' || ch == u'_';
}

// Whether a UTF-16 unit is a character of its own that the grapheme path
// leaves alone, next to any other such unit: below the combining marks
// (U+0300), where nothing joins a neighbour or changes under composition, except
// U+0130, whose lower case is two units; or general punctuation (dashes, quotes,
// bullets, the ellipsis), which has no case, less the joiners U+200C and U+200D
// and the two spaces that composition replaces (U+2000, U+2001).
bool isSimpleUnit(char16_t ch) {
    if (ch < 0x300)
        return ch != 0x130;
    return ch >= 0x2002 && ch <= 0x206f && ch != 0x200c && ch != 0x200d;
}

// Whether every unit of `text` is simple and it holds no CR LF pair, which is
// one character.
bool isSimple(const QString& text) {
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ch = p[i];
        if (!isSimpleUnit(ch))
            return false;
        if (ch == u'\r' && i + 1 < n && p[i + 1] == u'\n')
            return false;
    }
    return true;
}

char16_t folded(char16_t ch) {
    return char16_t(QChar::toLower(char32_t(ch)));
}

// The scoring walk, over any sequence of comparable characters.
template <class Q, class T, class Sep>
std::optional<std::int64_t> walk(const Q& q, std::size_t qn, const T& t, std::size_t tn,
                                 Sep separator) {
    if (tn == 0)
        return std::nullopt;
    std::int64_t score = 0;
    std::int64_t streak = 0;
    std::int64_t previous = -1;
    std::size_t from = 0;
    for (std::size_t k = 0; k < qn; ++k) {
        std::size_t i = from;
        while (i < tn && !(t(i) == q(k)))
            ++i;
        if (i == tn)
            return std::nullopt;
        const auto index = static_cast<std::int64_t>(i);
        if (index == previous + 1) {
            ++streak;
            score += 6 * streak;
        } else {
            score += 2;
            streak = 1;
        }
        if (i == 0 || separator(i - 1))
            score += 8;
        previous = index;
        from = i + 1;
    }
    return score - previous / 4;
}

} // namespace

FuzzyQuery::FuzzyQuery(const QString& query) : empty_(query.isEmpty()) {
    if (empty_)
        return;
    const QString lowered = query.toLower();
    graphemes_ = graphemes(lowered);
    if (isSimple(query)) {
        simple_.reserve(std::size_t(lowered.size()));
        for (QChar ch : lowered)
            simple_.push_back(ch.unicode());
    }
}

std::optional<std::int64_t> FuzzyQuery::scoreByGraphemes(const QString& text) const {
    if (empty_)
        return 0;
    const std::vector<QString> t = graphemes(text.toLower());
    return walk([&](std::size_t k) -> const QString& { return graphemes_[k]; }, graphemes_.size(),
                [&](std::size_t i) -> const QString& { return t[i]; }, t.size(),
                [&](std::size_t i) { return isWordSeparator(t[i]); });
}

FuzzyText::FuzzyText(const QString& text) : text_(text), simple_(isSimple(text)) {
    if (!simple_)
        return;
    folded_.reserve(std::size_t(text.size()));
    for (QChar ch : text)
        folded_.push_back(folded(ch.unicode()));
}

std::optional<std::int64_t> FuzzyQuery::score(const QString& text) const {
    if (empty_)
        return 0;
    if (simple_.empty() || !isSimple(text))
        return scoreByGraphemes(text);
    // Each unit is one character and folds to one unit: compare them directly.
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    return walk([&](std::size_t k) { return simple_[k]; }, simple_.size(),
                [p](std::size_t i) { return folded(p[i]); }, std::size_t(text.size()),
                [p](std::size_t i) { return isWordSeparator(p[i]); });
}

std::optional<std::int64_t> FuzzyQuery::score(const FuzzyText& text) const {
    if (empty_)
        return 0;
    if (simple_.empty() || !text.simple_)
        return scoreByGraphemes(text.text_);
    const std::u16string& t = text.folded_;
    return walk([&](std::size_t k) { return simple_[k]; }, simple_.size(),
                [&](std::size_t i) { return t[i]; }, t.size(),
                [&](std::size_t i) { return isWordSeparator(t[i]); });
}

std::optional<std::int64_t> fuzzyScore(const QString& query, const QString& text) {
    return FuzzyQuery(query).score(text);
}

} // namespace kelo::ui
