// The settings window in the real kelo on a private Xvfb + openbox desktop: clicks
// and key presses through XTEST, the results read back from the windows, the
// settings file and the autostart folder.

#include "DashboardPopover.h"
#include "DesktopTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>

#include <cmath>

using namespace kelo::e2e;

namespace {

// The dashboard's Settings button, in the popover's own coordinates (380 × 600).
constexpr QPoint kPopoverSettingsButton{285, 571};

// Where the window's controls sit, in its own coordinates (the layout is fixed:
// 560 x 520, tabs along the top, rows 36 px high).
constexpr QPoint kGeneralTab{166, 28};
constexpr QPoint kShortcutsTab{242, 28};
constexpr QPoint kClipboardTab{318, 28};
constexpr QPoint kAboutTab{394, 28};
constexpr QPoint kLaunchAtLoginSwitch{508, 115};
constexpr QPoint kLeftHalfKeys{456, 265};
constexpr QPoint kTopLeftKeys{456, 409};
constexpr QPoint kClearHistoryButton{80, 270};
constexpr QPoint kConfirmClearButton{305, 324}; // in the confirmation over the pane
// The gap slider's track runs from x 276 to 476 on the "Window gap" row.
constexpr int kGapRowY = 193;

// A slider's track: its row and its two ends, in its window's coordinates.
struct Track {
    int y, left, right;
};
constexpr Track kGapTrack{kGapRowY, 276, 476};
constexpr Track kDashboardGapTrack{265, 30, 350};
constexpr QPoint kDashboardWorkspaceTab{305, 76};

// How far along its track a slider's accent fill reaches, 0 to 1.
double filledShare(const QImage& image, const Track& t) {
    int last = t.left;
    for (int x = t.left; x <= t.right; ++x) {
        const QColor c = image.pixelColor(x, t.y);
        if (c.blue() > c.red() + 60 && c.blue() > c.green() + 20)
            last = x;
    }
    return double(last - t.left) / double(t.right - t.left);
}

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

// A desktop with a tray, so that the settings window opens as a user opens it:
// the tray icon, then the dashboard's Settings button.
class SettingsE2E : public DesktopTest {
protected:
    std::unique_ptr<TestClient> client;
    std::unique_ptr<KeloApp> kelo;
    WindowId settingsWindow = 0;

    DesktopOptions desktopOptions() const override {
        DesktopOptions o;
        o.tray = true;
        return o;
    }

    void SetUp() override {
        DesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (KeloApp::binaryPath().isEmpty())
            GTEST_SKIP() << "kelo is not built";
        ClientOptions o;
        o.title = "Editor";
        o.wmClass = "EditorApp";
        o.position = std::pair{300, 200};
        client = openClient(o);
        ASSERT_TRUE(client);
    }

