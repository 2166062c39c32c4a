// Cleaning mode in the real kelo on a private Xvfb + openbox desktop: keys typed
// through XTEST during a lock reach neither the focused client nor the window
// manager, the veils cover every monitor, the emergency chord and the "Unlock
// Now" button end the lock, and the keyboard and the desktop come back by
// themselves, at the deadline or on the chord, whatever stops kelo: the whole
// process, its main thread or its lock thread.

#include "KeloDesktopTest.h"

#include "cleaning/CleaningLogText.h"
#include "platform/x11/LockLogText.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <sys/ptrace.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ostream>

using namespace kelo::e2e;

namespace {

const QString kVeilTitle = QStringLiteral("Kelo cleaning mode");
const QString kWatchdog = QStringLiteral("kelo-lock-watchdog");

namespace lockLog = kelo::platform::logtext;
namespace cleaningLog = kelo::cleaning::logtext;

// Kelo's lines that say which part of it saw the lock end and how long it was to last:
// the keyboard comes free either way, and only the log says who freed it.
const QString kChordUnlocked = QString::fromLatin1(lockLog::kChordUnlocked);
const QString kDeadlineFreed =
    QStringLiteral("%1 %2 %3")
        .arg(QLatin1String(lockLog::kWatchdog), QLatin1String(lockLog::kDeadline),
             QLatin1String(lockLog::kKeloDidNotEnd));
const QString kCleaningUnlocked =
    QStringLiteral("kelo.cleaning: ") + QLatin1String(cleaningLog::kUnlocked);
const QString kAskingAgain = QString::fromLatin1(cleaningLog::kAskingAgain);

// What a test stops of kelo while its lock is on.
enum class Stopped {
    Process,    // SIGSTOP: every thread, as a frozen or swapped-out program
    MainThread, // the event loop: no countdown, no "Unlock Now", no veil taken down
    LockThread, // the thread holding the grab, as when it waits for a lock the
                // stopped main thread holds
};

std::string stoppedName(const ::testing::TestParamInfo<Stopped>& info) {
    switch (info.param) {
    case Stopped::Process:
        return "Process";
    case Stopped::MainThread:
        return "MainThread";
    case Stopped::LockThread:
        return "LockThread";
    }
    return "?";
}

void PrintTo(Stopped how, std::ostream* os) {
    *os << stoppedName(::testing::TestParamInfo<Stopped>(how, 0));
}

// The thread of `pid` the system lists as `name`, or -1.
pid_t threadNamed(pid_t pid, const QByteArray& name) {
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            return pid_t(tid.toInt());
    }
    return -1;
}

// Stops kelo one of three ways and lets it go again when destroyed. A thread is
// stopped through ptrace's interrupt, which stops only the thread it names, unlike
// SIGSTOP, which stops the whole process.
class KeloStall {
public:
    KeloStall(pid_t pid, Stopped how) : pid_(pid), how_(how) {
        if (how == Stopped::Process) {
            if (::kill(pid, SIGSTOP) != 0) {
                error_ = std::strerror(errno);
                return;
            }
            sent_ = true;
            stopped_ = waitUntil([&] { return processState(pid) == 'T'; }, 5s);
            if (!stopped_)
                error_ = "the process did not stop";
            return;
        }
        tid_ = how == Stopped::MainThread ? pid : threadNamed(pid, "kelo-lock");
        if (tid_ < 0) {
            error_ = "kelo has no lock thread";
            return;
        }
        if (::ptrace(PTRACE_SEIZE, tid_, nullptr, nullptr) != 0) {
            error_ = std::strerror(errno);
            return;
        }
        sent_ = true;
        int status = 0;
        if (::ptrace(PTRACE_INTERRUPT, tid_, nullptr, nullptr) != 0 ||
            ::waitpid(tid_, &status, __WALL) != tid_ || !WIFSTOPPED(status)) {
            error_ = "the thread did not stop";
            return;
        }
        stopped_ = true;
    }
    ~KeloStall() { release(); }
    void release() {
        if (!sent_)
            return;
        sent_ = false;
        if (how_ == Stopped::Process)
            ::kill(pid_, SIGCONT);
        else
            ::ptrace(PTRACE_DETACH, tid_, nullptr, nullptr);
    }
    bool stopped() const { return stopped_; }
    bool notAllowed() const { return !stopped_ && error_ == std::strerror(EPERM); }
    const std::string& error() const { return error_; }

private:
    pid_t pid_;
    Stopped how_;
    pid_t tid_ = -1;
    bool sent_ = false;
    bool stopped_ = false;
    std::string error_;
};

