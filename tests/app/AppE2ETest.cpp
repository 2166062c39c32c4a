// The real kelo on a private Xvfb + openbox desktop with real X clients: key
// combinations pressed through XTEST move real windows.

#include "AccessibleUi.h"
#include "KeloDesktopTest.h"
#include "KeloWindows.h"
#include "Process.h"

#include "app/AppLogText.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cmath>
#include <csignal>

#include <xcb/xcb.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace kelo::e2e;

namespace {

namespace logtext = kelo::app::logtext;

// Kelo's log line of a combination acted on or left to its holder:
// "key combination \"snapLeftHalf\"".
QString combinationLine(const QString& action) {
    return QStringLiteral("%1 \"%2\"").arg(QLatin1String(logtext::kCombination), action);
}

// 1920 x 1080 with no dock: the working area with the default gap of 8 is
// (8, 8, 1904, 1064), so a half is 952 - 4 = 948 wide.
constexpr int kGap = 8;
constexpr double kWorkW = 1920 - 2 * kGap;
constexpr double kWorkH = 1080 - 2 * kGap;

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

class AppE2E : public KeloDesktopTest {
protected:
    std::unique_ptr<TestClient> front, back;

    void SetUp() override {
        KeloDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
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

    bool key(const QString& combo) { return desktop->xdotool({"key", combo}); }
};

} // namespace

TEST_F(AppE2E, LeftHalfPlacesTheWindowAndItsPartnerAndRepeatCycles) {
    startKelo();
    ASSERT_TRUE(key("ctrl+alt+super+Left"));
    EXPECT_TRUE(waitUntil([&] { return nearFrame(front->frame(), 8, 8, 948, kWorkH); }))
        << describeFrame(front->frame());
    EXPECT_TRUE(waitUntil([&] { return nearFrame(back->frame(), 964, 8, 948, kWorkH); }))
        << describeFrame(back->frame());

    ASSERT_TRUE(key("ctrl+alt+super+Left"));
    double twoThirds = kWorkW * 2 / 3 - kGap / 2.0;
    double oneThird = kWorkW / 3 - kGap / 2.0;
    EXPECT_TRUE(waitUntil([&] { return nearFrame(front->frame(), 8, 8, twoThirds, kWorkH); }))
        << describeFrame(front->frame());
    EXPECT_TRUE(waitUntil([&] {
        return nearFrame(back->frame(), 1912 - oneThird, 8, oneThird, kWorkH);
    })) << describeFrame(back->frame());
    EXPECT_TRUE(kelo->isRunning());
    EXPECT_TRUE(kelo->stderrText().contains(logtext::kNoTray)); // no tray host here
    // A clean exit after the preview window exists.
    EXPECT_EQ(kelo->stop(), 0) << kelo->stderrText().toStdString();
}

TEST_F(AppE2E, NoKeyPressOfAKeloCombinationReachesTheFocusedClient) {
    startKelo();
    struct Case {
        const char* keys;
        const char* action;
        int keycode;       // of the key that is not a modifier
        const char* panel; // the panel it opens, closed again with Escape
    } cases[] = {
        {"ctrl+alt+super+Left", "snapLeftHalf", 113, nullptr},
        {"ctrl+alt+super+Return", "snapMaximize", 36, nullptr},
        {"ctrl+alt+super+j", "snapBottomLeft", 44, nullptr},
        {"ctrl+alt+super+period", "shrinkWindow", 60, nullptr},
        {"alt+super+v", "clipboardHistory", 55, "Clipboard History"},
        {"ctrl+alt+super+space", "toggleSwitcher", 65, "App Switcher"},
        {"alt+super+space", "commandPalette", 65, "Command Palette"},
    };
    auto& probe = desktop->probe();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        ASSERT_TRUE(desktop->activate(front->window()));
        // Each press acts: it moves the window anew, or opens its panel.
        const auto before = front->frame();
        ASSERT_TRUE(key(c.keys));
        if (!c.panel) {
            ASSERT_TRUE(waitUntil([&] { return front->frame() != before; }))
                << c.action << " left the window at " << describeFrame(before);
        } else {
            ASSERT_TRUE(waitUntil([&] { return mappedKeloClient(probe).has_value(); }));
            ASSERT_TRUE(key("Escape"));
            ASSERT_TRUE(waitUntil([&] { return !mappedKeloClient(probe).has_value(); }));
        }
    }
    // A key of no combination does reach it: everything before it has arrived.
    ASSERT_TRUE(desktop->activate(front->window()));
    ASSERT_TRUE(key("z"));
    ASSERT_TRUE(waitUntil([&] { return front->keyLog().join('\n').contains("keycode=52 "); }));
    const QString log = front->keyLog().join('\n');
    for (const auto& c : cases)
        EXPECT_FALSE(log.contains(QStringLiteral("keycode=%1 ").arg(c.keycode)))
            << c.keys << " reached the client:\n"
            << log.toStdString();
}

