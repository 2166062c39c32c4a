/*
 * Tests small pieces of the application shell, one at a time. It checks where a popover opens
 * relative to a tray icon or the pointer inside one screen's rectangle, and how the command line
 * answers or refuses arguments and lists every settings key in its help. It checks that each
 * session-ending signal ends the Qt event loop, and that a broken pipe only makes the write fail.
 * It also checks that Qt's lost-X-connection warning runs the shutdown exactly once. The signal
 * and warning tests run QCoreApplication::exec, so they need an application instance to exist.
 */
#include "app/CommandLine.h"
#include "app/PopoverPlacement.h"
#include "app/QuitOnSignals.h"
#include "app/ShutdownOnDisplayLoss.h"

#include "platform/SettingKeys.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace kelo::app;

TEST(PopoverPlacement, HangsUnderTheIconOrThePointerInsideTheScreen) {
    const QSize size(380, 600);
    const QRect screen(0, 0, 1920, 1080);
    // Worked with a 380-wide popover: an icon centred at x 1012 gives 1012 - 190 = 822. The right
    // edge clamps to 1920 - 380 = 1540. A bottom tray gives 1056 - 600 = 456, and a pointer at 500
    // gives 310.
    struct Case {
        const char* name;
        std::optional<QRect> anchor;
        QPoint pointer;
        QPoint want;
    } cases[] = {
        {"centred under the icon", QRect(1000, 0, 24, 24), {}, {822, 24}},
        {"icon at the right edge", QRect(1896, 0, 24, 24), {}, {1540, 24}},
        {"icon at the left edge", QRect(0, 0, 24, 24), {}, {0, 24}},
        {"tray at the bottom opens upwards", QRect(1000, 1056, 24, 24), {}, {822, 456}},
        {"no icon geometry: at the pointer", std::nullopt, {500, 300}, {310, 300}},
        {"empty icon geometry: at the pointer", QRect(), {500, 300}, {310, 300}},
        {"pointer near the bottom right", std::nullopt, {1910, 1000}, {1540, 480}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(popoverOrigin(size, c.anchor, c.pointer, screen), c.want);
    }
    // A second monitor to the right, and one smaller than the popover.
    EXPECT_EQ(popoverOrigin(size, std::nullopt, {1930, 5}, QRect(1920, 0, 1280, 1024)),
              QPoint(1920, 5));
    // On a screen smaller than the popover, the origin is held at the screen's top-left corner.
    EXPECT_EQ(popoverOrigin(size, std::nullopt, {50, 50}, QRect(0, 0, 300, 400)), QPoint(0, 0));
}

// Only an empty argument list runs the program. Help and version exit with 0, and anything refused
// exits with 2.
TEST(CommandLine, HelpAndVersionAnswerAndEverythingElseIsRefused) {
    struct Case {
        QStringList args;
        bool run;
        int code;
        const char* out; // a part of standard output
        const char* err; // a part of standard error
    } cases[] = {
        {{}, true, 0, "", ""},
        {{"--help"}, false, 0, "Usage: kelo [--help | --version]", ""},
        {{"-h"}, false, 0, "--version  show the version and exit", ""},
        {{"--version"}, false, 0, "kelo 1.2.3\n", ""},
        {{"-v"}, false, 0, "kelo 1.2.3\n", ""},
        {{"--frobnicate", "--help"}, false, 0, "Usage:", ""}, // help wins
        {{"--frobnicate"}, false, 2, "", "kelo: unknown option '--frobnicate'\nTry 'kelo --help'."},
        {{"start"}, false, 2, "", "unexpected argument 'start'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        auto a = answerCommandLine(c.args, "1.2.3");
        EXPECT_EQ(a.run, c.run);
        EXPECT_EQ(a.exitCode, c.code);
        EXPECT_TRUE(a.out.contains(QString::fromUtf8(c.out))) << a.out.toStdString();
        EXPECT_TRUE(a.err.contains(QString::fromUtf8(c.err))) << a.err.toStdString();
        if (c.run) {
            EXPECT_TRUE(a.out.isEmpty() && a.err.isEmpty());
        }
    }
}

TEST(CommandLine, HelpListsEverySettingsKeyWithWhatItHolds) {
    const QString help = answerCommandLine({"--help"}, "1.2.3").out;
    const QStringList lines = help.split('\n');
    for (const kelo::SettingKey* key : kelo::settingkeys::all) {
        SCOPED_TRACE(key->name);
        auto line = std::find_if(lines.begin(), lines.end(), [&](const QString& l) {
            // Requiring a space after the key on a trimmed line keeps a key that begins another
            // key's name from matching the longer one's line.
            return l.trimmed().startsWith(key->key() + ' ');
        });
        ASSERT_NE(line, lines.end()) << help.toStdString();
        // More than ten characters beyond the key's name counts as a description of what it holds.
        EXPECT_GT(line->trimmed().size(), key->key().size() + 10) << "says what it holds";
    }
    // The keys as they are bound out of the box.
    EXPECT_TRUE(help.contains("Ctrl+Alt+Super+arrows")) << help.toStdString();
}

// Each signal a session sends to end a program ends the event loop, so the
// shutdown runs (the loop answers 0, not the guard's 2).
TEST(QuitOnSignals, EverySignalThatEndsASessionEndsTheEventLoop) {
    // A fresh QuitOnSignals per signal. The zero-delay timer raises the signal from inside exec,
    // and the guard exits with 2 after 5 s if nothing else ends the loop.
    for (int signo : QuitOnSignals::kQuitSignals) {
        SCOPED_TRACE(signo);
        QuitOnSignals quit;
        ASSERT_TRUE(quit.isInstalled());
        bool timedOut = false;
        QTimer::singleShot(0, [signo] { ::raise(signo); });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            timedOut = true;
            QCoreApplication::exit(2);
        });
        guard.start(5000);
        EXPECT_EQ(QCoreApplication::exec(), 0);
        EXPECT_FALSE(timedOut);
    }
}