class CleaningE2E : public KeloDesktopTest {
protected:
    void SetUp() override {
        KeloDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ClientOptions o;
        o.title = "Typing Target";
        o.logKeys = true;
        client = openClient(o);
        ASSERT_TRUE(client);
        ASSERT_TRUE(desktop->activate(client->window()));
    }

    // The real kelo, starting a lock of `seconds` once launched.
    bool startKeloLocking(int seconds) {
        KeloOptions o;
        o.env[QStringLiteral("KELO_E2E_CLEANING_SECONDS")] = QString::number(seconds);
        kelo = desktop->startKelo(o);
        return kelo != nullptr;
    }

    std::vector<XRect> veils() {
        std::vector<XRect> out;
        for (WindowId w : desktop->probe().mappedOverrideRedirectWindows(kVeilTitle))
            if (auto r = desktop->probe().frameOf(w))
                out.push_back(*r);
        std::sort(out.begin(), out.end(), [](const XRect& a, const XRect& b) { return a.x < b.x; });
        return out;
    }

    bool waitForVeils(std::size_t count, std::chrono::milliseconds timeout = 10s) {
        return waitUntil([&] { return veils().size() == count; }, timeout);
    }

    bool typed(const QString& keys) { return desktop->xdotool({"key", keys}); }

    // The lock watchdogs running on this desktop.
    std::vector<pid_t> watchdogs() { return processesOnDisplay(kWatchdog, desktop->display()); }

    // Waits until another client can take the keyboard. When it cannot, the message
    // says how the server answered (1: another client holds a grab, 3: the keyboard is
    // frozen) and where kelo's lock thread was.
    ::testing::AssertionResult keyboardFreedWithin(std::chrono::milliseconds timeout) {
        std::optional<int> status;
        const bool free = waitUntil(
            [&] {
                status = desktop->probe().grabKeyboard();
                if (status != XCB_GRAB_STATUS_SUCCESS)
                    return false;
                desktop->probe().ungrabKeyboard();
                return true;
            },
            timeout);
        if (free)
            return ::testing::AssertionSuccess();
        auto read = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray("?");
        };
        const pid_t lockThread = threadNamed(kelo->pid(), "kelo-lock");
        const QString task = QStringLiteral("/proc/%1/task/%2/").arg(kelo->pid()).arg(lockThread);
        return ::testing::AssertionFailure()
               << "the keyboard is still held: the grab answers " << status.value_or(-1)
               << "; kelo's lock thread " << lockThread << " is in state "
               << processState(lockThread) << ", waiting in "
               << read(task + QStringLiteral("wchan")).toStdString() << " (system call "
               << read(task + QStringLiteral("syscall")).toStdString() << ")";
    }

    std::optional<WindowId> windowTitled(const QString& title) {
        for (WindowId w : desktop->probe().clientList())
            if (desktop->probe().title(w) == title)
                return w;
        return std::nullopt;
    }

    std::unique_ptr<TestClient> client;
};

// A window-manager binding that leaves a file behind when it fires.
class CleaningWithBindingE2E : public CleaningE2E {
protected:
    DesktopOptions desktopOptions() const override {
        DesktopOptions o;
        o.windowManagerKeyBindings =
            QStringLiteral("<keybind key=\"W-F9\"><action name=\"Execute\"><command>touch %1"
                           "</command></action></keybind>")
                .arg(marker());
        return o;
    }
    QString marker() const { return scratch.filePath(QStringLiteral("wm-binding-fired")); }
    QTemporaryDir scratch;
};

class CleaningTwoMonitorsE2E : public CleaningE2E {
protected:
    DesktopOptions desktopOptions() const override { return DesktopOptions::sideBySideMonitors(); }
};

} // namespace