TEST_F(AppE2E, AWindowOpenedWhileKeloRunsIsTheOneTheKeysPlace) {
    startKelo();
    ASSERT_TRUE(key("ctrl+alt+super+Return"));
    ASSERT_TRUE(waitUntil([&] { return nearFrame(front->frame(), 8, 8, kWorkW, kWorkH); }))
        << describeFrame(front->frame());
    ClientOptions o;
    o.title = "Newcomer";
    o.wmClass = "NewcomerApp";
    o.position = std::pair{300, 500};
    auto newcomer = openClient(o);
    ASSERT_TRUE(newcomer);
    ASSERT_TRUE(desktop->activate(newcomer->window()));
    ASSERT_TRUE(key("ctrl+alt+super+Return"));
    EXPECT_TRUE(waitUntil([&] { return nearFrame(newcomer->frame(), 8, 8, kWorkW, kWorkH); }))
        << describeFrame(newcomer->frame()) << "\n"
        << kelo->stderrText().toStdString();
    // And back to a window Kelo listed before the newcomer came.
    ASSERT_TRUE(desktop->activate(back->window()));
    ASSERT_TRUE(key("ctrl+alt+super+Left"));
    EXPECT_TRUE(waitUntil([&] { return nearFrame(back->frame(), 8, 8, 948, kWorkH); }))
        << describeFrame(back->frame()) << "\n"
        << kelo->stderrText().toStdString();
}

TEST_F(AppE2E, HoldingTheKeysFiresOnce) {
    startKelo();
    ASSERT_TRUE(desktop->xdotool({"keydown", "ctrl+alt+super+Left"}));
    EXPECT_TRUE(waitUntil([&] { return nearFrame(front->frame(), 8, 8, 948, kWorkH); }));
    pumpFor(800ms); // long enough for the server's key repeat to start
    ASSERT_TRUE(desktop->xdotool({"keyup", "ctrl+alt+super+Left"}));
    pumpFor(300ms);
    // A second firing would have cycled to 2/3.
    EXPECT_TRUE(nearFrame(front->frame(), 8, 8, 948, kWorkH)) << describeFrame(front->frame());
    // A second firing and a third one would cycle through 2/3 and 1/3 back to the half:
    // only the log counts the firings.
    EXPECT_EQ(kelo->stderrText().count(combinationLine("snapLeftHalf")), 1);
}

TEST_F(AppE2E, ShrinkAndGrowStepThroughPresetSizes) {
    startKelo();
    // 400 + 2 wide is about 21 % of 1920: shrinking goes to 30 %, growing then to 50 %.
    ASSERT_TRUE(key("ctrl+alt+super+period"));
    EXPECT_TRUE(waitUntil([&] { return nearFrame(front->frame(), 672, 378, 576, 324); }))
        << describeFrame(front->frame());
    ASSERT_TRUE(key("ctrl+alt+super+comma"));
    EXPECT_TRUE(waitUntil([&] { return nearFrame(front->frame(), 480, 270, 960, 540); }))
        << describeFrame(front->frame());
}

