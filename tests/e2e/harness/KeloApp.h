#pragma once

#include "Process.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace kelo::e2e {

struct KeloOptions {
    QStringList args;
    QString program; // empty: the kelo binary; another program runs in its place (self-tests)
    std::map<QString, QString> env; // added to (and overriding) the desktop's environment
    // Written to $XDG_CONFIG_HOME/Kelo/Kelo.conf before the start, when not empty.
    QString configIni;
    // Files written under $XDG_DATA_HOME before the start (desktop entries),
    // by path relative to it.
    std::map<QString, QByteArray> dataFiles;
};

// The real kelo binary running on a Desktop with a private HOME, XDG_CONFIG_HOME,
// XDG_DATA_HOME and XDG_RUNTIME_DIR (0700), QT_QPA_PLATFORM=xcb, the software Qt
// Quick backend and no sound server (a test's PulseServer goes in `env`). Its stderr
// goes to a file; it is printed when the test has failed. Made by Desktop::startKelo;
// must not outlive the Desktop.
class KeloApp {
public:
    // The binary the tests were built against, or empty when kelo is not built.
    static QString binaryPath();

    KeloApp(std::map<QString, QString> baseEnv, KeloOptions options);
    ~KeloApp();

    // Starts (or starts again after stop(), keeping the same folders and so the same
    // settings and store). False when the binary is missing or cannot be started.
    bool start();
    // Asks it to quit (SIGTERM), then kills it after `grace`. Answers the exit code.
    std::optional<int> stop(std::chrono::milliseconds grace = std::chrono::milliseconds(3000));
    bool isRunning() { return m_process && m_process->isRunning(); }
    std::optional<int> exitCode() { return m_process ? m_process->exitCode() : std::nullopt; }
    pid_t pid() const { return m_process ? m_process->pid() : -1; }
    // Waits until this run's whole launch has run (its hotkeys listening, its last
    // step logged): after a stop() and start() the log holds the earlier runs' lines
    // too, and only this run's count. Needs kelo.app at debug level
    // (QT_LOGGING_RULES "kelo.app.debug=true").
    bool waitUntilLaunched(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // What this run has logged so far (stderrText() holds every run's).
    QString runText() const;

    QString home() const { return m_root.path() + QStringLiteral("/home"); }
    QString configHome() const { return home() + QStringLiteral("/.config"); }
    QString dataHome() const { return home() + QStringLiteral("/.local/share"); }
    QString runtimeDir() const { return m_root.path() + QStringLiteral("/runtime"); }
    QString configFile() const { return configHome() + QStringLiteral("/Kelo/Kelo.conf"); }
    QString storeFolder() const { return dataHome() + QStringLiteral("/Kelo"); }
    QString storeFile() const { return storeFolder() + QStringLiteral("/Kelo.store"); }
    QString stderrPath() const { return m_root.path() + QStringLiteral("/kelo.stderr"); }
    QString stderrText() const;
    QString stdoutText() const;

private:
    std::map<QString, QString> m_baseEnv;
    KeloOptions m_options;
    QTemporaryDir m_root;
    std::unique_ptr<Process> m_process;
    qsizetype m_runStart = 0; // where this run's lines begin in stderrText()
};

} // namespace kelo::e2e
