/*
 * Builds and tears down a throwaway X desktop for end-to-end tests. start checks prerequisites and
 * makes a private temporary folder. It then starts Xvfb, reading its display number from a pipe,
 * sets the scale and monitors, and starts a window manager, then the accessibility bus, tray and
 * compositor when asked, waiting through the XProbe until each one is observably ready. Every
 * program it spawns gets environment(), with the display, private home and runtime folders and any
 * session bus, and writes its output into the folder, where logs() gathers it for error messages.
 * On a failed test the destructor prints those logs and saves a screenshot, then ends the helpers
 * before the server.
 */
#include "Desktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace kelo::e2e {

namespace {

// Not on PATH: distributions keep it with the programs only other programs start.
QString accessibilityBusLauncher() {
    // Returns the first of the two install paths that is executable, or empty, which
    // missingPrerequisite reports as the launcher missing.
    for (const char* path :
         {"/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"})
        if (QFileInfo(QString::fromLatin1(path)).isExecutable())
            return QString::fromLatin1(path);
    return {};
}

QString openboxConfigPath(bool stockKeyBindings) {
#ifdef KELO_OPENBOX_RC
    // The stock-bindings file is found by renaming the file within the built-in path; if the path
    // lacks that file name, the same path comes back.
    QString path = QStringLiteral(KELO_OPENBOX_RC);
    if (stockKeyBindings)
        path.replace(QStringLiteral("openbox-rc.xml"), QStringLiteral("openbox-rc-stock.xml"));
    return path;
#else
    return {};
#endif
}

// Puts test bindings right after the element that opens a section of an openbox
// configuration (<keyboard>, a mouse context).
void addBindings(const QString& path, const QString& section, const QString& bindings) {
    // An unreadable file is left as it is, and so is a failed write.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    QString xml = QString::fromUtf8(f.readAll());
    f.close();
    // A plain text replace: every occurrence of the section tag gets the bindings after it, so
    // "<keyboard>" becomes "<keyboard>", a newline, then the bindings, ahead of the stock ones; a
    // file without the tag is unchanged.
    xml.replace(section, section + QLatin1Char('\n') + bindings);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(xml.toUtf8());
}

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// Reads the display number Xvfb writes to its -displayfd pipe once it accepts
// connections.
std::optional<int> readDisplayNumber(int fd, std::chrono::milliseconds timeout) {
    QByteArray text;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Each poll waits only for the time left, so the whole read never takes longer than
        // `timeout`, even across interrupted polls.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd p{fd, POLLIN, 0};
        int r = ::poll(&p, 1, int(left.count()));
        if (r < 0 && errno == EINTR)
            continue;
        // Zero means the time ran out; any other negative result is an error.
        if (r <= 0)
            return std::nullopt;
        char buf[32];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            return std::nullopt; // the server exited
        text.append(buf, int(n));
        // The number ends with a newline: "1\n" trims to "1" and gives display 1, while text that
        // is not a number gives nothing.
        if (text.contains('\n')) {
            bool ok = false;
            int number = text.trimmed().toInt(&ok);
            return ok ? std::optional<int>(number) : std::nullopt;
        }
    }
}

// Folders of earlier test programs that died without their teardown (killed by a
// timeout, crashed): each holds its owner's pid, and goes once that process is gone.
void removeAbandonedFolders() {
    QDir tmp(QDir::tempPath());
    const QStringList patterns{QStringLiteral("kelo-e2e-desktop-*"),
                               QStringLiteral("kelo-e2e-app-*"), QStringLiteral("kelo-e2e-pulse-*"),
                               QStringLiteral("kelo-e2e-pictures-*")};
    for (const QString& name : tmp.entryList(patterns, QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile owner(tmp.filePath(name) + QStringLiteral("/owner.pid"));
        if (!owner.open(QIODevice::ReadOnly))
            continue; // not ours, or still being made
        bool ok = false;
        pid_t pid = pid_t(owner.readAll().trimmed().toLong(&ok));
        owner.close();
        // Signal 0 only probes the process. Only ESRCH (no such process) removes the folder, so a
        // process that exists but cannot be signalled keeps it, and so does an unreadable or
        // non-numeric pid.
        if (ok && pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH)
            QDir(tmp.filePath(name)).removeRecursively();
    }
}

// Sorts the pictures a test saved in artifactsDir(): moved to the failures folder
// when it failed, removed when it passed. What is saved outside a test (a suite's set
// up) is sorted by the program's result at its end, when the folder goes too.
class PictureSorter : public ::testing::EmptyTestEventListener {
public:
    explicit PictureSorter(QString dir) : m_dir(std::move(dir)) {}

    // Sorts after every test, so each test's pictures are judged by that test's own result.
    void OnTestEnd(const ::testing::TestInfo& info) override { sort(info.result()->Failed()); }
    void OnTestProgramEnd(const ::testing::UnitTest& test) override {
        // Whatever is left at the end (saved outside any test) goes by the whole program's result,
        // and the folder is removed after.
        sort(test.Failed());
        QDir(m_dir).removeRecursively();
    }

private:
    void sort(bool failed) {
        QDir dir(m_dir);
        const QStringList pictures = dir.entryList(QDir::Files | QDir::NoDotAndDotDot);
        for (const QString& name : pictures) {
            // The pid file must stay so removeAbandonedFolders can tell whose folder this is until
            // the program ends.
            if (name == QLatin1String("owner.pid"))
                continue;
            const QString from = dir.filePath(name);
            if (failed) {
                const QString to = Desktop::failuresDir() + QLatin1Char('/') + name;
                QDir().mkpath(Desktop::failuresDir());
                // Any earlier picture of that name goes first, because rename does not overwrite;
                // copy covers the case where rename fails, for example across file systems.
                QFile::remove(to);
                if (QFile::rename(from, to) || QFile::copy(from, to))
                    std::fprintf(stderr, "picture of the failed test: %s\n", qPrintable(to));
            }
            // The source goes in every case: after a copy it is still there, and a passing test's
            // pictures are simply dropped.
            QFile::remove(from);
        }
    }

    QString m_dir;
};

} // namespace

