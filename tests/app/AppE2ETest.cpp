// The real kelo on a private Xvfb + openbox desktop with real X clients: key
// combinations pressed through XTEST move real windows.

#include "DesktopTest.h"
#include "KeloWindows.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cmath>

using namespace kelo::e2e;

namespace {

// 1920 x 1080 with no dock: the working area with the default gap of 8 is
// (8, 8, 1904, 1064), so a half is 952 - 4 = 948 wide.
constexpr int kGap = 8;
constexpr double kWorkW = 1920 - 2 * kGap;
constexpr double kWorkH = 1080 - 2 * kGap;

bool near(const std::optional<XRect>& r, double x, double y, double w, double h) {
    return r && std::abs(r->x - x) <= 1 && std::abs(r->y - y) <= 1 && std::abs(r->width - w) <= 1 &&
           std::abs(r->height - h) <= 1;
}

std::string show(const std::optional<XRect>& r) {
    if (!r)
        return "none";
    return std::to_string(r->x) + "," + std::to_string(r->y) + " " + std::to_string(r->width) +
           "x" + std::to_string(r->height);
}

// Kelo's mapped managed window (the permission notice in these tests).
std::optional<WindowId> mappedKeloClient(XProbe& probe) {
    for (WindowId w : probe.clientList()) {
        auto cls = probe.propertyBytes(w, "WM_CLASS");
        if (cls && cls->startsWith("kelo") && probe.isMapped(w))
            return w;
    }
    return std::nullopt;
}

// The INI text QSettings writes for a shortcutMap value (binary data).
QString iniWithShortcutMap(const QByteArray& json) {
    QTemporaryDir dir;
    QString path = dir.filePath("Kelo.conf");
    {
        QSettings s(path, QSettings::IniFormat);
        s.setValue("shortcutMap", json);
    }
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class AppE2E : public DesktopTest {
protected:
    std::unique_ptr<TestClient> front, back;
    std::unique_ptr<KeloApp> kelo;

    void SetUp() override {
        DesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (KeloApp::binaryPath().isEmpty())
            GTEST_SKIP() << "kelo is not built";
        ClientOptions b;
        b.title = "Back";
        b.wmClass = "BackApp";
        b.position = std::pair{600, 300};
        back = openClient(b);
        ClientOptions f;
        f.title = "Front";
        f.wmClass = "FrontApp";
        f.logKeys = true;
        front = openClient(f);
        ASSERT_TRUE(front && back);
        ASSERT_TRUE(
            desktop->xdotool({"windowactivate", "--sync", QString::number(front->window())}));
        ASSERT_TRUE(waitUntil([&] { return desktop->probe().activeWindow() == front->window(); }));
    }

    void startKelo(KeloOptions options = {}) {
        options.env["QT_LOGGING_RULES"] = "kelo.app.debug=true";
        kelo = desktop->startKelo(options);
        ASSERT_TRUE(kelo);
        // The whole launch has run once it says so (the hotkeys are ready before).
        ASSERT_TRUE(waitUntil(
            [&] {
                return kelo->stderrText().contains("listening for key combinations") &&
                       kelo->stderrText().contains("Kelo is running");
            },
            10s))
            << kelo->stderrText().toStdString();
    }

    bool key(const QString& combo) { return desktop->xdotool({"key", combo}); }
};

} // namespace

TEST_F(AppE2E, LeftHalfPlacesTheWindowAndItsPartnerAndRepeatCycles) {
    startKelo();
    int keysBefore = front->keyPressCount();
    ASSERT_TRUE(key("ctrl+alt+Left"));
    EXPECT_TRUE(waitUntil([&] { return near(front->frame(), 8, 8, 948, kWorkH); }))
        << show(front->frame());
    EXPECT_TRUE(waitUntil([&] { return near(back->frame(), 964, 8, 948, kWorkH); }))
        << show(back->frame());
    // The key-down also reached the focused client.
    EXPECT_TRUE(waitUntil([&] { return front->keyPressCount() > keysBefore; }));
    EXPECT_TRUE(front->keyLog().join('\n').contains("keycode=113"))
        << front->keyLog().join('\n').toStdString();

    ASSERT_TRUE(key("ctrl+alt+Left"));
    double twoThirds = kWorkW * 2 / 3 - kGap / 2.0;
    double oneThird = kWorkW / 3 - kGap / 2.0;
    EXPECT_TRUE(waitUntil([&] { return near(front->frame(), 8, 8, twoThirds, kWorkH); }))
        << show(front->frame());
    EXPECT_TRUE(waitUntil([&] {
        return near(back->frame(), 1912 - oneThird, 8, oneThird, kWorkH);
    })) << show(back->frame());
    EXPECT_TRUE(kelo->isRunning());
    EXPECT_TRUE(kelo->stderrText().contains("no system tray")); // no tray host here
    // A clean exit after the preview window exists.
    EXPECT_EQ(kelo->stop(), 0) << kelo->stderrText().toStdString();
}

TEST_F(AppE2E, HoldingTheKeysFiresOnce) {
    startKelo();
    ASSERT_TRUE(desktop->xdotool({"keydown", "ctrl+alt+Left"}));
    EXPECT_TRUE(waitUntil([&] { return near(front->frame(), 8, 8, 948, kWorkH); }));
    pumpFor(800ms); // long enough for the server's key repeat to start
    ASSERT_TRUE(desktop->xdotool({"keyup", "ctrl+alt+Left"}));
    pumpFor(300ms);
    // A second firing would have cycled to 2/3.
    EXPECT_TRUE(near(front->frame(), 8, 8, 948, kWorkH)) << show(front->frame());
    EXPECT_EQ(kelo->stderrText().count("key combination \"snapLeftHalf\""), 1);
}

TEST_F(AppE2E, ShrinkAndGrowStepThroughPresetSizes) {
    startKelo();
    // 400 + 2 wide is about 21 % of 1920: shrinking goes to 30 %, growing then to 50 %.
    ASSERT_TRUE(key("ctrl+alt+shift+period"));
    EXPECT_TRUE(waitUntil([&] { return near(front->frame(), 672, 378, 576, 324); }))
        << show(front->frame());
    ASSERT_TRUE(key("ctrl+alt+shift+comma"));
    EXPECT_TRUE(waitUntil([&] { return near(front->frame(), 480, 270, 960, 540); }))
        << show(front->frame());
}

TEST_F(AppE2E, StoredMapRebindsAnAction) {
    KeloOptions options;
    // Maximize on ⌃⌥F5 (key position 96) instead of ⌃⌥↩.
    options.configIni = iniWithShortcutMap(
        R"(["snapMaximize",{"keyCode":96,"command":false,"option":true,"control":true,"shift":false}])");
    startKelo(options);
    auto before = front->frame();
    ASSERT_TRUE(key("ctrl+alt+Return"));
    pumpFor(500ms);
    EXPECT_EQ(front->frame(), before);
    ASSERT_TRUE(key("ctrl+alt+F5"));
    EXPECT_TRUE(waitUntil([&] { return near(front->frame(), 8, 8, kWorkW, kWorkH); }))
        << show(front->frame());
}

TEST_F(AppE2E, ASecondInstanceSaysSoAndExits) {
    startKelo();
    KeloOptions second;
    second.env["XDG_RUNTIME_DIR"] = kelo->runtimeDir(); // same user, same display
    auto other = desktop->startKelo(second);
    ASSERT_TRUE(other);
    ASSERT_TRUE(waitUntil([&] { return !other->isRunning(); }, 10s));
    EXPECT_NE(other->exitCode(), 0);
    EXPECT_TRUE(other->stderrText().contains("already running"))
        << other->stderrText().toStdString();
    EXPECT_TRUE(kelo->isRunning());
}

TEST_F(AppE2E, KilledKeloNeverBlocksTheNextStartAndSigtermQuitsCleanly) {
    startKelo();
    ::kill(kelo->pid(), SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return !kelo->isRunning(); }));
    ASSERT_TRUE(kelo->start());
    // The log is appended to: the second run's lines follow the first's.
    ASSERT_TRUE(waitUntil([&] { return kelo->stderrText().count("Kelo is running") >= 2; }, 10s))
        << kelo->stderrText().toStdString();
    pumpFor(300ms);
    EXPECT_TRUE(kelo->isRunning());
    EXPECT_EQ(kelo->stop(), 0);
}

