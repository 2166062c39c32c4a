// Xlib stays in this file: its macros (None, Bool, Status) clash with the rest.
#include "platform/x11/SelectionText.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kelo::platform::x11 {

XlibCompoundText::XlibCompoundText(QByteArray display) : display_(std::move(display)) {}

XlibCompoundText::~XlibCompoundText() {
    if (dpy_)
        XCloseDisplay(static_cast<Display*>(dpy_));
}

std::optional<QString> XlibCompoundText::decode(const QByteArray& bytes) {
    if (!dpy_ && !failed_) {
        dpy_ = XOpenDisplay(display_.isEmpty() ? nullptr : display_.constData());
        failed_ = !dpy_;
    }
    auto* dpy = static_cast<Display*>(dpy_);
    if (!dpy)
        return std::nullopt;
    if (bytes.isEmpty())
        return QString();
    XTextProperty property{};
    property.value = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.constData()));
    property.encoding = XInternAtom(dpy, "COMPOUND_TEXT", False);
    property.format = 8;
    property.nitems = static_cast<unsigned long>(bytes.size());
    char** list = nullptr;
    int count = 0;
    // A positive answer counts characters with no UTF-8 form, which Xlib has
    // replaced; the rest of the text is still good.
    const int rc = Xutf8TextPropertyToTextList(dpy, &property, &list, &count);
    if (rc < 0 || !list)
        return std::nullopt;
    // NUL bytes part a list of texts; a copy holds one, any others follow on
    // lines of their own.
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts.append(QString::fromUtf8(list[i]));
    XFreeStringList(list);
    return parts.join(QLatin1Char('\n'));
}

} // namespace kelo::platform::x11
