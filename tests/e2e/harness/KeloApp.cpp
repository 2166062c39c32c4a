/*
 * Runs the kelo binary under test with all the folders it is given (HOME, XDG config, data, cache
 * and runtime) inside one temporary root, so each KeloApp has its own settings, store and runtime
 * directory. The constructor lays out and seeds those folders. start() builds the child's
 * environment from the desktop's base environment plus those folders and launches it through
 * Process, which appends to one stderr file across runs. runText() and waitUntilLaunched() read
 * only what was written since the latest start, and the destructor stops the child and prints its
 * whole stderr when the test has failed.
 */
#include "KeloApp.h"

#include "Wait.h"

#include "app/AppLogText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdio>

namespace kelo::e2e {

// Empty when KELO_BINARY was not defined at build time, which KeloDesktopTest reads as kelo not
// being built.
QString KeloApp::binaryPath() {
#ifdef KELO_BINARY
    return QStringLiteral(KELO_BINARY);
#else
    return {};
#endif
}

KeloApp::KeloApp(std::map<QString, QString> baseEnv, KeloOptions options)
    : m_baseEnv(std::move(baseEnv)), m_options(std::move(options)),
      m_root(QDir::tempPath() + QStringLiteral("/kelo-e2e-app-XXXXXX")) {
    writeOwnerFile(m_root.path());
    QDir().mkpath(configHome() + QStringLiteral("/Kelo"));
    QDir().mkpath(dataHome());
    QDir().mkpath(runtimeDir());
    // Owner-only (0700) for the private runtime directory.
    QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // An empty configIni writes no file at all, and a file that cannot be opened is skipped
    // without an error.
    if (!m_options.configIni.isEmpty()) {
        QFile f(configFile());
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(m_options.configIni.toUtf8());
    }
    // Each path is relative to dataHome(); its parent folders are made first, so nested paths such
    // as a desktop entry's subfolder work.
    for (const auto& [path, bytes] : m_options.dataFiles) {
        const QString full = dataHome() + QLatin1Char('/') + path;
        QDir().mkpath(QFileInfo(full).path());
        QFile f(full);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    }
}

KeloApp::~KeloApp() {
    // A shorter grace than stop()'s default of 3000 ms, still multiplied by timeScale() inside
    // stop().
    stop(std::chrono::milliseconds(1500));
    // HasFailure() covers the whole current test, so kelo's log is printed for a failure anywhere
    // in it.
    if (::testing::Test::HasFailure()) {
        QString err = stderrText();
        if (!err.isEmpty())
            std::fprintf(stderr, "---- kelo stderr ----\n%s\n---- end of kelo stderr ----\n",
                         qPrintable(err));
    }
}

bool KeloApp::start() {
    if (isRunning())
        return true;
    QString binary = m_options.program.isEmpty() ? binaryPath() : m_options.program;
    if (binary.isEmpty() || !haveProgram(binary))
        return false;
    Process::Spec spec;
    spec.program = binary;
    spec.args = m_options.args;
    spec.env = m_baseEnv;
    // These are set after the base environment so the desktop's own values never reach kelo;
    // m_options.env is applied last and can override even these.
    spec.env[QStringLiteral("HOME")] = home();
    spec.env[QStringLiteral("XDG_CONFIG_HOME")] = configHome();
    spec.env[QStringLiteral("XDG_DATA_HOME")] = dataHome();
    spec.env[QStringLiteral("XDG_CACHE_HOME")] = home() + QStringLiteral("/.cache");
    spec.env[QStringLiteral("XDG_RUNTIME_DIR")] = runtimeDir();
    spec.env[QStringLiteral("QT_QPA_PLATFORM")] = QStringLiteral("xcb");
    spec.env[QStringLiteral("QT_QUICK_BACKEND")] = QStringLiteral("software");
    // No sound server unless the test brings its own (PulseServer): never the
    // machine's.
    spec.env[QStringLiteral("PULSE_SERVER")] =
        QStringLiteral("unix:") + runtimeDir() + QStringLiteral("/no-sound-server");
    // Most test desktops have no tray: no notice about it in the way of the test,
    // unless the test asks for one (any other value).
    spec.env[QStringLiteral("KELO_E2E_NO_TRAY_NOTICE")] = QStringLiteral("1");
    for (const auto& [k, v] : m_options.env)
        spec.env[k] = v;
    spec.stdoutPath = m_root.path() + QStringLiteral("/kelo.stdout");
    spec.stderrPath = stderrPath();
    // The stderr file's length before this launch marks where this run's lines begin, because
    // Process opens it for appending; runText() cuts there.
    m_runStart = stderrText().size();
    m_process = Process::start(spec);
    return bool(m_process);
}

std::optional<int> KeloApp::stop(std::chrono::milliseconds grace) {
    if (!m_process)
        return std::nullopt;
    // A slower build (the sanitizers' leak check at exit) needs longer to quit.
    m_process->terminate(grace * timeScale());
    // After terminate(), 128 plus the signal number when the child had to be killed, for example
    // 137 for SIGKILL.
    return m_process->exitCode();
}

QString KeloApp::runText() const {
    return stderrText().mid(m_runStart);
}

bool KeloApp::waitUntilLaunched(std::chrono::milliseconds timeout) {
    return waitUntil(
        [&] {
            const QString text = runText();
            // Both lines must appear in this run's text, so the markers left by an earlier run
            // before a restart do not count.
            return text.contains(QLatin1String(app::logtext::kListeningForKeys)) &&
                   text.contains(QLatin1String(app::logtext::kRunning));
        },
        timeout);
}

QString KeloApp::stderrText() const {
    QFile f(stderrPath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString KeloApp::stdoutText() const {
    QFile f(m_root.path() + QStringLiteral("/kelo.stdout"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace kelo::e2e