// True when KELO_E2E_REQUIRE_PREREQUISITES is non-empty, or when CI, trimmed and lowered, is
// neither empty, "false" nor "0": CI=" TRUE " gives true, CI="False" gives false.
bool requiredPrerequisites() {
    if (!qEnvironmentVariableIsEmpty("KELO_E2E_REQUIRE_PREREQUISITES"))
        return true;
    const QString ci = qEnvironmentVariable("CI").trimmed().toLower();
    return !ci.isEmpty() && ci != QLatin1String("false") && ci != QLatin1String("0");
}

// The build-defined client path when there is one, otherwise the bare program name.
QString Desktop::testClientPath() {
#ifdef KELO_TEST_CLIENT
    return QStringLiteral(KELO_TEST_CLIENT);
#else
    return QStringLiteral("kelo-test-client");
#endif
}

QString Desktop::qtTestClientPath() {
#ifdef KELO_QT_TEST_CLIENT
    return QStringLiteral(KELO_QT_TEST_CLIENT);
#else
    return QStringLiteral("kelo-qt-test-client");
#endif
}

QString programOf(WindowManager wm) {
    // A value outside the enum falls back to openbox.
    switch (wm) {
    case WindowManager::openbox:
        return QStringLiteral("openbox");
    case WindowManager::icewm:
        return QStringLiteral("icewm");
    case WindowManager::fluxbox:
        return QStringLiteral("fluxbox");
    case WindowManager::xfwm4:
        return QStringLiteral("xfwm4");
    }
    return QStringLiteral("openbox");
}

// The base requirements are checked first, so the first missing program reported is Xvfb or
// openbox before any option-specific one.
std::optional<QString> Desktop::missingPrerequisite(const DesktopOptions& options) {
    if (auto missing = missingPrerequisite())
        return missing;
    const QString wm = programOf(options.windowManager);
    if (!haveProgram(wm))
        return wm + QStringLiteral(" is not installed: scripts/install-deps.sh installs it");
    if (options.windowManager == WindowManager::xfwm4 &&
        !haveProgram(QStringLiteral("dbus-daemon")))
        return QStringLiteral("dbus-daemon is not installed: xfwm4 needs a session bus");
    if (options.accessibility &&
        (!haveProgram(QStringLiteral("dbus-daemon")) || accessibilityBusLauncher().isEmpty()))
        return QStringLiteral("dbus-daemon or at-spi-bus-launcher is not installed: "
                              "scripts/install-deps.sh installs them");
    if (options.scale != 1 && !haveProgram(QStringLiteral("xrdb")))
        return QStringLiteral("xrdb is not installed: scripts/install-deps.sh installs it");
    return std::nullopt;
}

// openbox is required whatever window manager the options choose.
std::optional<QString> Desktop::missingPrerequisite() {
    if (!haveProgram(QStringLiteral("Xvfb")))
        return QStringLiteral("Xvfb is not installed: end-to-end tests need it");
    if (!haveProgram(QStringLiteral("openbox")))
        return QStringLiteral("openbox is not installed: end-to-end tests need it");
    return std::nullopt;
}

Desktop::Desktop() : m_dir(QDir::tempPath() + QStringLiteral("/kelo-e2e-desktop-XXXXXX")) {}

QString Desktop::openboxConfigFile(bool stockKeyBindings) {
    return openboxConfigPath(stockKeyBindings);
}

