/*
 * Answers kelo's command line before the app launches. A help flag gives the usage text, with the
 * default combinations named as the given keyboard layout labels their keys, plus one line per
 * settings key. A version flag gives the version line. Any other argument gives an error text with
 * exit code 2. With no arguments a default CommandLineAnswer comes back. The answer's first field
 * is false in each case that fills it.
 */
#include "app/CommandLine.h"

#include "app/ShortcutStore.h"

#include "platform/SettingKeys.h"

#include <utility>

namespace kelo::app {

namespace {
// The usage text, with the default combinations named as `layout` gives their keys.
QString usage(const platform::KeyboardLayout* layout) {
    // The defaults, not the combinations bound now, so the help names the keys a fresh install
    // uses.
    const auto& defaults = ShortcutStore::defaults();
    auto keys = [&](HotkeyAction a) { return defaults.at(a).displayString(layout); };
    // The placeholders are filled in order by the four actions passed to arg below: maximize,
    // switcher, palette, clipboard history.
    return QStringLiteral(
               "Usage: kelo [--help | --version]\n"
               "\n"
               "Kelo snaps and finds windows on an X11 desktop. It runs in the system tray and\n"
               "takes its key combinations (Ctrl+Alt+Super+arrows for halves, %1\n"
               "to maximize, %2 for the app switcher, %3 for the\n"
               "window palette, %4 for the clipboard history, ...) and follows Super-drags\n"
               "of windows. The combinations are key positions: they stay on the same keys in\n"
               "every keyboard layout, and are named as the current layout labels those keys.\n"
               "One Kelo runs per display.\n"
               "\n"
               "Options:\n"
               "  -h, --help     show this help and exit\n"
               "  -v, --version  show the version and exit\n"
               "\n"
               "Settings, in ~/.config/Kelo/Kelo.conf (the settings window writes them; edit the\n"
               "file only while Kelo is not running):\n")
        .arg(keys(HotkeyAction::snapMaximize), keys(HotkeyAction::toggleSwitcher),
             keys(HotkeyAction::commandPalette), keys(HotkeyAction::clipboardHistory));
}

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

// The keys come in the order of settingkeys::all; a key with no entry in kMeanings gets a line
// with an empty meaning.
QString settingsHelp() {
    QString out;
    for (const SettingKey* key : settingkeys::all) {
        QString meaning;
        // A plain scan over the table; the names in it are distinct, so at most one entry matches.
        for (const auto& [name, text] : kMeanings)
            if (key->key() == QLatin1String(name))
                meaning = QString::fromUtf8(text);
        // A width of -22 pads the key on the right: "edgeGap" is followed by 15 spaces, then the
        // separating space and its meaning.
        out += QStringLiteral("  %1 %2\n").arg(key->key(), -22).arg(meaning);
    }
    return out;
}

// Looks at the whole list, wherever the flag stands.
bool asksForHelp(const QStringList& args) {
    return args.contains(QLatin1String("-h")) || args.contains(QLatin1String("--help"));
}

CommandLineAnswer answerCommandLine(const QStringList& args, const QString& version,
                                    const platform::KeyboardLayout* layout) {
    CommandLineAnswer a;
    // The first help or version flag in the list decides: "--version --help" prints the version,
    // and "foo --help" prints the help, since this scan runs before any argument is rejected.
    for (const QString& arg : args) {
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            return {false, 0, usage(layout) + settingsHelp(), {}};
        }
        if (arg == QLatin1String("-v") || arg == QLatin1String("--version")) {
            return {false, 0, QStringLiteral("kelo %1\n").arg(version), {}};
        }
    }
    // Only the first argument is named in the error, even when there are several.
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