TEST_F(CleaningWithBindingE2E, KeysReachNoClientAndNoWindowManagerBindingUntilTheLockEnds) {
    ASSERT_TRUE(startKeloLocking(15));
    ASSERT_TRUE(waitForVeils(1)) << "no veil appeared";
    for (const char* keys : {"a", "Return", "ctrl+alt+Left", "super+F9", "alt+Tab", "BackSpace"})
        ASSERT_TRUE(typed(keys));
    pumpFor(500ms);
    EXPECT_EQ(client->keyPressCount(), 0) << qPrintable(client->keyLog().join('\n'));
    EXPECT_FALSE(QFile::exists(marker())) << "the window manager's binding fired";
    EXPECT_FALSE(desktop->probe().keyboardIsFree());

    // The countdown ends the lock: the veil goes, the keys arrive again, and the
    // lock's watchdog leaves with it.
    EXPECT_TRUE(waitUntil([&] { return veils().empty(); }, 25s));
    EXPECT_TRUE(waitUntil([&] { return desktop->probe().keyboardIsFree(); }, 5s));
    EXPECT_TRUE(waitUntil([&] { return watchdogs().empty(); }, 5s));
    ASSERT_TRUE(typed("b"));
    EXPECT_TRUE(waitUntil([&] { return client->keyPressCount() == 1; }));
    // The binding works, so its silence during the lock meant something.
    ASSERT_TRUE(typed("super+F9"));
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(marker()); }));
    EXPECT_TRUE(kelo->isRunning());
}

TEST_F(CleaningE2E, TheEmergencyChordUnlocksAtOnce) {
    ASSERT_TRUE(startKeloLocking(120));
    ASSERT_TRUE(waitForVeils(1));
    ASSERT_TRUE(typed("Escape"));
    ASSERT_TRUE(typed("super+Escape"));
    pumpFor(300ms);
    EXPECT_FALSE(desktop->probe().keyboardIsFree());

    // At once: seconds, where the lock's own end is 125 s away. Kelo's own lock
    // thread ends it, not the watchdog a second later.
    ASSERT_TRUE(typed("super+alt+Escape"));
    EXPECT_TRUE(keyboardFreedWithin(5s));
    EXPECT_TRUE(waitUntil([&] { return kelo->stderrText().contains(kChordUnlocked); }, 5s))
        << qPrintable(kelo->stderrText());
    EXPECT_TRUE(waitUntil([&] { return veils().empty(); }, 5s));
    EXPECT_EQ(client->keyPressCount(), 0);
    ASSERT_TRUE(typed("c"));
    EXPECT_TRUE(waitUntil([&] { return client->keyPressCount() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return watchdogs().empty(); }, 5s));
    EXPECT_TRUE(kelo->isRunning());
}

