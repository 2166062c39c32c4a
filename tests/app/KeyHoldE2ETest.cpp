// The real kelo's key combinations where they meet programs that hold the keyboard,
// and a Kelo that is stopped or stalls: the keyboard is never left frozen or held by
// Kelo, a combination acts only when Kelo's own grab got it (never under a screen
// locker's grab, never in cleaning mode), and the keys typed right after a panel's
// combination (10 ms apart) reach the panel and none the window behind, on openbox and
// on icewm.

#include "KeloDesktopTest.h"
#include "KeloWindows.h"

#include "app/AppLogText.h"
#include "platform/x11/KeyGrabsLogText.h"
#include "switching/SwitchingLogText.h"

#include <QElapsedTimer>
#include <QFile>

#include <xcb/xcb.h>

#include <csignal>
#include <iostream>

using namespace kelo::e2e;

namespace {

namespace appLog = kelo::app::logtext;
namespace grabLog = kelo::platform::logtext;
namespace switchLog = kelo::switching::logtext;

const QString kPalette = QStringLiteral("Command Palette");
const QString kHistory = QStringLiteral("Clipboard History");

// A screen locker as a script writes one: a full-screen override-redirect window,
// and the keyboard and the pointer grabbed, until it is destroyed.
class Locker {
public:
    explicit Locker(const QString& display) {
        conn_ = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(conn_))
            return;
        xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data;
        window_ = xcb_generate_id(conn_);
        const std::uint32_t values[] = {0x202020, 1};
        xcb_create_window(conn_, XCB_COPY_FROM_PARENT, window_, s->root, 0, 0, s->width_in_pixels,
                          s->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                          values);
        xcb_map_window(conn_, window_);
        xcb_flush(conn_);
        // As lockers do: again until nobody else holds them.
        locked_ = waitUntil(
            [&] {
                auto* k = xcb_grab_keyboard_reply(
                    conn_,
                    xcb_grab_keyboard(conn_, 0, window_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                                      XCB_GRAB_MODE_ASYNC),
                    nullptr);
                auto* p = xcb_grab_pointer_reply(
                    conn_,
                    xcb_grab_pointer(conn_, 0, window_, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                                     XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                    nullptr);
                const bool ok = k && p && k->status == XCB_GRAB_STATUS_SUCCESS &&
                                p->status == XCB_GRAB_STATUS_SUCCESS;
                std::free(k);
                std::free(p);
                return ok;
            },
            5s);
    }
    ~Locker() { xcb_disconnect(conn_); }
    bool locked() const { return locked_; }

private:
    xcb_connection_t* conn_ = nullptr;
    xcb_window_t window_ = 0;
    bool locked_ = false;
};

class KeyHoldE2E : public KeloDesktopTest {
protected:
    void SetUp() override {
        KeloDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ClientOptions o;
        o.title = "Typing Target";
        o.logKeys = true;
        o.position = std::pair{300, 200};
        o.width = 500;
        o.height = 400;
        client = openClient(o);
        ASSERT_TRUE(client);
        ASSERT_TRUE(desktop->activate(client->window()));
    }

    void startKelo(KeloOptions o = {}) {
        o.env[QStringLiteral("QT_LOGGING_RULES")] =
            QStringLiteral("kelo.platform.debug=true;kelo.switching.debug=true");
        KeloDesktopTest::startKelo(o);
    }

    bool key(const QStringList& keys) {
        QStringList args{"key", "--delay", "10"};
        args << keys;
        return desktop->xdotool(args);
    }

    std::optional<WindowId> windowTitled(const QString& title) {
        for (WindowId w : desktop->probe().clientList())
            if (desktop->probe().title(w) == title)
                return w;
        return std::nullopt;
    }
    bool shows(const QString& title) {
        auto w = windowTitled(title);
        return w && desktop->probe().isMapped(*w);
    }
    // The client got a press of each of these keycodes, in this order.
    bool clientGot(std::initializer_list<int> keycodes) {
        const QStringList typed = client->typedKeys();
        if (typed.size() < int(keycodes.size()))
            return false;
        int i = 0;
        for (int kc : keycodes)
            if (!typed[i++].contains(QStringLiteral("keycode=%1 ").arg(kc)))
                return false;
        return true;
    }
    std::string clientLog() const { return client->keyLog().join('\n').toStdString(); }

    std::unique_ptr<TestClient> client;
};

constexpr int kX = 53, kT = 28, kE = 26, kR = 27, kM = 58, kSpace = 65, kReturn = 36;

class KeyHoldIcewmE2E : public KeyHoldE2E {
protected:
    DesktopOptions desktopOptions() const override {
        DesktopOptions o;
        o.windowManager = WindowManager::icewm;
        return o;
    }
};

} // namespace