TEST_F(AppE2E, StoredMapRebindsAnAction) {
    KeloOptions options;
    // Maximize on Ctrl+Alt+F5 (key position 96) instead of Ctrl+Alt+Super+Return.
    options.configIni = iniWithShortcutMap(
        R"(["snapMaximize",{"keyCode":96,"command":false,"option":true,"control":true,"shift":false}])");
    startKelo(options);
    auto before = front->frame();
    ASSERT_TRUE(key("ctrl+alt+super+Return"));
    pumpFor(500ms);
    EXPECT_EQ(front->frame(), before);
    ASSERT_TRUE(key("ctrl+alt+F5"));
    EXPECT_TRUE(waitUntil([&] { return nearFrame(front->frame(), 8, 8, kWorkW, kWorkH); }))
        << describeFrame(front->frame());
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

TEST_F(AppE2E, OneKeloPerDisplayWhateverItsRuntimeFolder) {
    startKelo();
    // Another user session's environment on the same display: its own runtime folder.
    auto other = desktop->startKelo({});
    ASSERT_TRUE(other);
    ASSERT_NE(other->runtimeDir(), kelo->runtimeDir());
    ASSERT_TRUE(waitUntil([&] { return !other->isRunning(); }, 10s));
    EXPECT_NE(other->exitCode(), 0);
    EXPECT_TRUE(
        other->stderrText().contains(QStringLiteral("already running on display %1 (process %2)")
                                         .arg(desktop->display())
                                         .arg(kelo->pid())))
        << other->stderrText().toStdString();
    EXPECT_TRUE(kelo->isRunning());
}

namespace {
// A temporary folder as another local user could have prepared it before Kelo's
// first start: Kelo's old per-user folder name under it.
struct PlantedTmp {
    QTemporaryDir root;
    QString tmp() const { return root.path() + "/tmp"; }
    QString keloDir() const { return tmp() + QStringLiteral("/kelo-%1").arg(::getuid()); }
};

std::map<QString, QString> withoutRuntimeFolder(const PlantedTmp& planted) {
    return {{"TMPDIR", planted.tmp()}, {"XDG_RUNTIME_DIR", ""}};
}
} // namespace

TEST_F(AppE2E, APlantedSymlinkIsNeverWrittenThrough) {
    PlantedTmp planted;
    ASSERT_TRUE(QDir().mkpath(planted.keloDir()));
    const QString victim = planted.root.path() + "/victim";
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("precious\n");
    }
    const QString lockName = QStringLiteral("/kelo-%1.lock").arg(desktop->display());
    ASSERT_TRUE(QFile::link(victim, planted.keloDir() + lockName));
    ASSERT_TRUE(QFile::link(victim, planted.tmp() + lockName));

    KeloOptions options;
    options.env = withoutRuntimeFolder(planted);
    startKelo(options);
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("precious\n"));
    // And the display is still claimed: a second start refuses.
    auto second = desktop->startKelo(options);
    ASSERT_TRUE(second);
    ASSERT_TRUE(waitUntil([&] { return !second->isRunning(); }, 10s));
    EXPECT_TRUE(second->stderrText().contains("already running"));
}

TEST_F(AppE2E, AFolderAnotherUserOwnsNeitherBlocksNorReceivesAnything) {
    PlantedTmp planted;
    ASSERT_TRUE(QDir().mkpath(planted.keloDir()));
    const QByteArray dir = QFile::encodeName(planted.keloDir());
    ASSERT_EQ(::chown(dir.constData(), 12345, 12345), 0) << "the tests run as root";
    ASSERT_EQ(::chmod(dir.constData(), 0777), 0);

    KeloOptions options;
    options.env = withoutRuntimeFolder(planted);
    startKelo(options);
    EXPECT_TRUE(kelo->isRunning());
    EXPECT_TRUE(QDir(planted.keloDir()).isEmpty());
}

TEST_F(AppE2E, KilledKeloNeverBlocksTheNextStartAndSigtermQuitsCleanly) {
    startKelo();
    ::kill(kelo->pid(), SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return !kelo->isRunning(); }));
    startKelo();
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
    // Said in this desktop's words: what is missing and what to do.
    EXPECT_TRUE(kelo->stderrText().contains(QLatin1String(logtext::kKeysWait) +
                                            QStringLiteral(" This is a Wayland session")))
        << kelo->stderrText().toStdString();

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
    ASSERT_TRUE(key("ctrl+alt+super+Left"));
    pumpFor(500ms);
    EXPECT_EQ(front->frame(), before);
    EXPECT_TRUE(kelo->isRunning());
}