TEST_F(CleaningTwoMonitorsE2E, AVeilCoversEveryMonitorAndEitherButtonUnlocks) {
    ASSERT_TRUE(startKeloLocking(120));
    ASSERT_TRUE(waitForVeils(2)) << veils().size() << " veils";
    auto shown = veils();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], (XRect{0, 0, 1920, 1080})) << describeFrame(shown[0]);
    EXPECT_EQ(shown[1], (XRect{1920, 0, 1280, 1024})) << describeFrame(shown[1]);

    // What the user sees: dark sheets over both monitors, the client hidden, and
    // the countdown's text and ring drawn on each veil. A veil is dark as soon as
    // it is mapped; its content follows with the first frame Qt renders, so the
    // whole picture is waited for.
    QImage shot;
    auto brightIn = [&](int x0, int y0, int x1, int y1) {
        int bright = 0;
        for (int y = y0; y < y1; y += 2)
            for (int x = x0; x < x1; x += 2)
                bright += qGray(shot.pixel(x, y)) > 160;
        return bright;
    };
    auto complete = [&] {
        return !shot.isNull() && qGray(shot.pixel(960, 1079)) < 40 &&
               qGray(shot.pixel(2560, 1000)) < 40 && qGray(shot.pixel(300, 250)) < 40 &&
               brightIn(860, 360, 1060, 720) > 50 && brightIn(2460, 332, 2660, 692) > 50;
    };
    EXPECT_TRUE(waitUntil(
        [&] {
            shot = desktop->screenshot();
            return complete();
        },
        5s));
    ASSERT_FALSE(shot.isNull());
    EXPECT_LT(qGray(shot.pixel(960, 1079)), 40);
    EXPECT_LT(qGray(shot.pixel(2560, 1000)), 40);
    EXPECT_LT(qGray(shot.pixel(300, 250)), 40);
    EXPECT_GT(brightIn(860, 360, 1060, 720), 50);
    EXPECT_GT(brightIn(2460, 332, 2660, 692), 50);
    const QString dir = Desktop::artifactsDir();
    QDir().mkpath(dir);
    shot.save(dir + QStringLiteral("/cleaning-veil-two-monitors.png"));

    // The "Unlock Now" capsule on the second monitor: a run of its faint grey
    // fill, found below the title on the veil's centre line (left of the label).
    const int cx = 1920 + 1280 / 2 - 48, cy = 1024 / 2;
    int runStart = -1, runEnd = -1;
    for (int y = cy + 40, run = 0; y < cy + 300 && runEnd < 0; ++y) {
        const int g = qGray(shot.pixel(cx, y));
        run = (g >= 22 && g <= 60) ? run + 1 : 0;
        if (run == 1)
            runStart = y;
        if (run >= 20 && (y + 1 >= cy + 300 || qGray(shot.pixel(cx, y + 1)) < 22))
            runEnd = y;
    }
    ASSERT_GT(runEnd, 0) << "no button found on the second veil";
    ASSERT_TRUE(desktop->xdotool(
        {"mousemove", QString::number(cx + 48), QString::number((runStart + runEnd) / 2)}));
    ASSERT_TRUE(desktop->xdotool({"click", "1"}));
    EXPECT_TRUE(waitUntil([&] { return veils().empty(); }, 5s)) << "both veils go";
    EXPECT_TRUE(waitUntil([&] { return desktop->probe().keyboardIsFree(); }, 3s));
}

class CleaningStoppedE2E : public CleaningE2E, public ::testing::WithParamInterface<Stopped> {};

INSTANTIATE_TEST_SUITE_P(Kelo, CleaningStoppedE2E,
                         ::testing::Values(Stopped::Process, Stopped::MainThread,
                                           Stopped::LockThread),
                         stoppedName);

// No countdown runs, nothing of kelo may act: only the lock's deadline (15 s + 5 s)
// is left, kept by the watchdog outside kelo's process. The veils go with the
// keyboard, so the desktop can be used again before kelo runs.
TEST_P(CleaningStoppedE2E, AtTheDeadlineTheKeyboardAndTheDesktopComeBack) {
    ASSERT_TRUE(startKeloLocking(15));
    ASSERT_TRUE(waitForVeils(1));
    const auto locked = std::chrono::steady_clock::now();
    {
        KeloStall stall(kelo->pid(), GetParam());
        if (stall.notAllowed())
            GTEST_SKIP() << "this machine does not allow ptrace";
        ASSERT_TRUE(stall.stopped()) << stall.error();
        const bool free = waitUntil([&] { return desktop->probe().keyboardIsFree(); }, 45s);
        const auto took = std::chrono::steady_clock::now() - locked;
        EXPECT_TRUE(free);
        EXPECT_GE(took, 10s) << "freed long before the deadline";
        EXPECT_LT(took, 35s);
        EXPECT_TRUE(waitUntil([&] { return veils().empty(); }, 10s)) << "the veil stays";
        ASSERT_TRUE(typed("d"));
        EXPECT_TRUE(waitUntil([&] { return client->keyPressCount() == 1; }));
        EXPECT_TRUE(waitUntil([&] { return watchdogs().empty(); }, 10s));
        EXPECT_TRUE(kelo->stderrText().contains(kDeadlineFreed)) << qPrintable(kelo->stderrText());
    }
    // Running again, kelo finds the lock ended and carries on.
    EXPECT_TRUE(waitUntil([&] { return kelo->stderrText().contains(kCleaningUnlocked); }, 10s));
    EXPECT_TRUE(veils().empty());
    EXPECT_TRUE(kelo->isRunning());
}