std::unique_ptr<Desktop> Desktop::start(const DesktopOptions& options, QString* error) {
    if (auto missing = missingPrerequisite(options)) {
        setError(error, *missing);
        return nullptr;
    }
    std::unique_ptr<Desktop> d(new Desktop());
    if (!d->m_dir.isValid()) {
        setError(error, QStringLiteral("cannot make a temporary folder"));
        return nullptr;
    }
    // Runs at every start; this process's own folders survive it because its pid is still alive.
    removeAbandonedFolders();
    writeOwnerFile(d->m_dir.path());
    // These match the HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR that environment() hands to every
    // program.
    QDir().mkpath(d->m_dir.path() + QStringLiteral("/home/.config"));
    QDir().mkpath(d->m_dir.path() + QStringLiteral("/runtime"));
    // Owner-only access, as a runtime folder is expected to have.
    QFile::setPermissions(d->m_dir.path() + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    d->m_stockKeyBindings = options.stockKeyBindings;
    d->m_openboxConfig = options.openboxConfig;
    // Each failing step returns nullptr, which destroys the half-built desktop and ends whatever
    // it had started.
    if (!d->startServer(options, error))
        return nullptr;
    if (options.scale != 1 && !d->setScale(options.scale, error))
        return nullptr;
    // Before the window manager, which reads the monitors once at its start.
    if (!options.monitors.empty() && !d->m_probe->setMonitors(options.monitors)) {
        setError(error, QStringLiteral("the server refused the monitor layout"));
        return nullptr;
    }
    if (!d->startWindowManager(options, error))
        return nullptr;
    if (options.accessibility && !d->startAccessibilityBus(error))
        return nullptr;
    if (options.tray && !d->startTray({}, error))
        return nullptr;
    if (options.compositor && !d->startCompositor(error))
        return nullptr;
    return d;
}

Desktop::~Desktop() {
    // True when the current test has failed so far, so a passing test leaves no logs or
    // screenshot.
    if (::testing::Test::HasFailure())
        keepFailureEvidence();
    // The clipboard's xclip goes first, before the server it serves the selection on.
    m_clipboardOwner.reset();
    // The window manager and helpers go before the server, so none of them logs a
    // lost-connection error.
    m_tray.reset();
    m_compositor.reset();
    // Popped from the back, helpers end in reverse start order: for xfwm4 with accessibility that
    // is the launcher, then the window manager, then the session bus.
    while (!m_helpers.empty())
        m_helpers.pop_back();
    m_probe.reset();
    m_server.reset();
}

void Desktop::keepFailureEvidence() {
    std::fprintf(stderr, "---- test desktop %s logs ----\n%s---- end of desktop logs ----\n",
                 qPrintable(m_display), qPrintable(logs()));
    // A screenshot needs a working X connection; the logs alone are printed without one.
    if (!m_probe || !m_probe->isConnected())
        return;
    QString name = QStringLiteral("desktop");
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        name = QString::fromUtf8(info->test_suite_name()) + QLatin1Char('.') +
               QString::fromUtf8(info->name());
    // Parameterised test names contain '/', which would otherwise be read as a folder in the file
    // path.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    QString dir = failuresDir();
    QDir().mkpath(dir);
    QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    if (saveScreenshot(path))
        std::fprintf(stderr, "screenshot of the failed test's desktop: %s\n", qPrintable(path));
}

QString Desktop::artifactsDir() {
    // Made once per process and named after its pid. The first call also hands a PictureSorter to
    // gtest's listener list, which then owns it.
    static const QString dir = [] {
        const QString path =
            QDir::tempPath() + QStringLiteral("/kelo-e2e-pictures-%1").arg(::getpid());
        QDir().mkpath(path);
        writeOwnerFile(path); // so that a crashed program's folder goes with the next run
        ::testing::UnitTest::GetInstance()->listeners().Append(new PictureSorter(path));
        return path;
    }();
    return dir;
}

QString Desktop::failuresDir() {
    // KELO_E2E_ARTIFACTS overrides the default failures folder when set and non-empty.
    QString dir = qEnvironmentVariable("KELO_E2E_ARTIFACTS");
    return dir.isEmpty() ? QDir::tempPath() + QStringLiteral("/kelo-e2e-failures") : dir;
}

bool Desktop::startServer(const DesktopOptions& options, QString* error) {
    // Kept for reservedWorkArea, which compares the work area with the whole screen.
    m_width = options.width;
    m_height = options.height;
    int fds[2];
    // Xvfb writes its display number into the write end; O_CLOEXEC keeps the pipe out of other
    // children, and the write end is handed to Process::start as the one descriptor Xvfb must
    // keep.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        setError(error, QStringLiteral("pipe failed"));
        return false;
    }
    Process::Spec spec;
    spec.program = QStringLiteral("Xvfb");
    // One 24-bit screen of the requested size, such as 1280x800x24, with RANDR and Composite on,
    // no TCP listener, and no server reset when the last client leaves.
    spec.args = {QStringLiteral("-displayfd"),
                 QString::number(fds[1]),
                 QStringLiteral("-screen"),
                 QStringLiteral("0"),
                 QStringLiteral("%1x%2x24").arg(options.width).arg(options.height),
                 QStringLiteral("+extension"),
                 QStringLiteral("RANDR"),
                 QStringLiteral("+extension"),
                 QStringLiteral("Composite"),
                 QStringLiteral("-nolisten"),
                 QStringLiteral("tcp"),
                 QStringLiteral("-noreset")};
    // Xvfb gets only PATH from the test's environment.
    spec.env = {{QStringLiteral("PATH"), QString::fromLocal8Bit(qgetenv("PATH"))}};
    spec.stderrPath = m_dir.path() + QStringLiteral("/Xvfb.log");
    spec.keepFd = fds[1];
    m_server = Process::start(spec);
    ::close(fds[1]);
    // The parent's write end is closed before reading, so if Xvfb exits, the read sees end of file
    // instead of waiting out the full timeout.
    if (!m_server) {
        ::close(fds[0]);
        setError(error, QStringLiteral("Xvfb did not start"));
        return false;
    }
    auto number = readDisplayNumber(fds[0], std::chrono::seconds(15));
    ::close(fds[0]);
    if (!number) {
        setError(error, QStringLiteral("Xvfb gave no display: ") + logs());
        return false;
    }
    // The number becomes a display name, so 1 gives ":1".
    m_display = QStringLiteral(":%1").arg(*number);
    m_probe = std::make_unique<XProbe>(m_display);
    if (!m_probe->isConnected()) {
        setError(error, QStringLiteral("cannot connect to Xvfb on ") + m_display);
        return false;
    }
    return true;
}

