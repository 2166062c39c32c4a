#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kelo::platform::x11 {

// Which text target to ask a CLIPBOARD owner for, and how to read what it answers.
// Owners differ: most offer UTF8_STRING, but some toolkits, Java and Wine programs
// and scripts offer only text/plain, STRING or TEXT, and an owner asked for TEXT
// may answer in an encoding of its choosing (often COMPOUND_TEXT).

// Every text target, best first.
const QStringList& textTargets();

// The targets to ask for, best first: those of textTargets() that the owner
// offers, spelt as it offers them, or all of them when its type list is not known.
QStringList textTargetsToAsk(const std::optional<QStringList>& offered);

// Turns COMPOUND_TEXT into text; none when it cannot be decoded.
using CompoundTextDecoder = std::function<std::optional<QString>(const QByteArray&)>;

// The text of an answer, read by the type the owner says it wrote (`sentType`,
// the type of the property), or by the target asked for (`asked`) when that type
// means nothing here. UTF8_STRING and text/plain;charset=utf-8 are UTF-8; plain
// text/plain, and TEXT sent as itself, are UTF-8 when they are valid UTF-8 and
// Latin-1 otherwise; STRING is Latin-1; COMPOUND_TEXT goes to `compound`. None
// when the answer cannot be read as text.
std::optional<QString> decodeSelectionText(const QByteArray& bytes, const QString& sentType,
                                           const QString& asked,
                                           const CompoundTextDecoder& compound);

// Decodes COMPOUND_TEXT through Xlib, on a display connection of its own that it
// opens at the first use (Xlib needs one for the encoding's atoms). For the one
// thread that uses it; an empty `display` means $DISPLAY.
class XlibCompoundText {
public:
    explicit XlibCompoundText(QByteArray display);
    ~XlibCompoundText();
    XlibCompoundText(const XlibCompoundText&) = delete;
    XlibCompoundText& operator=(const XlibCompoundText&) = delete;

    std::optional<QString> decode(const QByteArray& bytes);

private:
    QByteArray display_;
    void* dpy_ = nullptr; // Display*, kept out of this header with Xlib's macros
    bool failed_ = false;
};

} // namespace kelo::platform::x11