// The chord frees the keyboard at once whichever part of kelo cannot run: a
// stopped main thread may hold a lock (the allocator's) that the lock thread waits
// for, so the watchdog, which sees the keys through XInput, frees it a moment
// later when kelo did not.
TEST_P(CleaningStoppedE2E, TheChordFreesTheKeyboardAndTheDesktopAtOnce) {
    ASSERT_TRUE(startKeloLocking(120));
    ASSERT_TRUE(waitForVeils(1));
    {
        KeloStall stall(kelo->pid(), GetParam());
        if (stall.notAllowed())
            GTEST_SKIP() << "this machine does not allow ptrace";
        ASSERT_TRUE(stall.stopped()) << stall.error();
        EXPECT_FALSE(desktop->probe().keyboardIsFree());
        ASSERT_TRUE(typed("super+alt+Escape"));
        EXPECT_TRUE(keyboardFreedWithin(5s));
        EXPECT_TRUE(waitUntil([&] { return veils().empty(); }, 5s)) << "the veil stays";
        ASSERT_TRUE(typed("e"));
        EXPECT_TRUE(waitUntil([&] { return client->keyPressCount() == 1; }));
    }
    EXPECT_TRUE(waitUntil([&] { return kelo->stderrText().contains(kCleaningUnlocked); }, 10s));
    EXPECT_TRUE(veils().empty());
    EXPECT_TRUE(waitUntil([&] { return watchdogs().empty(); }, 10s));
    EXPECT_TRUE(kelo->isRunning());
}

// The server drops a dead client's grab at once; the watchdog leaves with kelo.
TEST_F(CleaningE2E, AKilledKeloFreesTheKeyboardAtOnceAndItsWatchdogLeaves) {
    ASSERT_TRUE(startKeloLocking(120));
    ASSERT_TRUE(waitForVeils(1));
    EXPECT_EQ(watchdogs().size(), 1u);
    ASSERT_EQ(::kill(kelo->pid(), SIGKILL), 0);
    EXPECT_TRUE(waitUntil([&] { return desktop->probe().keyboardIsFree(); }, 3s));
    EXPECT_TRUE(waitUntil([&] { return veils().empty(); }, 5s));
    EXPECT_TRUE(waitUntil([&] { return watchdogs().empty(); }, 5s));
    ASSERT_TRUE(typed("f"));
    EXPECT_TRUE(waitUntil([&] { return client->keyPressCount() == 1; }));
}

// The test entry locks no longer and no shorter than a user could choose.
TEST_F(CleaningE2E, TheTestEntryKeepsToTheSettingsRange) {
    const std::vector<std::pair<int, int>> cases = {{100000, 300}, {3, 15}, {120, 120}};
    for (const auto& [asked, seconds] : cases) {
        SCOPED_TRACE(asked);
        ASSERT_TRUE(startKeloLocking(asked));
        ASSERT_TRUE(waitForVeils(1));
        // The controller says so right after it has shown the veils.
        const QString countdown =
            QStringLiteral("%1 %2 s").arg(QLatin1String(cleaningLog::kLockedFor)).arg(seconds);
        EXPECT_TRUE(waitUntil([&] { return kelo->stderrText().contains(countdown); }, 5s))
            << qPrintable(kelo->stderrText());
        EXPECT_TRUE(kelo->stderrText().contains(QStringLiteral("%1 %2 ms")
                                                    .arg(QLatin1String(lockLog::kLockedAtMost))
                                                    .arg((seconds + 5) * 1000)))
            << qPrintable(kelo->stderrText());
        ASSERT_TRUE(typed("super+alt+Escape"));
        EXPECT_TRUE(waitUntil([&] { return veils().empty(); }, 5s));
        kelo->stop();
    }
}

// `cmake --install` into a fresh prefix: the installed kelo finds its installed
// watchdog, so it locks.
TEST_F(CleaningE2E, AnInstalledKeloLocksWithTheInstalledWatchdog) {
    QTemporaryDir prefix;
    QProcess install;
    install.start(QStringLiteral(KELO_CMAKE),
                  {QStringLiteral("--install"), QStringLiteral(KELO_BUILD_DIR),
                   QStringLiteral("--prefix"), prefix.path()});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
    ASSERT_TRUE(QFileInfo(prefix.filePath("libexec/kelo/kelo-lock-watchdog")).isExecutable());

    KeloOptions o;
    o.program = prefix.filePath(QStringLiteral("bin/kelo"));
    o.env[QStringLiteral("KELO_E2E_CLEANING_SECONDS")] = QStringLiteral("60");
    kelo = desktop->startKelo(o);
    ASSERT_TRUE(kelo);
    ASSERT_TRUE(waitForVeils(1)) << qPrintable(kelo->stderrText());
    EXPECT_FALSE(desktop->probe().keyboardIsFree());
    EXPECT_EQ(watchdogs().size(), 1u);
    ASSERT_TRUE(typed("super+alt+Escape"));
    EXPECT_TRUE(waitUntil([&] { return desktop->probe().keyboardIsFree(); }, 3s));
    EXPECT_TRUE(waitUntil([&] { return watchdogs().empty(); }, 5s));
}

