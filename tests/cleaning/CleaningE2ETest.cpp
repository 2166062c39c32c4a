// Cleaning mode in the real kelo on a private Xvfb + openbox desktop: keys typed
// through XTEST during a lock reach neither the focused client nor the window
// manager, the veils cover every monitor, the emergency chord and the "Unlock
// Now" button end the lock, and the keyboard comes back by itself even when
// kelo's main thread is stopped.

#include "DesktopTest.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <sys/ptrace.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

using namespace kelo::e2e;

namespace {

const QString kVeilTitle = QStringLiteral("Kelo cleaning mode");

std::string show(const XRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

// Stops one thread of another process (here kelo's main thread) while its other
// threads run on: ptrace's interrupt stops only the thread it names, unlike
// SIGSTOP, which stops the whole process. Lets it go again when destroyed.
class ThreadStall {
public:
    explicit ThreadStall(pid_t tid) : tid_(tid) {
        if (::ptrace(PTRACE_SEIZE, tid_, nullptr, nullptr) != 0) {
            error_ = std::strerror(errno);
            return;
        }
        seized_ = true;
        int status = 0;
        if (::ptrace(PTRACE_INTERRUPT, tid_, nullptr, nullptr) != 0 ||
            ::waitpid(tid_, &status, __WALL) != tid_ || !WIFSTOPPED(status)) {
            error_ = "the thread did not stop";
            return;
        }
        stopped_ = true;
    }
    ~ThreadStall() {
        if (seized_)
            ::ptrace(PTRACE_DETACH, tid_, nullptr, nullptr);
    }
    bool stopped() const { return stopped_; }
    const std::string& error() const { return error_; }

private:
    pid_t tid_;
    bool seized_ = false;
    bool stopped_ = false;
    std::string error_;
};

class CleaningE2E : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (KeloApp::binaryPath().isEmpty())
            GTEST_SKIP() << "kelo is not built";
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

    std::optional<WindowId> windowTitled(const QString& title) {
        for (WindowId w : desktop->probe().clientList())
            if (desktop->probe().title(w) == title)
                return w;
        return std::nullopt;
    }

    std::unique_ptr<TestClient> client;
    std::unique_ptr<KeloApp> kelo;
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
    ASSERT_TRUE(startKeloLocking(4));
    ASSERT_TRUE(waitForVeils(1)) << "no veil appeared";
    for (const char* keys : {"a", "Return", "ctrl+alt+Left", "super+F9", "alt+Tab", "BackSpace"})
        ASSERT_TRUE(typed(keys));
    pumpFor(500ms);
    EXPECT_EQ(client->keyPressCount(), 0) << qPrintable(client->keyLog().join('\n'));
    EXPECT_FALSE(QFile::exists(marker())) << "the window manager's binding fired";
    EXPECT_FALSE(desktop->probe().keyboardIsFree());

    // The countdown ends the lock: the veil goes and the keys arrive again.
    EXPECT_TRUE(waitUntil([&] { return veils().empty(); }, 10s));
    EXPECT_TRUE(waitUntil([&] { return desktop->probe().keyboardIsFree(); }, 5s));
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

    const auto pressed = std::chrono::steady_clock::now();
    ASSERT_TRUE(typed("super+alt+Escape"));
    EXPECT_TRUE(waitUntil([&] { return desktop->probe().keyboardIsFree(); }, 3s));
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, 3s);
    EXPECT_TRUE(waitUntil([&] { return veils().empty(); }, 5s));
    EXPECT_EQ(client->keyPressCount(), 0);
    ASSERT_TRUE(typed("c"));
    EXPECT_TRUE(waitUntil([&] { return client->keyPressCount() == 1; }));
    EXPECT_TRUE(kelo->isRunning());
}

TEST_F(CleaningTwoMonitorsE2E, AVeilCoversEveryMonitorAndEitherButtonUnlocks) {
    ASSERT_TRUE(startKeloLocking(120));
    ASSERT_TRUE(waitForVeils(2)) << veils().size() << " veils";
    auto shown = veils();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], (XRect{0, 0, 1920, 1080})) << show(shown[0]);
    EXPECT_EQ(shown[1], (XRect{1920, 0, 1280, 1024})) << show(shown[1]);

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

TEST_F(CleaningE2E, TheKeyboardComesBackByItselfWhileKelosMainThreadIsStopped) {
    ASSERT_TRUE(startKeloLocking(3));
    ASSERT_TRUE(waitForVeils(1));
    const auto locked = std::chrono::steady_clock::now();
    {
        ThreadStall stall(kelo->pid());
        if (!stall.stopped() && stall.error() == std::strerror(EPERM))
            GTEST_SKIP() << "this machine does not allow ptrace";
        ASSERT_TRUE(stall.stopped()) << stall.error();
        // No countdown runs now; only the lock's own deadline (3 s + 5 s) is left.
        const bool free = waitUntil([&] { return desktop->probe().keyboardIsFree(); }, 20s);
        const auto took = std::chrono::steady_clock::now() - locked;
        EXPECT_TRUE(free);
        EXPECT_GE(took, 5s) << "freed before the deadline: the stopped main thread did it?";
        EXPECT_LT(took, 12s);
        ASSERT_TRUE(typed("d"));
        EXPECT_TRUE(waitUntil([&] { return client->keyPressCount() == 1; }));
    }
    // Running again, kelo takes the veil down and carries on.
    EXPECT_TRUE(waitUntil([&] { return veils().empty(); }, 5s));
    EXPECT_TRUE(kelo->isRunning());
}

TEST_F(CleaningE2E, TheChordUnlocksAtOnceWhileKelosMainThreadIsStopped) {
    ASSERT_TRUE(startKeloLocking(120));
    ASSERT_TRUE(waitForVeils(1));
    {
        ThreadStall stall(kelo->pid());
        if (!stall.stopped() && stall.error() == std::strerror(EPERM))
            GTEST_SKIP() << "this machine does not allow ptrace";
        ASSERT_TRUE(stall.stopped()) << stall.error();
        EXPECT_FALSE(desktop->probe().keyboardIsFree());
        ASSERT_TRUE(typed("super+alt+Escape"));
        EXPECT_TRUE(waitUntil([&] { return desktop->probe().keyboardIsFree(); }, 3s));
    }
    EXPECT_TRUE(waitUntil([&] { return veils().empty(); }, 5s));
    EXPECT_TRUE(kelo->isRunning());
}

TEST_F(CleaningE2E, AKeyboardHeldByAnotherClientIsAskedForAgainThenTheAlertSaysSo) {
    // Held until kelo has asked once: the retry takes it.
    ASSERT_EQ(desktop->probe().grabKeyboard(), XCB_GRAB_STATUS_SUCCESS);
    ASSERT_TRUE(startKeloLocking(60));
    ASSERT_TRUE(
        waitUntil([&] { return kelo->stderrText().contains("held elsewhere, asking again"); }, 10s))
        << qPrintable(kelo->stderrText());
    desktop->probe().ungrabKeyboard();
    EXPECT_TRUE(waitForVeils(1, 5s));
    EXPECT_FALSE(windowTitled("Couldn't Lock the Keyboard"));
    kelo->stop();

    // Held for good: after the retries, the alert.
    ASSERT_EQ(desktop->probe().grabKeyboard(), XCB_GRAB_STATUS_SUCCESS);
    ASSERT_TRUE(kelo->start());
    ASSERT_TRUE(waitUntil(
        [&] { return kelo->stderrText().count("held elsewhere, asking again") == 2; }, 10s));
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
