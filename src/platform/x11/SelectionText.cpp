#include "platform/x11/SelectionText.h"

#include <QStringDecoder>

namespace kelo::platform::x11 {

namespace {

enum class Encoding { Utf8, Utf8ElseLatin1, Latin1, Compound, Unknown };

Encoding encodingOf(const QString& type) {
    if (type == QLatin1String("UTF8_STRING") ||
        type.compare(QLatin1String("text/plain;charset=utf-8"), Qt::CaseInsensitive) == 0)
        return Encoding::Utf8;
    // Plain text/plain names no charset: what is not valid UTF-8 is taken as the
    // Latin-1 of older programs. An answer typed TEXT names none either.
    if (type.compare(QLatin1String("text/plain"), Qt::CaseInsensitive) == 0 ||
        type == QLatin1String("TEXT"))
        return Encoding::Utf8ElseLatin1;
    if (type == QLatin1String("STRING"))
        return Encoding::Latin1; // by definition
    if (type == QLatin1String("COMPOUND_TEXT"))
        return Encoding::Compound;
    return Encoding::Unknown;
}

std::optional<QString> strictUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

const QStringList& textTargets() {
    static const QStringList targets = {
        QStringLiteral("UTF8_STRING"), QStringLiteral("text/plain;charset=utf-8"),
        QStringLiteral("text/plain"),  QStringLiteral("STRING"),
        QStringLiteral("TEXT"),
    };
    return targets;
}

QStringList textTargetsToAsk(const std::optional<QStringList>& offered) {
    if (!offered)
        return textTargets();
    // MIME names ignore case, X atom names do not; a name is asked for as the
    // owner spells it, since that is the atom it answers.
    QStringList out;
    for (const QString& target : textTargets()) {
        const auto cs =
            target.startsWith(QLatin1String("text/")) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        for (const QString& type : *offered)
            if (type.compare(target, cs) == 0) {
                out.append(type);
                break;
            }
    }
    return out;
}

std::optional<QString> decodeSelectionText(const QByteArray& bytes, const QString& sentType,
                                           const QString& asked,
                                           const CompoundTextDecoder& compound) {
    Encoding encoding = encodingOf(sentType);
    if (encoding == Encoding::Unknown)
        encoding = encodingOf(asked);
    switch (encoding) {
    case Encoding::Utf8:
        return QString::fromUtf8(bytes);
    case Encoding::Latin1:
        return QString::fromLatin1(bytes);
    case Encoding::Compound:
        if (!compound)
            return std::nullopt;
        return compound(bytes);
    case Encoding::Utf8ElseLatin1:
    case Encoding::Unknown:
        break;
    }
    if (auto text = strictUtf8(bytes))
        return text;
    return QString::fromLatin1(bytes);
}

} // namespace kelo::platform::x11