// stdout and stderr share one name.log, so logs() includes this program's output.
std::unique_ptr<Process> Desktop::spawn(const QString& name, const QString& program,
                                        const QStringList& args) {
    Process::Spec spec;
    spec.program = program;
    spec.args = args;
    spec.env = environment();
    spec.stdoutPath = m_dir.path() + QLatin1Char('/') + name + QStringLiteral(".log");
    spec.stderrPath = spec.stdoutPath;
    return Process::start(spec);
}

bool Desktop::setScale(int scale, QString* error) {
    const QString path = m_dir.path() + QStringLiteral("/Xresources");
    QFile file(path);
    // Xft.dpi is 96 per scale step, so scale 2 writes "Xft.dpi: 192".
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QStringLiteral("Xft.dpi: %1\n").arg(96 * scale).toUtf8()) < 0) {
        setError(error, QStringLiteral("cannot write ") + path);
        return false;
    }
    file.close();
    // Merged into the server's resource database through the desktop's DISPLAY, before the window
    // manager and any client start.
    RunResult r = run(QStringLiteral("xrdb"), {QStringLiteral("-merge"), path});
    if (!r.ok()) {
        setError(error, QStringLiteral("xrdb failed: ") + QString::fromLocal8Bit(r.err));
        return false;
    }
    return true;
}

bool Desktop::startSessionBus(QString* error) {
    const QString socket = m_dir.path() + QStringLiteral("/session-bus");
    auto bus = spawn(QStringLiteral("dbus-daemon"), QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"),
                      QStringLiteral("--address=unix:path=") + socket});
    // Ready once the socket file exists; a daemon that exits first ends the wait early and is
    // reported as a failure by the isRunning check.
    if (!bus || !waitUntil([&] { return QFile::exists(socket) || !bus->isRunning(); }, 10s) ||
        !bus->isRunning()) {
        setError(error, QStringLiteral("the session bus did not start: ") + logs());
        return false;
    }
    m_helpers.push_back(std::move(bus));
    // Stored only after success; from here on environment() gives this address to every program
    // started later.
    m_sessionBus = QStringLiteral("unix:path=") + socket;
    return true;
}