TEST(QuitOnSignals, ABrokenPipeEndsNothing) {
    // Once dropped, raising SIGPIPE leaves the process running, so the test reaches the pipe
    // steps.
    dropBrokenPipeSignals();
    ASSERT_EQ(::raise(SIGPIPE), 0);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    char byte = 0;
    // The read end is closed, so the write fails with EPIPE instead of ending the process.
    EXPECT_EQ(::write(fds[1], &byte, 1), -1);
    EXPECT_EQ(errno, EPIPE);
    ::close(fds[1]);
}

// Qt's own warning when the X server goes away runs the shutdown once, before Qt's
// exit; other warnings and a quit that already ran it do not.
TEST(ShutdownOnDisplayLoss, QtsLostConnectionWarningRunsTheShutdownOnce) {
    auto* app = QCoreApplication::instance();
    ASSERT_TRUE(app);
    int shutdowns = 0;
    QMetaObject::Connection counting =
        QObject::connect(app, &QCoreApplication::aboutToQuit, [&] { ++shutdowns; });
    {
        // Shutdowns are counted through aboutToQuit. A harmless warning leaves the count at 0, and
        // the second lost-connection warning does not add to it.
        ShutdownOnDisplayLoss watch(*app);
        qWarning("The X11 connection is fine");
        EXPECT_EQ(shutdowns, 0);
        qWarning("The X11 connection broke (error 1). Did the X11 server die?");
        EXPECT_EQ(shutdowns, 1);
        qWarning("The X11 connection broke (error 1). Did the X11 server die?");
        EXPECT_EQ(shutdowns, 1);
    }
    {
        // A loop that ended on its own has run the shutdown already.
        ShutdownOnDisplayLoss watch(*app);
        // The quit from the timer runs the shutdown itself, bringing the count to 2, and a later
        // warning adds nothing.
        QTimer::singleShot(0, [] { QCoreApplication::quit(); });
        QCoreApplication::exec();
        EXPECT_EQ(shutdowns, 2);
        qWarning("The X11 connection broke (error 1). Did the X11 server die?");
        EXPECT_EQ(shutdowns, 2);
    }
    // The lambda captures the local counter, so it must not stay connected to the application
    // after the test.
    QObject::disconnect(counting);
}
