#pragma once

#include <QString>
#include <QStringList>

namespace kelo::cleaning {

// The fixed texts of the two alerts cleaning mode shows when it cannot lock.
struct CleaningFailureAlert {
    enum class Kind {
        accessibility, // the session cannot be locked at all
        tapRefused,    // the desktop refused the lock this time
    };

    Kind kind = Kind::tapRefused;
    QString message;
    QString informativeText;
    QStringList buttons; // in the order added; the first is the default

    static CleaningFailureAlert make(Kind kind);
};

// Runs the alert as a modal warning box on the main thread, in front of every
// other window. Answers the index of the chosen button, or -1 when it was closed.
int runFailureAlertBox(const CleaningFailureAlert& alert);

} // namespace kelo::cleaning
