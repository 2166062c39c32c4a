#include "app/CommandLine.h"

#include "platform/SettingKeys.h"

#include <utility>

namespace kelo::app {

namespace {
const char* const kUsage =
    "Usage: kelo [--help | --version]\n"
    "\n"
    "Kelo snaps and finds windows on an X11 desktop. It runs in the system tray and\n"
    "takes its key combinations (Ctrl+Alt+Super+arrows for halves, Ctrl+Alt+Super+Return\n"
    "to maximize, Ctrl+Alt+Super+Space for the app switcher, Alt+Super+Space for the\n"
    "window palette, Alt+Super+V for the clipboard history, ...) and follows Super-drags\n"
    "of windows. One Kelo runs per display.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help and exit\n"
    "  -v, --version  show the version and exit\n"
    "\n"
    "Settings, in ~/.config/Kelo/Kelo.conf (the settings window writes them; edit the\n"
    "file only while Kelo is not running):\n";

// What each settings key holds, for the help text.
constexpr std::pair<const char*, const char*> kMeanings[] = {
    {"edgeGap", "pixels around and between snapped windows, 0 to 40 (8)"},
    {"dragSnapEnabled", "Super-drags snap windows into free space (true)"},
    {"adjacentResizeEnabled", "Super-resizes move the touching windows' edges (true)"},
    {"cleaningDuration", "seconds cleaning mode locks the keyboard, 15 to 300 (60)"},
    {"clipboardEnabled", "the clipboard history records copies (true)"},
    {"clipboardLimit", "unpinned clipboard entries kept, 50 to 1000 (200)"},
    {"popoverTab", "the dashboard's tab: overview, system or productivity (overview)"},
    {"shortcutMap", "the key combinations, as the Shortcuts tab saves them (the defaults)"},
};
} // namespace

QString settingsHelp() {
    QString out;
    for (const SettingKey* key : settingkeys::all) {
        QString meaning;
        for (const auto& [name, text] : kMeanings)
            if (key->key() == QLatin1String(name))
                meaning = QString::fromUtf8(text);
        out += QStringLiteral("  %1 %2\n").arg(key->key(), -22).arg(meaning);
    }
    return out;
}

CommandLineAnswer answerCommandLine(const QStringList& args, const QString& version) {
    CommandLineAnswer a;
    for (const QString& arg : args) {
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            return {false, 0, QString::fromUtf8(kUsage) + settingsHelp(), {}};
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