TEST_F(CleaningE2E, AKeyboardHeldByAnotherClientIsAskedForAgainThenTheAlertSaysSo) {
    // Held until kelo has asked once: the retry takes it.
    ASSERT_EQ(desktop->probe().grabKeyboard(), XCB_GRAB_STATUS_SUCCESS);
    ASSERT_TRUE(startKeloLocking(60));
    ASSERT_TRUE(waitUntil([&] { return kelo->stderrText().contains(kAskingAgain); }, 10s))
        << qPrintable(kelo->stderrText());
    desktop->probe().ungrabKeyboard();
    EXPECT_TRUE(waitForVeils(1, 5s));
    EXPECT_FALSE(windowTitled("Couldn't Lock the Keyboard"));
    kelo->stop();

    // Held for good: after the retries, the alert.
    ASSERT_EQ(desktop->probe().grabKeyboard(), XCB_GRAB_STATUS_SUCCESS);
    ASSERT_TRUE(kelo->start());
    ASSERT_TRUE(waitUntil([&] { return kelo->stderrText().count(kAskingAgain) == 2; }, 10s));
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_TRUE(
        waitUntil([&] { return windowTitled("Couldn't Lock the Keyboard").has_value(); }, 10s));
    EXPECT_GE(std::chrono::steady_clock::now() - asked, 500ms) << "no retry before the alert";
    EXPECT_TRUE(veils().empty());
    // Wide enough for its explanation on one line, so the window manager has the
    // room to show the whole title (a box as wide as its main text, about 240
    // pixels, leaves it "Couldn't L… Keyboard").
    if (auto alert = windowTitled("Couldn't Lock the Keyboard")) {
        auto rect = desktop->probe().clientRect(*alert);
        ASSERT_TRUE(rect);
        EXPECT_GE(rect->width, 400) << rect->width << "x" << rect->height;
    }
    QImage shot = desktop->screenshot();
    shot.save(Desktop::artifactsDir() + QStringLiteral("/cleaning-refused-alert.png"));
    desktop->probe().ungrabKeyboard();
}

// A session Kelo cannot lock at all (here a Wayland one): the alert says so in this
// desktop's words, titled as the desktop notice is, and nothing locks.
TEST_F(CleaningE2E, ADesktopKeloCannotLockGetsAnAlertInItsOwnWords) {
    KeloOptions o;
    o.env[QStringLiteral("XDG_SESSION_TYPE")] = QStringLiteral("wayland");
    o.env[QStringLiteral("KELO_E2E_CLEANING_SECONDS")] = QStringLiteral("15");
    kelo = desktop->startKelo(o);
    ASSERT_TRUE(kelo);
    std::optional<WindowId> alert;
    ASSERT_TRUE(waitUntil(
        [&] { return (alert = windowTitled("Desktop Support Missing")).has_value(); }, 10s))
        << qPrintable(kelo->stderrText());
    EXPECT_TRUE(
        kelo->stderrText().contains("cleaning mode not started: \"Desktop Support Missing\""))
        << qPrintable(kelo->stderrText());
    EXPECT_FALSE(windowTitled("Accessibility Permission Required"));
    EXPECT_TRUE(veils().empty());
    EXPECT_TRUE(desktop->probe().keyboardIsFree());
    // Its one button, the default, closes it.
    ASSERT_TRUE(desktop->activate(*alert));
    ASSERT_TRUE(typed("Return"));
    EXPECT_TRUE(
        waitUntil([&] { return !windowTitled("Desktop Support Missing").has_value(); }, 5s));
    EXPECT_TRUE(kelo->isRunning());
}
