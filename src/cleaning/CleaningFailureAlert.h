#pragma once

#include <QString>
#include <QStringList>

namespace kelo::cleaning {

// The texts of the two alerts cleaning mode shows when it cannot lock. On X11 no
// settings page grants access: the first alert says, as the desktop notice does,
// what the desktop lacks.
struct CleaningFailureAlert {
    enum class Kind {
        accessibility, // the session cannot be locked at all
        tapRefused,    // the desktop refused the lock this time
    };

    Kind kind = Kind::tapRefused;
    QString message;
    QString informativeText;
    QStringList buttons; // in the order added; the first is the default

    // `problem`: what the desktop lacks and what to start (Permissions::accessProblem),
    // for the accessibility kind; empty when not known.
    static CleaningFailureAlert make(Kind kind, const QString& problem = {});
};

// Runs the alert as a modal warning box on the main thread, in front of every
// other window. Answers the index of the chosen button, or -1 when it was closed.
int runFailureAlertBox(const CleaningFailureAlert& alert);

} // namespace kelo::cleaning