    void TearDown() override {
        // Each pane as the test left it, for a look when something went wrong.
        if (HasFailure() && settingsWindow)
            saveWindowShot(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    // Starts kelo and opens its settings window from the dashboard.
    void startKelo() {
        KeloOptions options;
        options.env["QT_LOGGING_RULES"] =
            "kelo.app.debug=true;kelo.settings.debug=true;kelo.clipboard.debug=true";
        kelo = desktop->startKelo(options);
        ASSERT_TRUE(kelo);
        ASSERT_TRUE(waitUntil([&] { return kelo->stderrText().contains("Kelo is running"); }, 10s))
            << kelo->stderrText().toStdString();
        openSettingsFromDashboard();
    }

    std::optional<XRect> popover() { return DashboardPopover(*desktop).find(); }

    void openSettingsFromDashboard() {
        auto r = DashboardPopover(*desktop).open();
        ASSERT_TRUE(r) << "no dashboard";
        pumpFor(300ms); // drawn, and its buttons take clicks
        ASSERT_TRUE(desktop->xdotool(
            {"mousemove", QString::number(int(r->x) + kPopoverSettingsButton.x()),
             QString::number(int(r->y) + kPopoverSettingsButton.y()), "click", "1"}));
        ASSERT_TRUE(waitUntil([&] { return (settingsWindow = findSettingsWindow()) != 0; }, 10s))
            << "no settings window";
        // Mapped, framed and drawn.
        ASSERT_TRUE(
            waitUntil([&] { return desktop->probe().frameOf(settingsWindow).has_value(); }));
        pumpFor(300ms);
    }

    WindowId findSettingsWindow() {
        for (WindowId w : desktop->probe().clientList())
            if (desktop->probe().title(w) == QStringLiteral("Kelo Settings") &&
                desktop->probe().isMapped(w))
                return w;
        return 0;
    }

    // A click at a point of the settings window's own area.
    void click(QPoint at) {
        auto area = desktop->probe().clientRect(settingsWindow);
        ASSERT_TRUE(area);
        ASSERT_TRUE(desktop->xdotool({"mousemove", QString::number(int(area->x) + at.x()),
                                      QString::number(int(area->y) + at.y()), "click", "1"}));
        pumpFor(150ms);
    }

    bool key(const QString& combo) { return desktop->xdotool({"key", combo}); }

    QImage windowShot() {
        auto area = desktop->probe().clientRect(settingsWindow);
        if (!area)
            return {};
        return desktop->screenshot().copy(int(area->x), int(area->y), int(area->width),
                                          int(area->height));
    }
    void saveWindowShot(const QString& name) {
        QDir().mkpath(Desktop::artifactsDir());
        windowShot().save(Desktop::artifactsDir() + "/settings-" + name + ".png");
    }

    QSettings ini() { return QSettings(kelo->configFile(), QSettings::IniFormat); }
    QString autostartEntry() { return kelo->configHome() + "/autostart/kelo.desktop"; }

    // A frame as the layout works it out, before the window manager rounds each edge
    // to a pixel: with an odd gap the half's width ends in a half pixel.
    struct ExactFrame {
        double x, y, width, height;
    };
    // The frame Left Half gives on 1920 x 1080 under the 24 px tray panel with this gap.
    static ExactFrame leftHalf(double gap) {
        const double w = 1920 - 2 * gap, h = 1080 - 24 - 2 * gap;
        return {gap, 24 + gap, w / 2 - gap / 2, h};
    }
};

} // namespace

TEST_F(SettingsE2E, RecordingCtrlAltHForLeftHalfRebindsItLive) {
    startKelo();
    // Recorded with Num Lock on, used with it off: the lock is no part of it.
    ASSERT_TRUE(key("Num_Lock"));
    click(kShortcutsTab);
    click(kLeftHalfKeys);
    ASSERT_TRUE(waitUntil([&] { return desktop->probe().activeWindow() == settingsWindow; }));
    ASSERT_TRUE(key("ctrl+alt+h"));
    ASSERT_TRUE(waitUntil([&] {
        return kelo->stderrText().contains("snapLeftHalf is now Ctrl+Alt+H");
    })) << kelo->stderrText().toStdString();
    const auto settingsFrame = desktop->probe().frameOf(settingsWindow);
    pumpFor(400ms);
    EXPECT_EQ(desktop->probe().frameOf(settingsWindow), settingsFrame)
        << "the recorded press snapped nothing";
    ASSERT_TRUE(key("Num_Lock"));

    ASSERT_TRUE(desktop->activate(client->window()));
    ASSERT_TRUE(key("ctrl+alt+super+Right"));
    ASSERT_TRUE(waitUntil([&] { return client->frame() && client->frame()->x > 900; }))
        << show(client->frame());
    const auto right = client->frame();
    ASSERT_TRUE(key("ctrl+alt+super+Left"));
    pumpFor(600ms);
    EXPECT_EQ(client->frame(), right) << "Ctrl+Alt+Super+Left no longer snaps";
    ASSERT_TRUE(key("ctrl+alt+h"));
    const ExactFrame half = leftHalf(8);
    EXPECT_TRUE(waitUntil([&] {
        return near(client->frame(), half.x, half.y, half.width, half.height);
    })) << show(client->frame());

    ASSERT_TRUE(kelo->stop());
    const QByteArray stored = ini().value("shortcutMap").toByteArray();
    const QJsonArray map = QJsonDocument::fromJson(stored).array();
    int at = -1;
    for (int i = 0; i + 1 < map.size(); i += 2)
        if (map[i].toString() == "snapLeftHalf")
            at = i + 1;
    ASSERT_GE(at, 0) << stored.toStdString();
    const QJsonObject combo = map[at].toObject();
    EXPECT_EQ(combo.value("keyCode").toInt(), 4) << stored.toStdString();
    EXPECT_TRUE(combo.value("control").toBool());
    EXPECT_TRUE(combo.value("option").toBool());
    EXPECT_FALSE(combo.value("shift").toBool());
    EXPECT_FALSE(combo.value("command").toBool());
}

// A row left recording while the user goes to another window ends there: Kelo's
// combinations act again everywhere, and the keys typed in that window record nothing.
TEST_F(SettingsE2E, ARecordingLeftInTheBackgroundDoesNotSilenceKelo) {
    startKelo();
    click(kShortcutsTab);
    click(kLeftHalfKeys);
    ASSERT_TRUE(waitUntil([&] { return desktop->probe().activeWindow() == settingsWindow; }));
    ASSERT_TRUE(waitUntil([&] {
        return kelo->stderrText().contains("key combinations held back while one is recorded");
    })) << kelo->stderrText().toStdString();

    ASSERT_TRUE(desktop->activate(client->window()));
    ASSERT_TRUE(waitUntil([&] {
        return kelo->stderrText().contains(
            "recording ended: the settings window lost the keyboard");
    })) << kelo->stderrText().toStdString();
    // Once the keys of the press that ended it are up.
    ASSERT_TRUE(waitUntil([&] {
        return kelo->stderrText().contains("key combinations act again");
    })) << kelo->stderrText().toStdString();
    ASSERT_TRUE(key("ctrl+alt+super+Right"));
    EXPECT_TRUE(waitUntil([&] { return client->frame() && client->frame()->x > 900; }))
        << show(client->frame()) << kelo->stderrText().toStdString();
    ASSERT_TRUE(key("ctrl+alt+j"));
    ASSERT_TRUE(key("ctrl+alt+super+Left"));
    const ExactFrame half = leftHalf(8);
    EXPECT_TRUE(waitUntil([&] {
        return near(client->frame(), half.x, half.y, half.width, half.height);
    })) << show(client->frame());
    EXPECT_FALSE(kelo->stderrText().contains("is now")) << kelo->stderrText().toStdString();
}

TEST_F(SettingsE2E, TheDashboardsButtonOpensOneWindowAndRaisesItAgain) {
    startKelo();
    EXPECT_TRUE(waitUntil([&] { return !popover(); })) << "the dashboard closes first";
    EXPECT_EQ(desktop->probe().activeWindow(), settingsWindow);
    const WindowId first = settingsWindow;

    // Another window in front, then the button again: the same window comes back.
    ASSERT_TRUE(desktop->activate(client->window()));
    openSettingsFromDashboard();
    EXPECT_EQ(settingsWindow, first);
    EXPECT_TRUE(waitUntil([&] { return desktop->probe().activeWindow() == first; }));
    int windows = 0;
    for (WindowId w : desktop->probe().clientList())
        if (desktop->probe().title(w) == QStringLiteral("Kelo Settings"))
            ++windows;
    EXPECT_EQ(windows, 1);

    // Closed with its close button and opened again: the same window (its X window
    // is made anew) on the tab it was left on.
    click(kAboutTab);
    ASSERT_TRUE(desktop->run("wmctrl", {"-c", "Kelo Settings"}).exitCode == 0);
    ASSERT_TRUE(waitUntil([&] { return !desktop->probe().isMapped(first); }));
    openSettingsFromDashboard();
    pumpFor(300ms);
    saveWindowShot("reopened");
    const QImage about = windowShot();
    click(kAboutTab);
    pumpFor(200ms);
    EXPECT_EQ(windowShot(), about) << "it came back on About";
}

TEST_F(SettingsE2E, ModifierKeysAloneAreNoKeysAndEscapeAloneCancels) {
    startKelo();
    EXPECT_EQ(desktop->probe().activeWindow(), settingsWindow)
        << "opened in front, with the keyboard";
    click(kShortcutsTab);
    click(kTopLeftKeys);
    ASSERT_TRUE(waitUntil([&] { return desktop->probe().activeWindow() == settingsWindow; }));
    for (const char* k : {"Control_L", "Shift_L", "Alt_L", "Super_L", "ISO_Level3_Shift",
                          "Num_Lock", "Num_Lock", "Caps_Lock", "Caps_Lock"})
        ASSERT_TRUE(key(k)) << k;
    pumpFor(300ms);
    EXPECT_FALSE(kelo->stderrText().contains("not recorded")) << kelo->stderrText().toStdString();

    ASSERT_TRUE(key("h"));
    EXPECT_TRUE(waitUntil([&] {
        return kelo->stderrText().contains(
            "not recorded: Shortcuts need at least one modifier (Ctrl, Alt, Shift or Super).");
    })) << kelo->stderrText().toStdString();
    ASSERT_TRUE(key("Escape"));
    EXPECT_TRUE(waitUntil([&] { return kelo->stderrText().contains("recording cancelled"); }));
    pumpFor(300ms);
    ASSERT_TRUE(key("alt+Escape"));
    pumpFor(300ms);
    EXPECT_FALSE(kelo->stderrText().contains("is now")) << "no recording runs after the cancel";

    click(kTopLeftKeys);
    ASSERT_TRUE(key("alt+Escape"));
    EXPECT_TRUE(waitUntil([&] {
        return kelo->stderrText().contains("snapTopLeft is now Alt+Esc");
    })) << kelo->stderrText().toStdString();
}

TEST_F(SettingsE2E, LaunchAtLoginWritesAndRemovesTheAutostartEntry) {
    startKelo();
    EXPECT_FALSE(QFile::exists(autostartEntry()));
    click(kLaunchAtLoginSwitch);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(autostartEntry()); }));
    QFile f(autostartEntry());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains("[Desktop Entry]")) << text.toStdString();
    const QFileInfo installed(QStringLiteral(KELO_INSTALLED_BINARY));
    const QString program = installed.isFile() && installed.isExecutable()
                                ? installed.absoluteFilePath()
                                : KeloApp::binaryPath();
    EXPECT_TRUE(text.contains("\nExec=\"" + program + "\"\n")) << text.toStdString();
    saveWindowShot("general-on");
    click(kLaunchAtLoginSwitch);
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(autostartEntry()); }));
}

