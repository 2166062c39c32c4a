#include "clipboard/PasteKeys.h"

#include <QStringList>

namespace kelo::clipboard {

namespace {

// Window classes of terminal emulators whose stock paste key is Ctrl+Shift+V.
// xterm, uxterm and rxvt-unicode are not among them: they paste the clipboard
// with no key at all by default.
const QStringList kShiftedPasteClasses = {
    QStringLiteral("Xfce4-terminal"),
    QStringLiteral("Gnome-terminal"),
    QStringLiteral("konsole"),
    QStringLiteral("Mate-terminal"),
    QStringLiteral("Lxterminal"),
    QStringLiteral("qterminal"),
    QStringLiteral("Tilix"),
    QStringLiteral("Terminator"),
    QStringLiteral("Alacritty"),
    QStringLiteral("kitty"),
    QStringLiteral("org.wezfurlong.wezterm"),
    QStringLiteral("Sakura"),
    QStringLiteral("Guake"),
    QStringLiteral("Tilda"),
    QStringLiteral("st-256color"),
};

} // namespace

platform::PasteKeys pasteKeysForClass(const std::optional<QString>& windowClass) {
    if (windowClass && kShiftedPasteClasses.contains(*windowClass, Qt::CaseInsensitive))
        return platform::PasteKeys::controlShiftV;
    return platform::PasteKeys::controlV;
}

} // namespace kelo::clipboard
