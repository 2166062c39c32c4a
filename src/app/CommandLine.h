#pragma once

#include <QString>
#include <QStringList>

namespace kelo::platform {
class KeyboardLayout;
}

namespace kelo::app {

// What the command line asks for, decided before anything else starts (no display
// is needed to answer --help).
struct CommandLineAnswer {
    bool run = true;  // start Kelo
    int exitCode = 0; // when not running
    QString out;      // for standard output
    QString err;      // for standard error
};

// One line for every settings key, with what it holds: the end of --help.
QString settingsHelp();

// `args` without the program name. --help names the keys as `layout` gives them (US
// names without one).
CommandLineAnswer answerCommandLine(const QStringList& args, const QString& version,
                                    const platform::KeyboardLayout* layout = nullptr);
// Whether the command line asks for the help text (which reads the keyboard's layout).
bool asksForHelp(const QStringList& args);

} // namespace kelo::app