TEST_F(SettingsE2E, ARefusedAutostartEntrySnapsTheToggleBack) {
    startKelo();
    // A file where the autostart folder should be: the entry cannot be written.
    QFile blocker(kelo->configHome() + "/autostart");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto switchIsOn = [&] {
        // The switch's filled half is the palette's highlight, a saturated blue.
        const QColor c =
            windowShot().pixelColor(kLaunchAtLoginSwitch.x() - 12, kLaunchAtLoginSwitch.y());
        return c.saturation() > 100;
    };
    ASSERT_FALSE(switchIsOn());
    click(kLaunchAtLoginSwitch);
    pumpFor(500ms);
    EXPECT_FALSE(switchIsOn()) << "the toggle shows what the desktop holds";
    EXPECT_TRUE(kelo->stderrText().contains("launch at login could not be turned on"))
        << kelo->stderrText().toStdString();
    QFile::remove(kelo->configHome() + "/autostart");
    click(kLaunchAtLoginSwitch);
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(autostartEntry()) && switchIsOn(); }));
}

TEST_F(SettingsE2E, TheGapSliderChangesTheGapLive) {
    startKelo();
    // The far end of the track: the widest gap.
    click({475, kGapRowY});
    ASSERT_TRUE(waitUntil([&] { return ini().value("edgeGap").toDouble() >= 38; }))
        << ini().value("edgeGap").toString().toStdString();
    const double gap = ini().value("edgeGap").toDouble();
    ASSERT_TRUE(desktop->activate(client->window()));
    ASSERT_TRUE(key("ctrl+alt+super+Left"));
    const ExactFrame half = leftHalf(gap);
    EXPECT_TRUE(waitUntil([&] {
        return near(client->frame(), half.x, half.y, half.width, half.height);
    })) << show(client->frame())
        << " with a gap of " << gap;
}