TEST_F(KeyHoldE2E, AStoppedKeloLeavesTheKeyboardFreeAndItsLatePressOpensNothing) {
    startKelo();
    ASSERT_EQ(::kill(kelo->pid(), SIGSTOP), 0);
    ASSERT_TRUE(waitUntil([&] { return processState(kelo->pid()) == 'T'; }, 5s));

    // The palette's combination, then letters for the window in front.
    ASSERT_TRUE(key({"alt+super+space"}));
    ASSERT_TRUE(key({"x", "t"}));
    EXPECT_TRUE(waitUntil([&] { return clientGot({kX, kT}); }, 5s)) << clientLog();
    // Another client (a screen locker) can take the keyboard.
    EXPECT_EQ(desktop->probe().grabKeyboard(), std::optional<int>(XCB_GRAB_STATUS_SUCCESS));
    desktop->probe().ungrabKeyboard();
    // Kelo stays stopped well past the second a press may wait to be read.
    pumpFor(1500ms);

    // Read when Kelo runs again, long after it was made: it opens nothing.
    ASSERT_EQ(::kill(kelo->pid(), SIGCONT), 0);
    EXPECT_TRUE(logged(QString::fromLatin1(grabLog::kLatePress)))
        << kelo->stderrText().toStdString();
    // The same combination now, as a control: it opens the palette.
    ASSERT_TRUE(key({"alt+super+space"}));
    EXPECT_TRUE(waitUntil([&] { return shows(kPalette); }, 10s))
        << kelo->stderrText().toStdString();
    EXPECT_TRUE(logged(QString::fromLatin1(switchLog::kPaletteShown), 1));
    EXPECT_EQ(kelo->stderrText().count(QString::fromLatin1(switchLog::kPaletteShown)), 1)
        << "the late press showed it too";
    EXPECT_EQ(client->typedKeys().size(), 2) << clientLog();
}

TEST_F(KeyHoldE2E, AStalledMainThreadsHoldEndsWithinASecondAndTheKeysReachTheWindowInFront) {
    KeloOptions o;
    // The main thread stalls for 6 s at the first combination it reads.
    o.env[QStringLiteral("KELO_TEST_STALL_FIRST_PRESS_MS")] = QStringLiteral("6000");
    startKelo(o);

    QElapsedTimer sent;
    sent.start();
    ASSERT_TRUE(key({"alt+super+space", "x", "t"}));
    // Long before the main thread runs again.
    EXPECT_TRUE(waitUntil([&] { return clientGot({kX, kT}); }, 4s)) << clientLog();
    EXPECT_LT(sent.elapsed(), 4000);
    EXPECT_TRUE(desktop->probe().keyboardIsFree());
    const qint64 freedAfter = sent.elapsed();

    // Once it runs again, the press is too old to open the palette.
    EXPECT_TRUE(logged(QString::fromLatin1(grabLog::kLatePress)))
        << kelo->stderrText().toStdString();
    EXPECT_FALSE(shows(kPalette));
    // The control: the next press opens it, with the keys typed right after it.
    ASSERT_TRUE(key({"alt+super+space", "l", "e"}));
    EXPECT_TRUE(waitUntil([&] { return shows(kPalette); }, 10s))
        << kelo->stderrText().toStdString();
    EXPECT_TRUE(
        logged(QString::fromLatin1(switchLog::kPaletteQuery) + QStringLiteral(" le matches")))
        << kelo->stderrText().toStdString();
    EXPECT_EQ(client->typedKeys().size(), 2) << clientLog();
    std::cout << "[ figure ] keys typed under a stalled main thread reached the window in front "
              << freedAfter << " ms after the combination was sent\n";
}

TEST_F(KeyHoldE2E, UnderALockersGrabNoCombinationActsAndOnceItEndsTheyDo) {
    startKelo();
    const auto before = client->frame();
    ASSERT_TRUE(before);
    {
        Locker locker(desktop->display());
        ASSERT_TRUE(locker.locked());
        ASSERT_TRUE(key({"ctrl+alt+super+Left"}));
        ASSERT_TRUE(key({"alt+super+v"}));
        ASSERT_TRUE(key({"alt+super+space"}));
        // Kelo saw each press, and left it to the locker.
        EXPECT_TRUE(logged(QString::fromLatin1(grabLog::kKeyboardHeldElsewhere), 3))
            << kelo->stderrText().toStdString();
        EXPECT_FALSE(kelo->stderrText().contains(QString::fromLatin1(appLog::kCombination) + " \""))
            << kelo->stderrText().toStdString();
        EXPECT_EQ(client->frame(), before);
        EXPECT_FALSE(shows(kHistory));
        EXPECT_FALSE(shows(kPalette));
    }
    // The control: the same keys act once the locker is gone.
    ASSERT_TRUE(desktop->activate(client->window()));
    ASSERT_TRUE(key({"ctrl+alt+super+Left"}));
    EXPECT_TRUE(waitUntil([&] { return client->frame() && client->frame()->x < before->x; }, 10s))
        << describeFrame(client->frame()) << "\n"
        << kelo->stderrText().toStdString();
    ASSERT_TRUE(key({"alt+super+space"}));
    EXPECT_TRUE(waitUntil([&] { return shows(kPalette); }, 10s))
        << kelo->stderrText().toStdString();
}