TEST_F(AppE2E, WithoutPermissionTheNoticeShowsAndEscapeClosesIt) {
    KeloOptions options;
    // A Wayland session cannot be watched: the notice path.
    options.env["XDG_SESSION_TYPE"] = "wayland";
    options.env["QT_LOGGING_RULES"] = "kelo.app.debug=true";
    kelo = desktop->startKelo(options);
    ASSERT_TRUE(kelo);
    auto& probe = desktop->probe();
    std::optional<WindowId> notice;
    ASSERT_TRUE(waitUntil([&] { return (notice = mappedKeloClient(probe)).has_value(); }, 10s))
        << kelo->stderrText().toStdString();
    EXPECT_TRUE(kelo->stderrText().contains("cannot be watched"));

    auto rect = probe.clientRect(*notice);
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->width, 340);
    EXPECT_NEAR(rect->x + rect->width / 2.0, 960, 2);
    EXPECT_NEAR(rect->y + rect->height / 2.0, 540, 2);
    auto states = probe.netWmState(*notice);
    auto has = [&](const char* state) {
        return std::find(states.begin(), states.end(), state) != states.end();
    };
    EXPECT_TRUE(waitUntil([&] {
        states = probe.netWmState(*notice);
        return has("_NET_WM_STATE_SKIP_TASKBAR") && has("_NET_WM_STATE_SKIP_PAGER");
    }));
    EXPECT_TRUE(has("_NET_WM_STATE_ABOVE"));
    EXPECT_TRUE(waitUntil([&] {
        auto desk = probe.property32(*notice, "_NET_WM_DESKTOP");
        return desk && !desk->empty() && desk->front() == 0xFFFFFFFFu;
    }));

    // The notice takes the keyboard; Escape is "Later".
    ASSERT_TRUE(waitUntil([&] { return probe.activeWindow() == notice; }));
    auto before = front->frame();
    ASSERT_TRUE(key("Escape"));
    EXPECT_TRUE(waitUntil([&] { return !probe.isMapped(*notice); }));
    // No key combinations while the session cannot be watched.
    ASSERT_TRUE(desktop->xdotool({"windowactivate", "--sync", QString::number(front->window())}));
    ASSERT_TRUE(key("ctrl+alt+Left"));
    pumpFor(500ms);
    EXPECT_EQ(front->frame(), before);
    EXPECT_TRUE(kelo->isRunning());
}

