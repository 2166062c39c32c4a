/*
 * Manages a launch-at-login desktop entry: isEnabled checks the file and its Hidden key,
 * setEnabled removes the file or writes a fresh entry whose Exec quotes the program path, and the
 * static helpers build that text.
 */
#include "platform/linux/XdgAutostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kelo::platform {

namespace {
bool hiddenEntry(const QString& path) {
    // Read as a key file: a line "Hidden=true" in the [Desktop Entry] group.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Only keys inside the [Desktop Entry] group count, and the first Hidden key found there
    // decides.
    bool inEntry = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry)
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || line.left(eq).trimmed() != QLatin1String("Hidden"))
            continue;
        // Only the exact value "true" hides the entry; "True" or "1" leave it on.
        return line.mid(eq + 1).trimmed() == QLatin1String("true");
    }
    return false;
}
} // namespace

XdgAutostart::XdgAutostart(QString entryPath, QString program)
    : entryPath_(entryPath.isEmpty() ? defaultEntryPath() : std::move(entryPath)),
      program_(std::move(program)) {}

QString XdgAutostart::defaultEntryPath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored in favour of ~/.config.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/autostart/kelo.desktop");
}

QString XdgAutostart::defaultProgram() {
#ifdef KELO_INSTALLED_BINARY
    const QFileInfo installed(QStringLiteral(KELO_INSTALLED_BINARY));
    if (installed.isFile() && installed.isExecutable())
        return installed.absoluteFilePath();
#endif
    const QString running = QCoreApplication::applicationFilePath();
    // An empty application path gives an empty program, which execLine rejects, so enabling fails
    // instead of writing an entry.
    return running.isEmpty() ? QString() : QFileInfo(running).absoluteFilePath();
}

std::optional<QString> XdgAutostart::execLine(const QString& program) {
    if (program.isEmpty() || !QDir::isAbsolutePath(program))
        return std::nullopt;
    QString quoted;
    for (QChar c : program) {
        // A control character, such as a newline that would end the Exec line, rejects the whole
        // path.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return std::nullopt;
        // Inside a quoted argument these four take a backslash; a percent sign
        // would start a field code.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    // Exec is a string value, whose own escape character is the backslash too.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // Example: /opt/a"b%c becomes "/opt/a\\"b%%c": the quote escaped for the argument, that
    // backslash doubled for the string value, the percent doubled.
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

std::optional<QByteArray> XdgAutostart::entryText(const QString& program) {
    auto exec = execLine(program);
    if (!exec)
        return std::nullopt;
    QByteArray text = "[Desktop Entry]\n"
                      "Type=Application\n"
                      "Name=Kelo\n"
                      "Comment=Window snapping, clipboard history and system status\n"
                      "Exec=";
    text += exec->toUtf8();
    text += "\nIcon=kelo\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
    return text;
}

bool XdgAutostart::isEnabled() {
    const QFileInfo info(entryPath_);
    return info.isFile() && !hiddenEntry(entryPath_);
}

bool XdgAutostart::setEnabled(bool enabled) {
    if (!enabled) {
        const QFileInfo info(entryPath_);
        // With no file and no link, disabling succeeds at once; isSymLink catches a dangling link,
        // which exists() reports as missing.
        if (!info.exists() && !info.isSymLink())
            return true;
        return QFile::remove(entryPath_);
    }
    // An empty program_ means the default binary, looked up anew at each enable.
    auto text = entryText(program_.isEmpty() ? defaultProgram() : program_);
    if (!text)
        return false;
    if (!QDir().mkpath(QFileInfo(entryPath_).absolutePath()))
        return false;
    // Written whole or not at all: a half-written entry could start something odd.
    QSaveFile file(entryPath_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write cancels the save, so any earlier entry stays as it was.
    if (file.write(*text) != text->size()) {
        file.cancelWriting();
        return false;
    }
    // The temporary file replaces the entry only here; false means the entry was not replaced.
    return file.commit();
}

} // namespace kelo::platform