TEST_F(AppE2E, WithoutATrayANoticeSaysSoAndGoesWhenATrayStarts) {
    KeloOptions options;
    options.env["KELO_E2E_NO_TRAY_NOTICE"] = "0"; // as a user's desktop has it
    options.env["QT_LOGGING_RULES"] = "kelo.app.debug=true";
    startKelo(options);
    ASSERT_TRUE(kelo);
    auto& probe = desktop->probe();
    // Not at once: a panel that starts just after Kelo has the time to.
    pumpFor(1500ms);
    EXPECT_FALSE(mappedKeloClient(probe).has_value());
    std::optional<WindowId> notice;
    ASSERT_TRUE(waitUntil([&] { return (notice = mappedKeloClient(probe)).has_value(); }, 15s))
        << kelo->stderrText().toStdString();
    EXPECT_TRUE(kelo->runText().contains(QLatin1String(logtext::kNoTrayNotice)));
    auto rect = probe.clientRect(*notice);
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->width, 340);
    EXPECT_NEAR(rect->x + rect->width / 2.0, 960, 2);
    // The keys work meanwhile.
    ASSERT_TRUE(desktop->xdotool({"windowactivate", "--sync", QString::number(front->window())}));
    ASSERT_TRUE(key("ctrl+alt+super+Left"));
    EXPECT_TRUE(waitUntil([&] { return nearFrame(front->frame(), 8, 8, 948, 1064); }))
        << describeFrame(front->frame());

    QString error;
    ASSERT_TRUE(desktop->startTray({}, &error)) << error.toStdString();
    EXPECT_TRUE(waitUntil([&] { return !probe.isMapped(*notice); }, 10s));
    // Shown once: no second notice with the tray there.
    pumpFor(1s);
    EXPECT_FALSE(mappedKeloClient(probe).has_value());
    EXPECT_EQ(int(kelo->runText().count(QLatin1String(logtext::kNoTrayNotice))), 1);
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

std::optional<XRect> popoverOn(Desktop& desktop) {
    return keloWindowOfSize(desktop, 380, 600);
}
} // namespace

