/*
 * Decides what one clipboard change gives the history. captureClipboard reads the offered type
 * list first and refuses when that list is unreadable or carries a concealment marker. It then
 * tries a file list, then text, then an image, and caps each read by its own byte bound. Text is
 * read before any image so that text which only names an image address lets the image win. Any
 * other non-blank text wins without the image being decoded.
 */
#include "clipboard/ClipboardCapture.h"

#include "clipboard/ClipboardImage.h"
#include "clipboard/ClipboardLog.h"
#include "clipboard/ClipboardLogText.h"
#include "clipboard/FileUriList.h"

#include <QUrl>

namespace kelo::clipboard {

namespace {

using Kind = store::ClipboardItem::Kind;

// Offering any of these types is enough to make a copy concealed; their content is never read.
const QStringList kConcealedTypes = {
    QStringLiteral("x-kde-passwordManagerHint"),
    QStringLiteral("org.nspasteboard.TransientType"),
    QStringLiteral("org.nspasteboard.ConcealedType"),
};
const QStringList kTextTypes = {
    QStringLiteral("UTF8_STRING"), QStringLiteral("text/plain;charset=utf-8"),
    QStringLiteral("text/plain"),  QStringLiteral("STRING"),
    QStringLiteral("TEXT"),
};
const QStringList kImageUrlSchemes = {QStringLiteral("http"), QStringLiteral("https"),
                                      QStringLiteral("file"), QStringLiteral("data")};

bool offersAny(const QStringList& types, const QStringList& wanted) {
    for (const QString& t : wanted)
        if (types.contains(t))
            return true;
    return false;
}

// text/uri-list is tried first; a failed or over-bound read falls through to the GNOME list. An
// empty list still comes back set, and the caller treats it as no files.
std::optional<QList<QByteArray>> readFileList(platform::ClipboardSource& clipboard,
                                              const QStringList& types) {
    if (types.contains(QStringLiteral("text/uri-list"))) {
        auto r = clipboard.read(QStringLiteral("text/uri-list"), kMaxFileListBytes);
        if (r.ok())
            return filePathsFromUriList(r.bytes);
    }
    if (types.contains(QStringLiteral("x-special/gnome-copied-files"))) {
        auto r = clipboard.read(QStringLiteral("x-special/gnome-copied-files"), kMaxFileListBytes);
        if (r.ok())
            return filePathsFromGnomeCopiedFiles(r.bytes);
    }
    return std::nullopt;
}

// image/png is preferred because its bytes are stored unchanged; otherwise the first image type in
// offered order is used.
std::optional<QByteArray> readPng(platform::ClipboardSource& clipboard, const QStringList& types) {
    QString type;
    if (types.contains(QStringLiteral("image/png"))) {
        type = QStringLiteral("image/png");
    } else {
        for (const QString& t : types)
            if (t.startsWith(QLatin1String("image/"))) {
                type = t;
                break;
            }
    }
    if (type.isEmpty())
        return std::nullopt;
    auto r = clipboard.read(type, kMaxImageBytes);
    // An over-bound image is logged at info with the bound; other read failures are logged only at
    // debug.
    if (r.status == platform::ClipboardRead::Status::TooLarge) {
        qCInfo(lcClipboard) << logtext::kImageOver << kMaxImageBytes << "bytes was not recorded";
        return std::nullopt;
    }
    if (!r.ok()) {
        qCDebug(lcClipboard) << "the image could not be read" << int(r.status);
        return std::nullopt;
    }
    auto png = pngForStore(r.bytes, type == QLatin1String("image/png"));
    if (!png)
        qCInfo(lcClipboard) << logtext::kImageUndecodable;
    return png;
}

} // namespace

bool isConcealed(const QStringList& types) {
    return offersAny(types, kConcealedTypes);
}

bool isImageAddress(const QString& trimmed) {
    for (QChar c : trimmed)
        if (c.isSpace())
            return false;
    QUrl url(trimmed, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() &&
           kImageUrlSchemes.contains(url.scheme().toLower());
}

std::optional<ClipboardCapture> captureClipboard(platform::ClipboardSource& clipboard) {
    const auto types = clipboard.types();
    qCDebug(lcClipboard) << "types" << types.value_or(QStringList{"unreadable"});
    // Without the type list the concealment check cannot be made, so nothing is recorded.
    if (!types) {
        qCDebug(lcClipboard) << logtext::kTypesUnreadable;
        return std::nullopt;
    }
    if (isConcealed(*types)) {
        qCDebug(lcClipboard) << logtext::kConcealed;
        return std::nullopt;
    }

    // A file list wins over anything else the copy offers, so nothing else is read.
    if (auto paths = readFileList(clipboard, *types); paths && !paths->isEmpty())
        return ClipboardCapture{Kind::File, std::nullopt, std::nullopt, *paths};

    std::optional<QString> text;
    if (offersAny(*types, kTextTypes)) {
        // A failed read that is not over the bound leaves text unset and is not logged, and the
        // image may then be tried.
        auto r = clipboard.readText(kMaxTextBytes);
        if (r.ok())
            text = QString::fromUtf8(r.bytes);
        else if (r.status == platform::ClipboardRead::Status::TooLarge)
            qCInfo(lcClipboard) << logtext::kTextOver << kMaxTextBytes << "bytes was not recorded";
    }
    const QString trimmed = text ? text->trimmed() : QString();
    // The image is decoded only when the text would not win anyway.
    if (!text || trimmed.isEmpty() || isImageAddress(trimmed)) {
        if (auto png = readPng(clipboard, *types))
            return ClipboardCapture{Kind::Image, std::nullopt, png, {}};
    }
    // The text is kept untrimmed. Whitespace-only text with no readable image records nothing, and
    // an image address whose image cannot be read is kept as text.
    if (!trimmed.isEmpty())
        return ClipboardCapture{Kind::Text, text, std::nullopt, {}};
    return std::nullopt;
}

} // namespace kelo::clipboard
