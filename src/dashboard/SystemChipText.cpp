#include "dashboard/SystemChipText.h"

#include <QTextBoundaryFinder>

#include <optional>
#include <vector>

namespace kelo::dashboard {

namespace {
const QString kEllipsis = QStringLiteral("\u2026");

QString joined(const QString& name, const QString& version) {
    if (name.isEmpty())
        return version;
    if (version.isEmpty())
        return name;
    return name + QLatin1Char(' ') + version;
}

// Where `text` may be cut without splitting a character, longest first.
std::vector<qsizetype> cutsOf(const QString& text) {
    std::vector<qsizetype> cuts;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    for (qsizetype at = finder.toPreviousBoundary(); at > 0; at = finder.toPreviousBoundary())
        cuts.push_back(at);
    return cuts;
}

// The longest start of `text` that, cut there and followed by the ellipsis and
// `tail`, fits; none when not even one character does.
std::optional<QString> cutToFit(const QString& text, const QString& tail, double width,
                                const TextWidth& measure) {
    for (qsizetype at : cutsOf(text)) {
        const QString kept = text.left(at).trimmed();
        if (!kept.isEmpty() && measure(kept + kEllipsis + tail) <= width)
            return kept + kEllipsis + tail;
    }
    return std::nullopt;
}
} // namespace

QString systemText(const platform::OsRelease& os) {
    if (!os.prettyName.isEmpty())
        return os.prettyName;
    return joined(os.name, os.versionId);
}

QString fitSystemText(const platform::OsRelease& os, double width, const TextWidth& measure) {
    const QString whole = systemText(os);
    if (measure(whole) <= width)
        return whole;
    // Without both a name and a version there is no part to keep whole: the
    // text is cut where it must be.
    if (os.versionId.isEmpty() || os.name.isEmpty())
        return cutToFit(whole, {}, width, measure).value_or(kEllipsis);
    const QString nameAndVersion = joined(os.name, os.versionId);
    if (measure(nameAndVersion) <= width)
        return nameAndVersion;
    if (auto cut = cutToFit(os.name, QLatin1Char(' ') + os.versionId, width, measure))
        return *cut;
    return os.versionId;
}

} // namespace kelo::dashboard