TEST_F(TrayE2E, TrayIconOpensThePopoverUnderItAndAClickOutsideClosesIt) {
    startKelo();
    EXPECT_FALSE(kelo->stderrText().contains(logtext::kNoTray));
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

// A click on the tray icon while the clipboard history shows closes the history,
// and the dashboard it opens stays open.
TEST_F(TrayE2E, ATrayClickWhileTheClipboardHistoryShowsClosesItAndTheDashboardStays) {
    startKelo();
    DashboardPopover dashboard(*desktop);
    auto historyShows = [&] { return mappedKeloWindowRect(*desktop, "Clipboard History"); };
    ASSERT_TRUE(key("alt+super+v"));
    ASSERT_TRUE(waitUntil([&] { return historyShows().has_value(); }, 10s))
        << kelo->stderrText().toStdString();
    auto popover = dashboard.open();
    ASSERT_TRUE(popover) << kelo->stderrText().toStdString();
    EXPECT_TRUE(waitUntil([&] { return !historyShows(); }, 10s));
    pumpFor(800ms); // only to see that the dashboard does not close by itself
    EXPECT_TRUE(dashboard.find()) << "the dashboard closed at once";

    // Its Settings button opens the settings window with nothing over it.
    ASSERT_TRUE(dashboard.click(*popover, 285, 571));
    ASSERT_TRUE(waitUntil(
        [&] {
            auto w = keloWindowTitled(*desktop, "Kelo Settings");
            return w && desktop->probe().isMapped(*w) && desktop->probe().activeWindow() == w;
        },
        10s))
        << kelo->stderrText().toStdString();
    EXPECT_FALSE(historyShows());
}

namespace {
// openbox as a new user has it: Ctrl+Alt+arrows switch desktops, Alt+Space opens the
// window menu.
class StockOpenboxE2E : public AppE2E {
protected:
    DesktopOptions desktopOptions() const override {
        DesktopOptions o;
        o.stockKeyBindings = true;
        return o;
    }
    std::optional<std::uint32_t> currentDesktop() {
        auto v = desktop->probe().property32(desktop->probe().root(), "_NET_CURRENT_DESKTOP");
        if (!v || v->empty())
            return std::nullopt;
        return v->front();
    }
    // Presses `combo` until openbox leaves desktop `from` (three tries). openbox
    // drops its key grabs and takes them again on every keymap notice, and XTEST
    // input switching devices sends one: now and then a key lands in that gap and
    // openbox misses it, with or without Kelo running (seen on bare Xvfb + openbox).
    bool keyUntilDesktopLeaves(const QString& combo, std::uint32_t from) {
        for (int tries = 0; tries < 3; ++tries) {
            if (!key(combo))
                return false;
            if (waitUntil(
                    [&] {
                        auto d = currentDesktop();
                        return d && *d != from;
                    },
                    2s))
                return true;
        }
        return false;
    }
};
} // namespace

namespace {
// A user's own map of the combinations stock openbox holds: Ctrl+Alt+arrows and
// Alt+Space (Kelo's defaults before Ctrl+Alt+Super).
const QByteArray kHeldByStockOpenbox =
    R"(["snapLeftHalf",{"keyCode":123,"command":false,"option":true,"control":true,"shift":false},)"
    R"("snapRightHalf",{"keyCode":124,"command":false,"option":true,"control":true,"shift":false},)"
    R"("snapTopHalf",{"keyCode":126,"command":false,"option":true,"control":true,"shift":false},)"
    R"("snapBottomHalf",{"keyCode":125,"command":false,"option":true,"control":true,"shift":false},)"
    R"("toggleSwitcher",{"keyCode":49,"command":false,"option":true,"control":false,"shift":false}])";
} // namespace

TEST_F(StockOpenboxE2E, TheWindowManagersKeysStayItsAndTheLogNamesIt) {
    KeloOptions options;
    options.configIni = iniWithShortcutMap(kHeldByStockOpenbox);
    startKelo(options);
    const QString log = kelo->stderrText();
    EXPECT_EQ(log.count(QLatin1String(logtext::kTakenBy) +
                        QStringLiteral(" the window manager (Openbox)")),
              1)
        << log.toStdString();
    for (const char* combo :
         {"Ctrl+Alt+← (Left Half)", "Ctrl+Alt+→ (Right Half)", "Ctrl+Alt+↑ (Top Half)",
          "Ctrl+Alt+↓ (Bottom Half)", "Alt+Space (Open app switcher)"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(combo))) << combo << "\n" << log.toStdString();
    EXPECT_FALSE(log.contains("Return")) << log.toStdString();

    auto before = front->frame();
    auto backBefore = back->frame();
    ASSERT_EQ(currentDesktop(), 0u);
    EXPECT_TRUE(keyUntilDesktopLeaves("ctrl+alt+Right", 0)) << "openbox did not switch";
    EXPECT_EQ(currentDesktop(), 1u);
    EXPECT_TRUE(keyUntilDesktopLeaves("ctrl+alt+Left", 1)) << "openbox did not switch back";
    EXPECT_EQ(currentDesktop(), 0u);
    pumpFor(300ms);
    EXPECT_EQ(front->frame(), before) << describeFrame(front->frame());
    EXPECT_EQ(back->frame(), backBefore)
        << describeFrame(back->frame()); // no partner placed either
    EXPECT_TRUE(kelo->stderrText().contains(combinationLine("snapLeftHalf") + ' ' +
                                            QLatin1String(logtext::kHeldElsewhere)));
}

TEST_F(StockOpenboxE2E, AKeyNobodyHoldsStillWorks) {
    KeloOptions options;
    options.configIni = iniWithShortcutMap(kHeldByStockOpenbox);
    startKelo(options);
    ASSERT_TRUE(key("ctrl+alt+super+Return"));
    EXPECT_TRUE(waitUntil([&] { return nearFrame(front->frame(), 8, 8, kWorkW, kWorkH); }))
        << describeFrame(front->frame());
}

namespace {
// A desktop whose tray host starts only when the test says so, as at a login where
// the panel comes up after Kelo.
class LateTrayE2E : public AppE2E {
protected:
    // Kelo's icons docked in trayer's panel (24 px at the top): small visible windows of
    // Kelo's inside it.
    std::vector<XRect> trayIcons() {
        auto r = desktop->run("xdotool", {"search", "--onlyvisible", "--classname", "kelo"});
        std::vector<XRect> found;
        for (const QByteArray& line : r.out.split('\n')) {
            bool ok = false;
            WindowId w = line.trimmed().toUInt(&ok);
            auto rect = ok ? desktop->probe().clientRect(w) : std::nullopt;
            if (rect && rect->y >= 0 && rect->y + rect->height <= 24 && rect->width > 0 &&
                rect->width <= 32)
                found.push_back(*rect);
        }
        return found;
    }
    std::optional<XRect> trayIcon() {
        auto all = trayIcons();
        return all.empty() ? std::nullopt : std::optional<XRect>(all.front());
    }
    // How many of the icon's pixels stand out from the panel around it.
    int contrastingPixels(const XRect& icon, const QString& saveAs) {
        QImage shot = desktop->screenshot();
        QImage crop = shot.copy(icon.x - 8, 0, icon.width + 16, 24);
        QDir().mkpath(Desktop::artifactsDir());
        crop.save(Desktop::artifactsDir() + "/" + saveAs); // for a look at it
        // The icon's corner is transparent: the panel shows there.
        QColor panel = shot.pixelColor(icon.x + 1, icon.y + 1);
        int n = 0;
        for (int y = icon.y; y < icon.y + icon.height; ++y)
            for (int x = icon.x; x < icon.x + icon.width; ++x)
                n += std::abs(qGray(shot.pixel(x, y)) - qGray(panel.rgb())) > 90 ? 1 : 0;
        return n;
    }
    bool clickOpensThePopover(const XRect& icon) {
        int x = icon.x + icon.width / 2, y = icon.y + icon.height / 2;
        return desktop->xdotool(
                   {"mousemove", QString::number(x), QString::number(y), "click", "1"}) &&
               waitUntil([&] { return popoverOn(*desktop).has_value(); });
    }
};
} // namespace

TEST_F(LateTrayE2E, ATrayThatStartsAfterKeloGetsTheIconAndItsClickOpensThePopover) {
    startKelo();
    EXPECT_TRUE(kelo->stderrText().contains(logtext::kNoTray));
    pumpFor(3s); // the panel is late; nothing of Kelo's shows meanwhile
    EXPECT_FALSE(trayIcon());

    QString error;
    ASSERT_TRUE(desktop->startTray({}, &error)) << error.toStdString();
    std::optional<XRect> icon;
    ASSERT_TRUE(waitUntil([&] { return (icon = trayIcon()).has_value(); }, 10s))
        << kelo->stderrText().toStdString();
    EXPECT_GE(contrastingPixels(*icon, "tray-icon-light-panel.png"), 20);
    EXPECT_TRUE(clickOpensThePopover(*icon)) << kelo->stderrText().toStdString();
}

TEST_F(LateTrayE2E, TheIconComesBackWhenTheTrayRestartsAndShowsOnADarkPanel) {
    QString error;
    ASSERT_TRUE(desktop->startTray({}, &error)) << error.toStdString();
    startKelo();
    ASSERT_TRUE(waitUntil([&] { return trayIcon().has_value(); }, 10s));

    ASSERT_TRUE(desktop->stopTray());
    TrayOptions dark;
    dark.dark = true;
    ASSERT_TRUE(desktop->startTray(dark, &error)) << error.toStdString();
    std::optional<XRect> icon;
    ASSERT_TRUE(waitUntil([&] { return (icon = trayIcon()).has_value(); }, 10s))
        << kelo->stderrText().toStdString();
    pumpFor(500ms); // a second docking of the same icon would show by now
    EXPECT_EQ(trayIcons().size(), 1u);
    EXPECT_GE(contrastingPixels(*icon, "tray-icon-dark-panel.png"), 20);
    EXPECT_TRUE(clickOpensThePopover(*icon)) << kelo->stderrText().toStdString();
}

TEST_F(StockOpenboxE2E, TheReadmesRebindingGivesTheHalvesFreeKeys) {
    KeloOptions options;
    // The README's lines, as a user would paste them.
    options.configIni = R"ini([General]
shortcutMap="@ByteArray([\"snapLeftHalf\",{\"keyCode\":123,\"command\":true,\"option\":true,\"control\":false,\"shift\":false},\"snapRightHalf\",{\"keyCode\":124,\"command\":true,\"option\":true,\"control\":false,\"shift\":false}])"
)ini";
    startKelo(options);
    EXPECT_FALSE(kelo->stderrText().contains("(Left Half)")) << kelo->stderrText().toStdString();
    ASSERT_TRUE(key("super+alt+Left"));
    EXPECT_TRUE(waitUntil([&] { return nearFrame(front->frame(), 8, 8, 948, kWorkH); }))
        << describeFrame(front->frame());
}