bool Desktop::startAccessibilityBus(QString* error) {
    // Reuses the session bus when xfwm4 has already started one.
    if (m_sessionBus.isEmpty() && !startSessionBus(error))
        return false;
    // The launcher owns org.a11y.Bus on the session bus, runs the accessibility bus
    // and its registry, and answers the bus's address to Qt programs and to the test.
    // A launcher that came before the new session bus took connections ends at once:
    // another one is started then.
    std::unique_ptr<Process> launcher;
    // Numbers each launcher's log file, so every attempt keeps its own log.
    int attempts = 0;
    const bool up = waitUntil(
        [&] {
            // A new launcher is started when there is none yet or the last one has exited; each
            // poll then asks for the bus address through dbus-send, and the wait succeeds on the
            // first answer.
            if (!launcher || !launcher->isRunning())
                launcher =
                    spawn(QStringLiteral("at-spi-bus-launcher-%1").arg(attempts++),
                          accessibilityBusLauncher(), {QStringLiteral("--launch-immediately")});
            return launcher && launcher->isRunning() &&
                   run(QStringLiteral("dbus-send"),
                       {QStringLiteral("--bus=") + m_sessionBus, QStringLiteral("--print-reply"),
                        QStringLiteral("--dest=org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                        QStringLiteral("org.a11y.Bus.GetAddress")})
                       .ok();
        },
        10s);
    if (!up) {
        setError(error, QStringLiteral("the accessibility bus did not start: ") + logs());
        return false;
    }
    // Kept among the helpers, so it ends with the desktop.
    m_helpers.push_back(std::move(launcher));
    // From now on environment() turns on Qt's accessibility for programs started later; ones
    // already running are not affected.
    m_accessibility = true;
    return true;
}

bool Desktop::startWindowManager(const DesktopOptions& options, QString* error) {
    const QString program = programOf(options.windowManager);
    QStringList args;
    std::map<QString, QString> extraEnv;
    switch (options.windowManager) {
    case WindowManager::openbox: {
        // A configuration given in the options wins over the built-in one.
        QString rc =
            m_openboxConfig.isEmpty() ? openboxConfigPath(m_stockKeyBindings) : m_openboxConfig;
        // With no usable file, openbox starts with no --config-file argument at all.
        if (!rc.isEmpty() && QFile::exists(rc)) {
            // openbox may rewrite its file; it gets a copy.
            QString copy = m_dir.path() + QStringLiteral("/openbox-rc.xml");
            QFile::copy(rc, copy);
            if (!options.windowManagerKeyBindings.isEmpty())
                addBindings(copy, QStringLiteral("<keyboard>"), options.windowManagerKeyBindings);
            if (!options.windowManagerFrameMouseBindings.isEmpty())
                addBindings(copy, QStringLiteral("<context name=\"Frame\">"),
                            options.windowManagerFrameMouseBindings);
            args << QStringLiteral("--config-file") << copy;
        }
        break;
    }
    case WindowManager::icewm:
        break; // stock settings, with its taskbar
    case WindowManager::fluxbox: {
        // Stock settings with its toolbar, but no wallpaper: the stock style sets one
        // through fbsetbg, which fails on a bare X server and puts up an xmessage
        // that takes the focus at a random moment.
        const QString dir = m_dir.path() + QStringLiteral("/home/.fluxbox");
        QDir().mkpath(dir);
        QFile overlay(dir + QStringLiteral("/overlay"));
        if (overlay.open(QIODevice::WriteOnly | QIODevice::Truncate))
            overlay.write("background: none\n");
        break;
    }
    case WindowManager::xfwm4:
        // Its settings live in xfconfd, reached over the session bus; without a bus
        // it exits at once. Without a compositor it draws like the others.
        if (!startSessionBus(error))
            return false;
        args << QStringLiteral("--compositor=off");
        // Set only in the window manager's own environment, not in environment().
        extraEnv[QStringLiteral("NO_AT_BRIDGE")] = QStringLiteral("1");
        break;
    }
    Process::Spec spec;
    spec.program = program;
    spec.args = args;
    spec.env = environment();
    // Extra variables override those environment() gave.
    for (const auto& [k, v] : extraEnv)
        spec.env[k] = v;
    spec.stdoutPath = m_dir.path() + QLatin1Char('/') + program + QStringLiteral(".log");
    spec.stderrPath = spec.stdoutPath;
    auto wm = Process::start(spec);
    if (!wm) {
        setError(error, program + QStringLiteral(" did not start"));
        return false;
    }
    // The raw pointer stays valid because m_helpers owns the process until the desktop is
    // destroyed.
    Process* p = wm.get();
    m_helpers.push_back(std::move(wm));
    // Published, then really handling map requests (a request made during its start-up
    // can go unanswered, so each try maps a fresh window).
    bool ready =
        waitUntil([&] { return m_probe->windowManagerRunning() || !p->isRunning(); }, 15s) &&
        waitUntil([&] { return m_probe->windowManagerFramesWindows(500ms) || !p->isRunning(); },
                  15s);
    if (!ready || !p->isRunning()) {
        setError(error, program + QStringLiteral(" did not come up: ") + logs());
        return false;
    }
    return true;
}

bool Desktop::startTray(const TrayOptions& options, QString* error) {
    if (!haveProgram(QStringLiteral("trayer"))) {
        setError(error, QStringLiteral("trayer is not installed"));
        return false;
    }
    // A running tray is ended first and its tray selection released, so the new one can take it.
    stopTray();
    // A 24-pixel strip on the top edge, aligned right, marked as a dock with a partial strut so it
    // reserves its space.
    QStringList args{QStringLiteral("--edge"),
                     QStringLiteral("top"),
                     QStringLiteral("--align"),
                     QStringLiteral("right"),
                     QStringLiteral("--SetDockType"),
                     QStringLiteral("true"),
                     QStringLiteral("--SetPartialStrut"),
                     QStringLiteral("true"),
                     QStringLiteral("--expand"),
                     QStringLiteral("true"),
                     QStringLiteral("--widthtype"),
                     QStringLiteral("request"),
                     QStringLiteral("--height"),
                     QStringLiteral("24")};
    if (options.dark)
        // Fully tinted: a flat near-black panel.
        args << QStringLiteral("--transparent") << QStringLiteral("true")
             << QStringLiteral("--tint") << QStringLiteral("0x202020") << QStringLiteral("--alpha")
             << QStringLiteral("0");
    else
        args << QStringLiteral("--transparent") << QStringLiteral("false");
    // Each run logs to its own file, so a restart keeps the first run's log.
    m_tray = spawn(QStringLiteral("trayer-%1").arg(m_trayStarts++), QStringLiteral("trayer"), args);
    if (!m_tray) {
        setError(error, QStringLiteral("trayer did not start"));
        return false;
    }
    if (!waitUntil(
            [&] {
                auto area = m_probe->workArea();
                // Ready once it owns the tray selection and the work area starts below the top
                // edge, for example at y 24.
                return m_probe->hasSelectionOwner(QStringLiteral("_NET_SYSTEM_TRAY_S0")) && area &&
                       area->y > 0;
            },
            15s)) {
        setError(error, QStringLiteral("trayer did not come up: ") + logs());
        return false;
    }
    return true;
}

// True when there is nothing to stop, false if the tray selection is still owned after ten
// seconds.
bool Desktop::stopTray() {
    if (!m_tray)
        return true;
    m_tray.reset();
    return waitUntil(
        [&] { return !m_probe->hasSelectionOwner(QStringLiteral("_NET_SYSTEM_TRAY_S0")); }, 10s);
}

bool Desktop::stopCompositor() {
    // True when there is nothing to stop, false if the compositor selection is still owned after
    // ten seconds.
    if (!m_compositor)
        return true;
    m_compositor.reset();
    return waitUntil([&] { return !m_probe->hasSelectionOwner(QStringLiteral("_NET_WM_CM_S0")); },
                     10s);
}

bool Desktop::startCompositor(QString* error) {
    if (!haveProgram(QStringLiteral("xcompmgr"))) {
        setError(error, QStringLiteral("xcompmgr is not installed"));
        return false;
    }
    // A running compositor is ended first so the new one can take the selection.
    stopCompositor();
    m_compositor = spawn(QStringLiteral("xcompmgr"), QStringLiteral("xcompmgr"), {});
    if (!m_compositor) {
        setError(error, QStringLiteral("xcompmgr did not start"));
        return false;
    }
    if (!waitUntil([&] { return m_probe->hasSelectionOwner(QStringLiteral("_NET_WM_CM_S0")); },
                   15s)) {
        setError(error, QStringLiteral("xcompmgr did not come up: ") + logs());
        return false;
    }
    return true;
}

std::map<QString, QString> Desktop::environment() const {
    std::map<QString, QString> env;
    // Only these variables are copied from the test's own environment, and only when they are set.
    for (const char* name : {"PATH", "LANG", "LC_ALL", "LC_CTYPE", "TZ", "LD_LIBRARY_PATH",
                             "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "QT_LOGGING_RULES"}) {
        QByteArray v = qgetenv(name);
        if (!v.isNull())
            env[QString::fromLatin1(name)] = QString::fromLocal8Bit(v);
    }
    // The desktop's own values are set after the copied ones, so they always win.
    env[QStringLiteral("DISPLAY")] = m_display;
    env[QStringLiteral("HOME")] = m_dir.path() + QStringLiteral("/home");
    env[QStringLiteral("XDG_CONFIG_HOME")] = m_dir.path() + QStringLiteral("/home/.config");
    env[QStringLiteral("XDG_RUNTIME_DIR")] = m_dir.path() + QStringLiteral("/runtime");
    env[QStringLiteral("XDG_SESSION_TYPE")] = QStringLiteral("x11");
    if (!m_sessionBus.isEmpty())
        env[QStringLiteral("DBUS_SESSION_BUS_ADDRESS")] = m_sessionBus;
    // Qt publishes its controls only while a screen reader asks for them, unless told to.
    if (m_accessibility)
        env[QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")] = QStringLiteral("1");
    return env;
}

std::unique_ptr<TestClient> Desktop::openClient(const ClientOptions& o, QString* error) {
    // Numbers each client's files: client-0.out, client-0.keys and so on.
    int n = m_clientCount++;
    QString base = m_dir.path() + QStringLiteral("/client-%1").arg(n);
    QStringList args{QStringLiteral("--title"), o.title, QStringLiteral("--class"), o.wmClass,
                     QStringLiteral("--type"),  o.type};
    if (o.pid)
        args << QStringLiteral("--pid") << QString::number(*o.pid);
    // With a position the geometry is WxH+X+Y, such as 200x100+30+40; without one it is only WxH.
    if (o.position)
        args << QStringLiteral("--geometry")
             << QStringLiteral("%1x%2+%3+%4")
                    .arg(o.width)
                    .arg(o.height)
                    .arg(o.position->first)
                    .arg(o.position->second);
    else
        args << QStringLiteral("--geometry") << QStringLiteral("%1x%2").arg(o.width).arg(o.height);
    if (o.fixedSize)
        args << QStringLiteral("--fixed-size");
    if (o.minSize)
        args << QStringLiteral("--min-size")
             << QStringLiteral("%1x%2").arg(o.minSize->first).arg(o.minSize->second);
    // Always in left, right, top, bottom order: {1, 2, 3, 4} becomes "1,2,3,4".
    auto four = [](const Extents& e) {
        return QStringLiteral("%1,%2,%3,%4").arg(e.left).arg(e.right).arg(e.top).arg(e.bottom);
    };
    if (o.gtkExtents)
        args << QStringLiteral("--gtk-extents") << four(*o.gtkExtents);
    if (o.strut)
        args << QStringLiteral("--strut") << four(*o.strut);
    QString keyLog;
    if (o.logKeys) {
        keyLog = base + QStringLiteral(".keys");
        // Created empty before the client starts, so a reader finds the file even before the first
        // key.
        QFile(keyLog).open(QIODevice::WriteOnly); // exists (empty) from the start
        args << QStringLiteral("--log-keys") << keyLog;
    }
    // Only the low 24 bits, in hex: 0xff336699 is passed as "336699".
    args << QStringLiteral("--color") << QString::number(o.color & 0xffffff, 16);
    // Each clipboard entry is written to its own file and passed as type=path; a failed write
    // stops here, before any process starts.
    for (std::size_t i = 0; i < o.clipboard.size(); ++i) {
        QString file = base + QStringLiteral(".clip%1").arg(i);
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(o.clipboard[i].second) < 0) {
            setError(error, QStringLiteral("cannot write ") + file);
            return nullptr;
        }
        args << QStringLiteral("--clipboard") << o.clipboard[i].first + QLatin1Char('=') + file;
    }
    if (o.hungClipboard)
        args << QStringLiteral("--ignore-requests");
    QString pasteLog;
    if (o.logPastes) {
        pasteLog = base + QStringLiteral(".pastes");
        QFile(pasteLog).open(QIODevice::WriteOnly);
        args << QStringLiteral("--paste-log") << pasteLog;
    }

    Process::Spec spec;
    spec.program = testClientPath();
    spec.args = args;
    spec.env = environment();
    // The Qt client gets only title, class, geometry, color and the two logs; every other option
    // built above is not passed to it.
    if (o.qtWindow) {
        spec.program = qtTestClientPath();
        spec.args = {QStringLiteral("--title"),
                     o.title,
                     QStringLiteral("--class"),
                     o.wmClass,
                     QStringLiteral("--geometry"),
                     o.position ? QStringLiteral("%1x%2+%3+%4")
                                      .arg(o.width)
                                      .arg(o.height)
                                      .arg(o.position->first)
                                      .arg(o.position->second)
                                : QStringLiteral("%1x%2").arg(o.width).arg(o.height),
                     QStringLiteral("--color"),
                     QString::number(o.color & 0xffffff, 16)};
        if (!keyLog.isEmpty())
            spec.args << QStringLiteral("--log-keys") << keyLog;
        if (!pasteLog.isEmpty())
            spec.args << QStringLiteral("--paste-log") << pasteLog;
        // Forces Qt's X11 platform plugin.
        spec.env[QStringLiteral("QT_QPA_PLATFORM")] = QStringLiteral("xcb");
    }
    spec.stdoutPath = base + QStringLiteral(".out");
    spec.stderrPath = base + QStringLiteral(".err");
    auto process = Process::start(spec);
    if (!process) {
        setError(error, QStringLiteral("cannot start ") + spec.program);
        return nullptr;
    }
    WindowId window = 0;
    // The client prints its window id on stdout once mapped; the wait ends on a non-zero number or
    // on the process exiting.
    bool announced = waitUntil(
        [&] {
            bool ok = false;
            window = process->readStdout().trimmed().toUInt(&ok);
            return (ok && window != 0) || !process->isRunning();
        },
        10s);
    // The error names the exit code, or "still running" on a timeout, followed by the client's
    // stderr.
    if (!announced || window == 0) {
        auto code = process->exitCode();
        setError(error, QStringLiteral("the test client did not map its window (%1): ")
                                .arg(code ? QStringLiteral("exit code %1").arg(*code)
                                          : QStringLiteral("still running")) +
                            QString::fromUtf8(process->readStderr()));
        return nullptr;
    }
    // Managed: listed by the window manager, framed, and its frame extents published.
    // Docks get no frame.
    bool dock = o.type == QLatin1String("dock");
    // A dock only has to be mapped. Any other window needs a frame window distinct from itself,
    // published frame extents and a place in the client list.
    bool managed = waitUntil(
        [&] {
            if (!m_probe->isMapped(window))
                return false;
            if (dock)
                return true;
            auto frame = m_probe->frameWindowOf(window);
            auto list = m_probe->clientList();
            return frame && *frame != window && m_probe->frameExtents(window) &&
                   std::find(list.begin(), list.end(), window) != list.end();
        },
        10s);
    if (!managed) {
        setError(error, QStringLiteral("openbox did not manage the test client's window"));
        return nullptr;
    }
    // The client gets this desktop's probe, which lives until the desktop's destructor resets it.
    auto client = std::make_unique<TestClient>(std::move(process), window, m_probe.get(), keyLog);
    client->setPasteLogPath(pasteLog);
    return client;
}

RunResult Desktop::run(const QString& program, const QStringList& args,
                       std::chrono::milliseconds timeout) {
    Process::Spec spec;
    spec.program = program;
    spec.args = args;
    spec.env = environment();
    // Runs in the desktop's folder with its environment, waiting at most `timeout`.
    return runToCompletion(spec, timeout, m_dir.path());
}

bool Desktop::xdotool(const QStringList& args) {
    // A failure is printed with its exit code and stderr, so a test log shows why a click or key
    // did nothing.
    RunResult r = run(QStringLiteral("xdotool"), args);
    if (!r.ok())
        std::fprintf(stderr, "xdotool %s failed (%d): %s\n", qPrintable(args.join(u' ')),
                     r.exitCode, r.err.constData());
    return r.ok();
}

bool Desktop::activate(WindowId window) {
    // --sync, then a wait until the probe reports the window active, for the default waitUntil
    // timeout.
    return xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                    QString::number(window)}) &&
           waitUntil([&] { return m_probe->activeWindow() == window; });
}

std::optional<XRect> Desktop::reservedWorkArea(std::chrono::milliseconds timeout) {
    std::optional<XRect> area;
    // The whole screen as a rectangle; on a 1280 × 800 screen a 24-pixel top tray would give a
    // work area of y 24, height 776.
    const XRect whole{0, 0, int(m_width), int(m_height)};
    bool reserved = waitUntil(
        [&] {
            area = m_probe->workArea();
            return area && *area != whole;
        },
        timeout);
    // Nothing when the work area stayed the whole screen, or unreadable, for the whole timeout.
    return reserved ? area : std::nullopt;
}

bool Desktop::setClipboard(const QByteArray& data, const QString& type) {
    // xclip reads the data from this file as its stdin.
    QString path = m_dir.path() + QStringLiteral("/clipboard-input");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        f.write(data);
    }
    // The previous owner is ended before a new one takes the selection.
    m_clipboardOwner.reset();
    Process::Spec spec;
    spec.program = QStringLiteral("xclip");
    // -quiet keeps xclip in the foreground, so it stays ours to end.
    spec.args = {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                 QStringLiteral("-t"),         type,
                 QStringLiteral("-quiet"),     QStringLiteral("-i")};
    spec.env = environment();
    spec.stdinPath = path;
    spec.stderrPath = m_dir.path() + QStringLiteral("/xclip.log");
    m_clipboardOwner = Process::start(spec);
    if (!m_clipboardOwner)
        return false;
    // Done only once reading the clipboard back gives the same bytes, so the selection is really
    // being served.
    return waitUntil([&] { return clipboard(type) == data; }, 10s);
}

std::optional<QByteArray> Desktop::clipboard(const QString& type) {
    // Capped at five seconds, so an owner that never answers cannot stall the test; any failure
    // gives nothing.
    RunResult r = run(QStringLiteral("xclip"),
                      {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                       QStringLiteral("-t"), type, QStringLiteral("-o")},
                      std::chrono::seconds(5));
    if (!r.ok())
        return std::nullopt;
    return r.out;
}

bool Desktop::saveScreenshot(const QString& pngPath) {
    QImage image = screenshot();
    return !image.isNull() && image.save(pngPath, "PNG");
}

std::unique_ptr<KeloApp> Desktop::startKelo(const KeloOptions& options) {
    // Started with this desktop's environment; nothing when the start fails.
    auto app = std::make_unique<KeloApp>(environment(), options);
    if (!app->start())
        return nullptr;
    return app;
}

QString Desktop::logs() const {
    QString text;
    QDir dir(m_dir.path());
    // Every non-empty .log in the folder, in name order, each headed "[name]"; the clients' .out
    // and .err files are not included.
    for (const QString& name : dir.entryList({QStringLiteral("*.log")}, QDir::Files)) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QByteArray content = f.readAll();
        if (!content.isEmpty())
            text +=
                QStringLiteral("[%1]\n").arg(name) + QString::fromUtf8(content) + QLatin1Char('\n');
    }
    return text;
}