namespace {
class TrayE2E : public AppE2E {
protected:
    DesktopOptions desktopOptions() const override {
        DesktopOptions o;
        o.tray = true;
        return o;
    }
};

std::optional<XRect> popoverOn(Desktop& desktop) { return keloWindowOfSize(desktop, 380, 600); }
} // namespace

TEST_F(TrayE2E, TrayIconOpensThePopoverUnderItAndAClickOutsideClosesIt) {
    startKelo();
    EXPECT_FALSE(kelo->stderrText().contains("no system tray"));
    // trayer sits at the top right and holds only Kelo's icon.
    ASSERT_TRUE(desktop->xdotool({"mousemove", "1908", "12", "click", "1"}));
    std::optional<XRect> popover;
    ASSERT_TRUE(waitUntil([&] { return (popover = popoverOn(*desktop)).has_value(); }))
        << kelo->stderrText().toStdString();
    EXPECT_GE(popover->y, 24);         // below the tray panel
    EXPECT_EQ(popover->x + 380, 1920); // kept inside the screen
    ASSERT_TRUE(desktop->xdotool({"mousemove", "300", "700", "click", "1"}));
    EXPECT_TRUE(waitUntil([&] { return !popoverOn(*desktop); }));
    // And the item opens it again.
    ASSERT_TRUE(desktop->xdotool({"mousemove", "1908", "12", "click", "1"}));
    EXPECT_TRUE(waitUntil([&] { return popoverOn(*desktop).has_value(); }));
}