TEST_F(AppE2E, WithCapsLockOnTheCombinationsStillMatch) {
    startKelo();
    ASSERT_TRUE(key("Caps_Lock"));
    auto capsLockOn = [&] {
        return desktop->run("xset", {"q"}).out.simplified().contains("Caps Lock: on");
    };
    ASSERT_TRUE(waitUntil(capsLockOn)) << desktop->run("xset", {"q"}).out.toStdString();
    ASSERT_TRUE(key("ctrl+alt+super+Left"));
    EXPECT_TRUE(waitUntil([&] { return nearFrame(front->frame(), 8, 8, 948, kWorkH); }))
        << describeFrame(front->frame());
    ASSERT_TRUE(key("ctrl+alt+super+Return"));
    EXPECT_TRUE(waitUntil([&] { return nearFrame(front->frame(), 8, 8, kWorkW, kWorkH); }))
        << describeFrame(front->frame());
    EXPECT_TRUE(capsLockOn()) << "the presses did not turn it off";
    // Taken in the Caps Lock state too: the client never saw the arrow or Return.
    ASSERT_TRUE(key("z"));
    ASSERT_TRUE(waitUntil([&] { return front->keyLog().join('\n').contains("keycode=52 "); }));
    EXPECT_FALSE(front->keyLog().join('\n').contains("keycode=113 "));
    EXPECT_FALSE(front->keyLog().join('\n').contains("keycode=36 "));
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

TEST_F(StockOpenboxE2E, AKeyTheWindowManagerLetsGoOfIsKelosFromThenOn) {
    KeloOptions options;
    options.configIni = iniWithShortcutMap(kHeldByStockOpenbox);
    startKelo(options);
    ASSERT_TRUE(kelo->stderrText().contains(QString::fromUtf8("Ctrl+Alt+← (Left Half)")))
        << kelo->stderrText().toStdString();

    // xdotool's presses can announce a keymap change, which makes Kelo look again after
    // a while: let that pass, so only the new window manager makes it look.
    pumpFor(600ms); // twice the settling time Kelo waits after such a change

    // Another openbox replaces the stock one, binding no keys at all.
    auto checkWindow = [&] {
        auto v = desktop->probe().property32(desktop->probe().root(), "_NET_SUPPORTING_WM_CHECK");
        return v && !v->empty() ? v->front() : 0u;
    };
    const auto oldCheck = checkWindow();
    Process::Spec spec;
    spec.program = "openbox";
    spec.args = {"--replace", "--config-file", Desktop::openboxConfigFile(false)};
    spec.env = desktop->environment();
    spec.stderrPath = desktop->scratchDir() + "/openbox-replacing.log";
    auto replacing = Process::start(spec);
    ASSERT_TRUE(replacing);
    ASSERT_TRUE(waitUntil([&] { return checkWindow() != 0 && checkWindow() != oldCheck; }, 10s));

    EXPECT_TRUE(waitUntil([&] { return kelo->stderrText().contains(logtext::kNoneHeld); }, 10s))
        << kelo->stderrText().toStdString();
    ASSERT_TRUE(desktop->activate(front->window()));
    ASSERT_TRUE(key("ctrl+alt+Left"));
    EXPECT_TRUE(waitUntil([&] { return nearFrame(front->frame(), 8, 8, 948, kWorkH); }))
        << describeFrame(front->frame());
    // Kelo's now: the client never got the arrow.
    ASSERT_TRUE(key("z"));
    ASSERT_TRUE(waitUntil([&] { return front->keyLog().join('\n').contains("keycode=52 "); }));
    EXPECT_FALSE(front->keyLog().join('\n').contains("keycode=113 "))
        << front->keyLog().join('\n').toStdString();
}

namespace {
// A window manager that takes a window key on each frame it draws, the way icewm
// takes Alt+Space for its window menu: a passive grab on the frame window, not the
// root, of every lock-key variant. The grab lasts as long as this connection.
class FrameKeyGrab {
public:
    FrameKeyGrab(const QString& display, const std::vector<WindowId>& clients, std::uint16_t mods,
                 int keysym) {
        conn_ = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(conn_))
            return;
        const xcb_setup_t* setup = xcb_get_setup(conn_);
        root_ = xcb_setup_roots_iterator(setup).data->root;
        auto* map = xcb_get_keyboard_mapping_reply(
            conn_,
            xcb_get_keyboard_mapping(conn_, setup->min_keycode,
                                     setup->max_keycode - setup->min_keycode + 1),
            nullptr);
        if (!map)
            return;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        const int per = map->keysyms_per_keycode;
        xcb_keycode_t code = 0;
        for (int k = 0; k <= setup->max_keycode - setup->min_keycode && !code; ++k)
            if (syms[k * per] == xcb_keysym_t(keysym))
                code = xcb_keycode_t(setup->min_keycode + k);
        std::free(map);
        bool ok = code != 0 && !clients.empty();
        const std::uint16_t locks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                       XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
        for (WindowId client : clients) {
            xcb_window_t frame = frameOf(client);
            ok = ok && frame != client;
            for (std::uint16_t lock : locks) {
                auto* err = xcb_request_check(
                    conn_, xcb_grab_key_checked(conn_, 1, frame, std::uint16_t(mods | lock), code,
                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
                ok = ok && !err;
                std::free(err);
            }
        }
        held_ = ok;
    }
    ~FrameKeyGrab() {
        if (conn_)
            xcb_disconnect(conn_);
    }
    // Taken on the frame of every client given (not on the clients themselves).
    bool held() const { return held_; }

private:
    // The client's ancestor just below the root.
    xcb_window_t frameOf(xcb_window_t w) {
        for (int depth = 0; depth < 16; ++depth) {
            auto* tree = xcb_query_tree_reply(conn_, xcb_query_tree(conn_, w), nullptr);
            if (!tree)
                return w;
            xcb_window_t parent = tree->parent;
            std::free(tree);
            if (parent == root_ || parent == XCB_NONE)
                break;
            w = parent;
        }
        return w;
    }

    xcb_connection_t* conn_ = nullptr;
    xcb_window_t root_ = 0;
    bool held_ = false;
};

std::optional<WindowId> mappedWindowTitled(XProbe& probe, const QString& title) {
    for (WindowId w : probe.clientList())
        if (probe.title(w) == title && probe.isMapped(w))
            return w;
    return std::nullopt;
}
} // namespace

TEST_F(AppE2E, AKeyTheWindowManagerTakesOnItsFramesStaysItsAndTheLogNamesIt) {
    FrameKeyGrab grab(desktop->display(), {front->window(), back->window()},
                      XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4, 0x20 /* space */);
    ASSERT_TRUE(grab.held());
    startKelo();
    EXPECT_TRUE(kelo->stderrText().contains("Ctrl+Alt+Super+Space (Open app switcher)"))
        << kelo->stderrText().toStdString();

    ASSERT_TRUE(key("ctrl+alt+super+space"));
    pumpFor(1s);
    EXPECT_FALSE(mappedWindowTitled(desktop->probe(), "App Switcher"))
        << "the switcher opened beside the window manager's own use of the key";
    // A key nobody holds still acts.
    ASSERT_TRUE(key("ctrl+alt+super+Return"));
    EXPECT_TRUE(waitUntil([&] { return nearFrame(front->frame(), 8, 8, kWorkW, kWorkH); }))
        << describeFrame(front->frame());
}

namespace {
// A desktop whose window manager has quit, with an accessibility bus where the
// notice's buttons are read as a screen reader reads them.
class NoWindowManagerE2E : public KeloDesktopTest {
protected:
    DesktopOptions desktopOptions() const override {
        DesktopOptions o = KeloDesktopTest::desktopOptions();
        o.accessibility = true;
        return o;
    }
    void SetUp() override {
        KeloDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (pid_t pid : processesOnDisplay("openbox", desktop->display()))
            ::kill(pid, SIGTERM);
        ASSERT_TRUE(waitUntil([&] {
            return processesOnDisplay("openbox", desktop->display()).empty();
        })) << "openbox did not quit";
    }
};
} // namespace

// With no window manager there is no settings page that could grant what is
// missing: the notice's one button says what it does, "OK", and Return presses it.
TEST_F(NoWindowManagerE2E, TheNoticesOneButtonSaysOK) {
    QString error;
    auto ui = AccessibleUi::connect(*desktop, &error);
    ASSERT_TRUE(ui) << qPrintable(error);
    kelo = desktop->startKelo({});
    ASSERT_TRUE(kelo);
    const QString title = QStringLiteral("Desktop Support Missing");
    std::vector<AccessibleControl> controls;
    auto buttons = [&] {
        QStringList names;
        for (const AccessibleControl& c : controls)
            if (c.role == "push button" && c.showing)
                names << c.name;
        return names;
    };
    ASSERT_TRUE(waitUntil(
        [&] {
            controls = ui->controls(title);
            return !buttons().isEmpty();
        },
        10s))
        << kelo->stderrText().toStdString();
    EXPECT_EQ(buttons(), QStringList{"OK"});
    desktop->saveScreenshot(QStringLiteral("/tmp/kelo-notice-no-window-manager.png"));

    auto noticeMapped = [&] {
        for (WindowId w : desktop->probe().topLevelWindows(title))
            if (desktop->probe().isMapped(w))
                return true;
        return false;
    };
    ASSERT_TRUE(noticeMapped());
    ASSERT_TRUE(desktop->xdotool({"key", "Return"}));
    EXPECT_TRUE(waitUntil([&] { return !noticeMapped(); }, 10s)) << "OK closes the notice";
    EXPECT_TRUE(kelo->isRunning());
}