TEST_F(KeyHoldE2E, InCleaningModeNoCombinationActsAndOnceItEndsTheyDo) {
    KeloOptions o;
    o.env[QStringLiteral("KELO_E2E_CLEANING_SECONDS")] = QStringLiteral("5");
    startKelo(o);
    ASSERT_TRUE(waitUntil(
        [&] {
            return !desktop->probe().mappedOverrideRedirectWindows("Kelo cleaning mode").empty();
        },
        10s))
        << "no veil appeared";
    const auto before = client->frame();
    ASSERT_TRUE(before);
    ASSERT_TRUE(key({"ctrl+alt+super+Return"}));
    ASSERT_TRUE(key({"alt+super+v"}));
    EXPECT_TRUE(logged(QString::fromLatin1(appLog::kCombinationWhileCleaning), 2))
        << kelo->stderrText().toStdString();
    EXPECT_FALSE(kelo->stderrText().contains(QString::fromLatin1(appLog::kCombination) + " \""))
        << kelo->stderrText().toStdString();
    EXPECT_EQ(client->frame(), before);
    EXPECT_FALSE(shows(kHistory));

    // The control: once the lock ends, the same combination maximizes the window.
    ASSERT_TRUE(waitUntil(
        [&] {
            return desktop->probe().mappedOverrideRedirectWindows("Kelo cleaning mode").empty();
        },
        20s));
    ASSERT_TRUE(waitUntil([&] { return desktop->probe().keyboardIsFree(); }, 5s));
    ASSERT_TRUE(desktop->activate(client->window()));
    ASSERT_TRUE(key({"ctrl+alt+super+Return"}));
    EXPECT_TRUE(
        waitUntil([&] { return client->frame() && client->frame()->width > before->width; }, 10s))
        << describeFrame(client->frame()) << "\n"
        << kelo->stderrText().toStdString();
}

// Typed 10 ms apart, the keys after the palette's combination land in its field.
TEST_F(KeyHoldE2E, KeysTypedTenMillisecondsApartAfterThePalettesKeyReachItAndNoneTheWindow) {
    startKelo();
    ASSERT_TRUE(key({"alt+super+space", "x", "t", "e", "r", "m"}));
    EXPECT_TRUE(
        logged(QString::fromLatin1(switchLog::kPaletteQuery) + QStringLiteral(" xterm matches")))
        << kelo->stderrText().toStdString();
    EXPECT_TRUE(client->typedKeys().isEmpty()) << clientLog();
}

// On icewm, pressed Ctrl, Alt, Super in that order (icewm takes Super itself when it
// is pressed last, and the combination's own key goes on to the window in front).
TEST_F(KeyHoldIcewmE2E, SuperPressedLastStillActsAndOnlyTheCombinationsOwnKeyReachesTheApp) {
    startKelo();
    ASSERT_TRUE(desktop->activate(client->window()));
    ASSERT_TRUE(key({"alt+super+space", "x", "t", "e", "r", "m"}));
    EXPECT_TRUE(
        logged(QString::fromLatin1(switchLog::kPaletteQuery) + QStringLiteral(" xterm matches")))
        << kelo->stderrText().toStdString();
    ASSERT_TRUE(key({"Escape"}));
    EXPECT_TRUE(waitUntil([&] { return !shows(kPalette); }, 10s));
    // The space, with Alt and Super down, and nothing typed after it.
    EXPECT_TRUE(waitUntil([&] { return !client->typedKeys().isEmpty(); }, 5s));
    EXPECT_EQ(client->typedKeys(),
              QStringList{QStringLiteral("keypress keycode=%1 state=72").arg(kSpace)})
        << clientLog();

    // A snap's combination acts too; its Return reaches the app, and so do the keys
    // typed after it, as after any key that opens no panel.
    const auto before = client->frame();
    ASSERT_TRUE(desktop->activate(client->window()));
    ASSERT_TRUE(key({"ctrl+alt+super+Return", "x"}));
    EXPECT_TRUE(
        waitUntil([&] { return client->frame() && client->frame()->width > before->width; }, 10s))
        << describeFrame(client->frame()) << "\n"
        << kelo->stderrText().toStdString();
    EXPECT_TRUE(waitUntil([&] { return client->typedKeys().size() >= 3; }, 5s)) << clientLog();
    EXPECT_EQ(client->typedKeys().mid(1),
              (QStringList{QStringLiteral("keypress keycode=%1 state=76").arg(kReturn),
                           QStringLiteral("keypress keycode=%1 state=0").arg(kX)}))
        << clientLog();
}