ScopedEnv::ScopedEnv(std::map<QString, std::optional<QString>> values) {
    for (const auto& [name, value] : values) {
        QByteArray key = name.toLocal8Bit();
        // Records whether each variable was set at all, so the destructor can tell an empty value
        // from an absent one; a value of nullopt unsets the variable.
        m_saved[name] = qEnvironmentVariableIsSet(key.constData())
                            ? std::optional<QByteArray>(qgetenv(key.constData()))
                            : std::nullopt;
        if (value)
            qputenv(key.constData(), value->toLocal8Bit());
        else
            qunsetenv(key.constData());
    }
}

ScopedEnv::~ScopedEnv() {
    // Puts back each saved value, and unsets the variables that were unset before.
    for (const auto& [name, value] : m_saved) {
        QByteArray key = name.toLocal8Bit();
        if (value)
            qputenv(key.constData(), *value);
        else
            qunsetenv(key.constData());
    }
}

std::map<QString, std::optional<QString>> inProcessEnv(const Desktop& desktop) {
    // For code inside the test process: points DISPLAY at this desktop, unsets WAYLAND_DISPLAY and
    // sets an X11 session type; meant for ScopedEnv.
    return {{QStringLiteral("DISPLAY"), desktop.display()},
            {QStringLiteral("WAYLAND_DISPLAY"), std::nullopt},
            {QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11")}};
}

} // namespace kelo::e2e