TEST_F(SettingsE2E, ClearHistoryEmptiesTheStoredHistoryAfterTheConfirmation) {
    startKelo();
    ASSERT_TRUE(desktop->setClipboard("first copy"));
    ASSERT_TRUE(waitUntil([&] { return kelo->stderrText().count("recorded text") >= 1; }));
    ASSERT_TRUE(desktop->setClipboard("second copy"));
    ASSERT_TRUE(waitUntil([&] { return kelo->stderrText().count("recorded text") >= 2; }))
        << kelo->stderrText().toStdString();
    ASSERT_TRUE(desktop->activate(settingsWindow));
    click(kClipboardTab);
    click(kClearHistoryButton);
    pumpFor(300ms);
    saveWindowShot("clear-confirmation");
    click(kConfirmClearButton);
    pumpFor(300ms);
    ASSERT_TRUE(kelo->stop());
    QProcess sqlite;
    sqlite.start("sqlite3", {kelo->dataHome() + "/Kelo/Kelo.store",
                             "SELECT COUNT(*) FROM clipboard_item WHERE is_pinned = 0"});
    ASSERT_TRUE(sqlite.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed(), QStringLiteral("0"))
        << sqlite.readAllStandardError().toStdString();
}

TEST_F(SettingsE2E, TheGapSliderAndTheDashboardsGapMoveTogether) {
    startKelo();
    click({475, kGapRowY});
    ASSERT_TRUE(waitUntil([&] { return ini().value("edgeGap").toDouble() >= 38; }));

    // The dashboard's Workspace tab shows the same gap, and its slider moves it back.
    DashboardPopover dashboard(*desktop);
    auto r = dashboard.open();
    ASSERT_TRUE(r);
    ASSERT_TRUE(dashboard.click(*r, kDashboardWorkspaceTab.x(), kDashboardWorkspaceTab.y()));
    EXPECT_TRUE(
        waitUntil([&] { return filledShare(dashboard.image(*r), kDashboardGapTrack) > 0.9; }, 5s))
        << "the dashboard's slider is not at the wide gap";
    ASSERT_TRUE(dashboard.click(*r, kDashboardGapTrack.left + 2, kDashboardGapTrack.y));
    ASSERT_TRUE(waitUntil([&] { return ini().value("edgeGap").toDouble() <= 3; }))
        << ini().value("edgeGap").toString().toStdString();
    ASSERT_TRUE(dashboard.close());

    EXPECT_TRUE(waitUntil([&] { return filledShare(windowShot(), kGapTrack) < 0.1; }, 5s))
        << "the settings window's slider did not follow";
    saveWindowShot("general-gap-followed");
}