TEST_F(AppE2E, WithCapsLockOnTheCombinationsStillMatch) {
    startKelo();
    ASSERT_TRUE(key("Caps_Lock"));
    auto capsLockOn = [&] {
        return desktop->run("xset", {"q"}).out.simplified().contains("Caps Lock: on");
    };
    ASSERT_TRUE(waitUntil(capsLockOn)) << desktop->run("xset", {"q"}).out.toStdString();
    ASSERT_TRUE(key("ctrl+alt+Left"));
    EXPECT_TRUE(waitUntil([&] { return near(front->frame(), 8, 8, 948, kWorkH); }))
        << show(front->frame());
    ASSERT_TRUE(key("ctrl+alt+Return"));
    EXPECT_TRUE(waitUntil([&] { return near(front->frame(), 8, 8, kWorkW, kWorkH); }))
        << show(front->frame());
    EXPECT_TRUE(capsLockOn()) << "the presses did not turn it off";
}

namespace {
class CompositedNoticeE2E : public DesktopTest {
protected:
    DesktopOptions desktopOptions() const override {
        DesktopOptions o;
        o.compositor = true;
        return o;
    }
};
} // namespace

// The notice's card casts its shadow below it when a compositor can draw the
// transparent room around it.
TEST_F(CompositedNoticeE2E, TheNoticeCardCastsItsShadow) {
    if (KeloApp::binaryPath().isEmpty())
        GTEST_SKIP() << "kelo is not built";
    // A light desktop, so that a shadow shows.
    ASSERT_TRUE(desktop->run("xsetroot", {"-solid", "#d8d8d8"}).ok());
    KeloOptions options;
    options.env["XDG_SESSION_TYPE"] = "wayland"; // the notice path
    auto kelo = desktop->startKelo(options);
    ASSERT_TRUE(kelo);
    auto& probe = desktop->probe();
    std::optional<WindowId> notice;
    ASSERT_TRUE(waitUntil([&] { return (notice = mappedKeloClient(probe)).has_value(); }, 10s))
        << kelo->stderrText().toStdString();
    auto rect = probe.clientRect(*notice);
    ASSERT_TRUE(rect);
    // The 340 wide card with 28 of room for its shadow on every side, centred.
    EXPECT_EQ(rect->width, 340 + 2 * 28);
    EXPECT_NEAR(rect->x + rect->width / 2.0, 960, 2);
    EXPECT_NEAR(rect->y + rect->height / 2.0, 540, 2);

    const int cardBottom = rect->y + rect->height - 28;
    const int middle = rect->x + rect->width / 2;
    QImage shot;
    auto darker = [](QColor a, QColor b) { return a.lightness() + 12 < b.lightness(); };
    // Below the card: the shadow, offset downwards, so darker than beside it
    // at the top, and than the bare desktop further down.
    EXPECT_TRUE(waitUntil([&] {
        shot = desktop->screenshot();
        const QColor below = shot.pixelColor(middle, cardBottom + 6);
        const QColor bare = shot.pixelColor(middle, rect->y + rect->height + 20);
        return darker(below, bare);
    }));
    desktop->saveScreenshot(QStringLiteral("/tmp/kelo-notice-shadow.png"));
    const QColor below = shot.pixelColor(middle, cardBottom + 6);
    const QColor above = shot.pixelColor(middle, rect->y + 28 - 6);
    const QColor bare = shot.pixelColor(middle, rect->y + rect->height + 20);
    EXPECT_TRUE(darker(below, bare))
        << below.name().toStdString() << " " << bare.name().toStdString();
    EXPECT_TRUE(darker(below, above))
        << "the shadow falls downwards: " << below.name().toStdString() << " "
        << above.name().toStdString();
}
