#include "app/CommandLine.h"

namespace kelo::app {

namespace {
const char* const kUsage =
    "Usage: kelo [--help | --version]\n"
    "\n"
    "Kelo snaps and finds windows on an X11 desktop. It runs in the system tray and\n"
    "listens for its key combinations (Ctrl+Alt+arrows for halves, Ctrl+Alt+Return to\n"
    "maximize, ...) and for Super-drags of windows. One Kelo runs per display.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help and exit\n"
    "  -v, --version  show the version and exit\n"
    "\n"
    "Settings: ~/.config/Kelo/Kelo.conf (edgeGap, dragSnapEnabled, adjacentResizeEnabled,\n"
    "shortcutMap).\n";
} // namespace

CommandLineAnswer answerCommandLine(const QStringList& args, const QString& version) {
    CommandLineAnswer a;
    for (const QString& arg : args) {
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            return {false, 0, QString::fromUtf8(kUsage), {}};
        }
        if (arg == QLatin1String("-v") || arg == QLatin1String("--version")) {
            return {false, 0, QStringLiteral("kelo %1\n").arg(version), {}};
        }
    }
    if (!args.isEmpty()) {
        // Kelo takes no other arguments; starting anyway would hide a typo.
        const QString& first = args.front();
        const QString what = first.startsWith(QLatin1Char('-'))
                                 ? QStringLiteral("unknown option '%1'").arg(first)
                                 : QStringLiteral("unexpected argument '%1'").arg(first);
        return {false, 2, {}, QStringLiteral("kelo: %1\nTry 'kelo --help'.\n").arg(what)};
    }
    return a;
}

} // namespace kelo::app