TEST_F(SettingsE2E, EachPaneDraws) {
    startKelo();
    struct Pane {
        QPoint tab;
        const char* name;
    } panes[] = {{kGeneralTab, "general"},
                 {kShortcutsTab, "shortcuts"},
                 {kClipboardTab, "clipboard"},
                 {kAboutTab, "about"}};
    QImage previous;
    for (const auto& pane : panes) {
        click(pane.tab);
        pumpFor(300ms);
        QImage shot = windowShot();
        ASSERT_EQ(shot.size(), QSize(560, 520));
        EXPECT_NE(shot, previous) << pane.name << " looks like the pane before it";
        saveWindowShot(pane.name);
        previous = shot;
    }
}

namespace {
// openbox with one key binding of its own: Ctrl+Alt+L.
class HeldKeySettingsE2E : public SettingsE2E {
protected:
    DesktopOptions desktopOptions() const override {
        DesktopOptions o = SettingsE2E::desktopOptions();
        static QTemporaryDir dir;
        QFile base(Desktop::openboxConfigFile(false));
        if (dir.isValid() && base.open(QIODevice::ReadOnly)) {
            QByteArray rc = base.readAll();
            rc.replace("<keyboard>\n</keyboard>",
                       "<keyboard><keybind key=\"C-A-l\"><action name=\"Execute\">"
                       "<command>true</command></action></keybind></keyboard>");
            QFile out(dir.filePath("openbox-rc-one-binding.xml"));
            if (out.open(QIODevice::WriteOnly)) {
                out.write(rc);
                o.openboxConfig = out.fileName();
            }
        }
        return o;
    }
};
} // namespace

TEST_F(HeldKeySettingsE2E, ACombinationOpenboxBindsIsRefusedWithItsName) {
    startKelo();
    click(kShortcutsTab);
    click(kTopLeftKeys);
    ASSERT_TRUE(waitUntil([&] { return desktop->probe().activeWindow() == settingsWindow; }));
    ASSERT_TRUE(key("ctrl+alt+l"));
    EXPECT_TRUE(waitUntil([&] {
        return kelo->stderrText().contains(
            "not recorded: Ctrl+Alt+L is already used by “Openbox”.");
    })) << kelo->stderrText().toStdString();
    pumpFor(300ms);
    saveWindowShot("shortcuts-conflict");
    // Still recording: a free combination is taken.
    ASSERT_TRUE(key("ctrl+alt+y"));
    EXPECT_TRUE(waitUntil([&] {
        return kelo->stderrText().contains("snapTopLeft is now Ctrl+Alt+Y");
    })) << kelo->stderrText().toStdString();
}
