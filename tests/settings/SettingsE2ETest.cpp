// The settings window in the real kelo on a private Xvfb + openbox desktop: clicks
// and key presses through XTEST on the controls where the window's accessibility
// tree says they are, the results read back from that tree (a switch's state, a
// slider's value, a key button's text, the notice), the windows, the settings
// file, the store and the autostart folder.

#include "AccessibleUi.h"
#include "KeloDesktopTest.h"
#include "StoreQuery.h"

#include "app/AppLogText.h"
#include "settings/SettingsLogText.h"
#include "settings/ShortcutsSettingsView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <functional>

using namespace kelo::e2e;

namespace {

const QString kSettingsTitle = QStringLiteral("Kelo Settings");

// The dashboard's Settings button, in the popover's own coordinates (380 × 600).
// The popover is a popup, which Qt leaves out of the accessibility tree.
constexpr QPoint kPopoverSettingsButton{285, 571};
// The dashboard's Workspace tab and its gap slider's track.
constexpr QPoint kDashboardWorkspaceTab{305, 76};
struct Track {
    int y, left, right;
};
constexpr Track kDashboardGapTrack{265, 30, 350};

// AT-SPI's names of the roles the settings window's controls have.
const QString kTab = QStringLiteral("page tab");
const QString kSwitch = QStringLiteral("check box");
const QString kSlider = QStringLiteral("slider");
const QString kButton = QStringLiteral("push button");
const QString kAlert = QStringLiteral("alert message");
const QString kLaunchAtLogin = QStringLiteral("Launch Kelo at login");
const QString kWindowGap = QStringLiteral("Window gap");
const QString kRecordingText = QStringLiteral("Press keys…");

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

std::string describe(const std::optional<AccessibleControl>& c) {
    if (!c)
        return "none";
    return (c->role + " \"" + c->name + "\" (" + c->description + ") at ").toStdString() +
           describeFrame(c->extents) + (c->checked ? " checked" : "") +
           (c->selected ? " selected" : "") +
           (c->value ? " value " + std::to_string(*c->value) : std::string());
}

// A desktop with a tray, so that the settings window opens as a user opens it:
// the tray icon, then the dashboard's Settings button; and with an accessibility
// bus, where the window's controls are found by their role and name.
class SettingsE2E : public TrayDesktopTest {
protected:
    std::unique_ptr<TestClient> client;
    std::unique_ptr<AccessibleUi> ui;
    WindowId settingsWindow = 0;

    DesktopOptions desktopOptions() const override {
        DesktopOptions o = TrayDesktopTest::desktopOptions();
        o.accessibility = true;
        return o;
    }

    void SetUp() override {
        TrayDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ClientOptions o;
        o.title = "Editor";
        o.wmClass = "EditorApp";
        o.position = std::pair{300, 200};
        client = openClient(o);
        ASSERT_TRUE(client);
        QString error;
        ui = AccessibleUi::connect(*desktop, &error);
        ASSERT_TRUE(ui) << qPrintable(error);
    }

    void TearDown() override {
        // Each pane as the test left it, for a look when something went wrong.
        if (HasFailure() && settingsWindow)
            saveWindowShot(::testing::UnitTest::GetInstance()->current_test_info()->name());
        TrayDesktopTest::TearDown();
    }

    // Starts kelo and opens its settings window from the dashboard.
    void startKelo() {
        KeloOptions options;
        options.env["QT_LOGGING_RULES"] = "kelo.settings.debug=true";
        TrayDesktopTest::startKelo(options);
        if (HasFatalFailure())
            return;
        openSettingsFromDashboard();
    }

    void openSettingsFromDashboard() {
        auto r = openPopover();
        ASSERT_TRUE(r) << "no dashboard";
        // Just mapped, the popover may not take a click yet: the click is repeated
        // while the popover still shows and no settings window came.
        ASSERT_TRUE(waitUntil(
            [&] {
                if (popover() && !click(*r, kPopoverSettingsButton.x(), kPopoverSettingsButton.y()))
                    return false;
                return waitUntil([&] { return (settingsWindow = findSettingsWindow()) != 0; }, 2s);
            },
            10s))
            << "no settings window";
        ASSERT_TRUE(
            waitUntil([&] { return desktop->probe().frameOf(settingsWindow).has_value(); }));
        // Its controls are laid out and published once its tabs show.
        ASSERT_TRUE(await(kTab, "General")) << "the settings window shows no tabs";
    }

    WindowId findSettingsWindow() {
        for (WindowId w : desktop->probe().clientList())
            if (desktop->probe().title(w) == kSettingsTitle && desktop->probe().isMapped(w))
                return w;
        return 0;
    }

    // The showing control of that role and name, once there is one.
    std::optional<AccessibleControl> await(const QString& role, const QString& name) {
        std::optional<AccessibleControl> c;
        waitUntil([&] { return (c = ui->find(kSettingsTitle, role, name)).has_value(); }, 10s);
        return c;
    }
    // The control of that role and name as it is now (none while it does not show).
    std::optional<AccessibleControl> now(const QString& role, const QString& name) {
        return ui->find(kSettingsTitle, role, name);
    }
    // Waits until that control shows and `holds` is true of it.
    bool becomes(const QString& role, const QString& name,
                 const std::function<bool(const AccessibleControl&)>& holds) {
        return waitUntil([&] {
            auto c = now(role, name);
            return c && holds(*c);
        });
    }

    // A click at a root point.
    // A click at a point of the accessibility tree, which Qt gives in points.
    bool clickAt(QPoint at) {
        const int scale = desktopOptions().scale;
        return desktop->xdotool({"mousemove", QString::number(at.x() * scale),
                                 QString::number(at.y() * scale), "click", "1"});
    }
    // Clicks the middle of that control once it shows.
    void press(const QString& role, const QString& name) {
        auto c = await(role, name);
        ASSERT_TRUE(c) << "no " << role.toStdString() << " \"" << name.toStdString() << "\"";
        ASSERT_TRUE(clickAt(c->centre()));
    }
    // Clicks a tab and waits until it is the current one.
    void openTab(const QString& name) {
        press(kTab, name);
        ASSERT_TRUE(becomes(kTab, name, [](const auto& t) { return t.selected; }))
            << describe(now(kTab, name));
    }

    // The key button of the action with this title ("Left Half"), as it shows now.
    std::optional<AccessibleControl> keysOf(const QString& action) {
        for (const AccessibleControl& c : ui->controls(kSettingsTitle))
            if (c.showing && c.role == kButton && c.description == action)
                return c;
        return std::nullopt;
    }
    // Clicks that key button and waits until it records.
    void startRecording(const QString& action) {
        std::optional<AccessibleControl> keys;
        ASSERT_TRUE(waitUntil([&] { return (keys = keysOf(action)).has_value(); }))
            << "no key button for " << action.toStdString();
        ASSERT_TRUE(clickAt(keys->centre()));
        ASSERT_TRUE(waitUntil([&] {
            auto k = keysOf(action);
            return k && k->name == kRecordingText;
        })) << describe(keysOf(action));
        ASSERT_TRUE(waitUntil([&] { return desktop->probe().activeWindow() == settingsWindow; }));
    }
    // Waits until the action's key button shows these keys.
    bool keysBecome(const QString& action, const QString& keys) {
        return waitUntil([&] {
            auto k = keysOf(action);
            return k && k->name == keys;
        });
    }
    // The controls that show, one a line, for a failure's message.
    std::string shownControls() {
        std::string out;
        for (const AccessibleControl& c : ui->controls(kSettingsTitle))
            if (c.showing)
                out += describe(c) + "\n";
        return out;
    }
    // The notice at the foot of the Shortcuts pane, or empty.
    QString notice() {
        for (const AccessibleControl& c : ui->controls(kSettingsTitle))
            if (c.showing && c.role == kAlert)
                return c.name;
        return {};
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

    // One number the store's sqlite3 answers, or -1.
    int storeCount(const QString& sql) { return ::kelo::e2e::storeCount(kelo->storeFile(), sql); }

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
    bool isLeftHalf(const std::optional<XRect>& frame, double gap) {
        const ExactFrame half = leftHalf(gap);
        return nearFrame(frame, half.x, half.y, half.width, half.height);
    }
};

} // namespace

TEST_F(SettingsE2E, RecordingCtrlAltHForLeftHalfRebindsItLive) {
    startKelo();
    // Recorded with Num Lock on, used with it off: the lock is no part of it.
    ASSERT_TRUE(key("Num_Lock"));
    openTab("Shortcuts");
    startRecording("Left Half");
    const auto settingsFrame = desktop->probe().frameOf(settingsWindow);
    ASSERT_TRUE(key("ctrl+alt+h"));
    ASSERT_TRUE(keysBecome("Left Half", "Ctrl+Alt+H")) << describe(keysOf("Left Half"));
    pumpFor(400ms);
    EXPECT_EQ(desktop->probe().frameOf(settingsWindow), settingsFrame)
        << "the recorded press snapped nothing";
    ASSERT_TRUE(key("Num_Lock"));

    ASSERT_TRUE(desktop->activate(client->window()));
    ASSERT_TRUE(key("ctrl+alt+super+Right"));
    ASSERT_TRUE(waitUntil([&] { return client->frame() && client->frame()->x > 900; }))
        << describeFrame(client->frame());
    const auto right = client->frame();
    ASSERT_TRUE(key("ctrl+alt+super+Left"));
    pumpFor(600ms);
    EXPECT_EQ(client->frame(), right) << "Ctrl+Alt+Super+Left no longer snaps";
    ASSERT_TRUE(key("ctrl+alt+h"));
    EXPECT_TRUE(waitUntil([&] { return isLeftHalf(client->frame(), 8); }))
        << describeFrame(client->frame());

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
    openTab("Shortcuts");
    const QString before = keysOf("Left Half").value_or(AccessibleControl{}).name;
    ASSERT_FALSE(before.isEmpty());
    startRecording("Left Half");
    ASSERT_TRUE(logged(kelo::app::logtext::kKeysHeldBack)) << kelo->stderrText().toStdString();

    ASSERT_TRUE(desktop->activate(client->window()));
    EXPECT_TRUE(keysBecome("Left Half", before)) << describe(keysOf("Left Half"));
    // Once the keys of the press that ended it are up.
    ASSERT_TRUE(logged(kelo::app::logtext::kKeysActAgain)) << kelo->stderrText().toStdString();
    ASSERT_TRUE(key("ctrl+alt+super+Right"));
    EXPECT_TRUE(waitUntil([&] { return client->frame() && client->frame()->x > 900; }))
        << describeFrame(client->frame()) << kelo->stderrText().toStdString();
    // Typed in the other window, this records nothing: Left Half keeps its keys.
    ASSERT_TRUE(key("ctrl+alt+j"));
    ASSERT_TRUE(key("ctrl+alt+super+Left"));
    EXPECT_TRUE(waitUntil([&] { return isLeftHalf(client->frame(), 8); }))
        << describeFrame(client->frame());
    EXPECT_EQ(keysOf("Left Half").value_or(AccessibleControl{}).name, before);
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
        if (desktop->probe().title(w) == kSettingsTitle)
            ++windows;
    EXPECT_EQ(windows, 1);

    // Closed with its close button and opened again: the same window (its X window
    // is made anew) on the tab it was left on.
    openTab("About");
    ASSERT_TRUE(desktop->run("wmctrl", {"-c", kSettingsTitle}).exitCode == 0);
    ASSERT_TRUE(waitUntil([&] { return !desktop->probe().isMapped(first); }));
    openSettingsFromDashboard();
    saveWindowShot("reopened");
    EXPECT_TRUE(becomes(kTab, "About", [](const auto& t) { return t.selected; }))
        << "it came back on " << describe(now(kTab, "About"));
    const auto general = now(kTab, "General");
    EXPECT_TRUE(general && !general->selected) << describe(general);
}

TEST_F(SettingsE2E, ModifierKeysAloneAreNoKeysAndEscapeAloneCancels) {
    startKelo();
    EXPECT_EQ(desktop->probe().activeWindow(), settingsWindow)
        << "opened in front, with the keyboard";
    openTab("Shortcuts");
    const auto topLeft = [&] { return keysOf("Top Left").value_or(AccessibleControl{}).name; };
    const QString before = topLeft();
    ASSERT_FALSE(before.isEmpty());
    startRecording("Top Left");
    for (const char* k : {"Control_L", "Shift_L", "Alt_L", "Super_L", "ISO_Level3_Shift",
                          "Num_Lock", "Num_Lock", "Caps_Lock", "Caps_Lock"})
        ASSERT_TRUE(key(k)) << k;
    pumpFor(300ms);
    EXPECT_EQ(notice(), QString()) << "modifiers alone are no key";
    EXPECT_EQ(topLeft(), kRecordingText) << "still recording";

    ASSERT_TRUE(key("h"));
    const QString needsModifier = kelo::settings::ShortcutsSettingsView::modifierNotice();
    EXPECT_TRUE(waitUntil([&] { return notice() == needsModifier; })) << shownControls();
    EXPECT_EQ(topLeft(), kRecordingText) << "still recording";
    ASSERT_TRUE(key("Escape"));
    EXPECT_TRUE(keysBecome("Top Left", before)) << topLeft().toStdString();
    pumpFor(300ms);
    ASSERT_TRUE(key("alt+Escape"));
    pumpFor(300ms);
    EXPECT_EQ(topLeft(), before) << "no recording runs after the cancel";

    startRecording("Top Left");
    ASSERT_TRUE(key("alt+Escape"));
    EXPECT_TRUE(keysBecome("Top Left", "Alt+Esc")) << topLeft().toStdString();
}

TEST_F(SettingsE2E, LaunchAtLoginWritesAndRemovesTheAutostartEntry) {
    startKelo();
    EXPECT_FALSE(QFile::exists(autostartEntry()));
    const auto off = await(kSwitch, kLaunchAtLogin);
    ASSERT_TRUE(off && !off->checked) << describe(off);
    press(kSwitch, kLaunchAtLogin);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(autostartEntry()); }));
    EXPECT_TRUE(becomes(kSwitch, kLaunchAtLogin, [](const auto& s) { return s.checked; }));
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
    press(kSwitch, kLaunchAtLogin);
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(autostartEntry()); }));
    EXPECT_TRUE(becomes(kSwitch, kLaunchAtLogin, [](const auto& s) { return !s.checked; }));
}

TEST_F(SettingsE2E, ARefusedAutostartEntrySnapsTheToggleBack) {
    startKelo();
    // A file where the autostart folder should be: the entry cannot be written.
    QFile blocker(kelo->configHome() + "/autostart");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto off = await(kSwitch, kLaunchAtLogin);
    ASSERT_TRUE(off && !off->checked) << describe(off);
    press(kSwitch, kLaunchAtLogin);
    // The refusal is said in the log alone; the switch then shows what the desktop holds.
    const QString refused =
        QString::fromLatin1(kelo::settings::logtext::kLaunchAtLoginRefused) + QStringLiteral(" on");
    ASSERT_TRUE(logged(refused)) << kelo->stderrText().toStdString();
    EXPECT_TRUE(becomes(kSwitch, kLaunchAtLogin, [](const auto& s) { return !s.checked; }))
        << "the toggle shows what the desktop holds: " << describe(now(kSwitch, kLaunchAtLogin));
    EXPECT_FALSE(QFileInfo(autostartEntry()).exists());
    QFile::remove(kelo->configHome() + "/autostart");
    press(kSwitch, kLaunchAtLogin);
    EXPECT_TRUE(waitUntil([&] {
        auto s = now(kSwitch, kLaunchAtLogin);
        return QFile::exists(autostartEntry()) && s && s->checked;
    }));
}

TEST_F(SettingsE2E, TheGapSliderChangesTheGapLive) {
    startKelo();
    // The far end of the track: the widest gap.
    auto slider = await(kSlider, kWindowGap);
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->value.value_or(-1), 8.0) << describe(slider);
    ASSERT_TRUE(clickAt({slider->extents.x + slider->extents.width - 1, slider->centre().y()}));
    ASSERT_TRUE(waitUntil([&] { return ini().value("edgeGap").toDouble() >= 38; }))
        << ini().value("edgeGap").toString().toStdString();
    const double gap = ini().value("edgeGap").toDouble();
    EXPECT_TRUE(becomes(kSlider, kWindowGap, [&](const auto& s) { return s.value == gap; }))
        << describe(now(kSlider, kWindowGap));
    ASSERT_TRUE(desktop->activate(client->window()));
    ASSERT_TRUE(key("ctrl+alt+super+Left"));
    EXPECT_TRUE(waitUntil([&] { return isLeftHalf(client->frame(), gap); }))
        << describeFrame(client->frame()) << " with a gap of " << gap;
}

TEST_F(SettingsE2E, ClearHistoryEmptiesTheStoredHistoryAfterTheConfirmation) {
    startKelo();
    const QString unpinned = "SELECT COUNT(*) FROM clipboard_item WHERE is_pinned = 0";
    ASSERT_TRUE(desktop->setClipboard("first copy"));
    ASSERT_TRUE(waitUntil([&] { return storeCount(unpinned) >= 1; }, 10s));
    ASSERT_TRUE(desktop->setClipboard("second copy"));
    ASSERT_TRUE(waitUntil([&] { return storeCount(unpinned) >= 2; }, 10s)) << storeCount(unpinned);
    ASSERT_TRUE(desktop->activate(settingsWindow));
    openTab("Clipboard");
    press(kButton, QStringLiteral("Clear History…"));
    ASSERT_TRUE(await(kButton, QStringLiteral("Clear History"))) << "no confirmation";
    saveWindowShot("clear-confirmation");
    EXPECT_EQ(storeCount(unpinned), 2) << "nothing goes before the confirmation";
    press(kButton, QStringLiteral("Clear History"));
    EXPECT_TRUE(waitUntil([&] { return storeCount(unpinned) == 0; }, 10s)) << storeCount(unpinned);
    EXPECT_TRUE(waitUntil([&] { return !now(kButton, QStringLiteral("Clear History")); }))
        << "the confirmation closes";
    ASSERT_TRUE(kelo->stop());
    EXPECT_EQ(storeCount(unpinned), 0);
}

TEST_F(SettingsE2E, TheGapSliderAndTheDashboardsGapMoveTogether) {
    startKelo();
    auto slider = await(kSlider, kWindowGap);
    ASSERT_TRUE(slider);
    ASSERT_TRUE(clickAt({slider->extents.x + slider->extents.width - 1, slider->centre().y()}));
    ASSERT_TRUE(waitUntil([&] { return ini().value("edgeGap").toDouble() >= 38; }));

    // The dashboard's Workspace tab shows the same gap, and its slider moves it back.
    DashboardPopover popover(*desktop);
    auto r = popover.open();
    ASSERT_TRUE(r);
    ASSERT_TRUE(popover.click(*r, kDashboardWorkspaceTab.x(), kDashboardWorkspaceTab.y()));
    EXPECT_TRUE(
        waitUntil([&] { return filledShare(popover.image(*r), kDashboardGapTrack) > 0.9; }, 5s))
        << "the dashboard's slider is not at the wide gap";
    ASSERT_TRUE(popover.click(*r, kDashboardGapTrack.left + 2, kDashboardGapTrack.y));
    ASSERT_TRUE(waitUntil([&] { return ini().value("edgeGap").toDouble() <= 3; }))
        << ini().value("edgeGap").toString().toStdString();
    const double gap = ini().value("edgeGap").toDouble();
    ASSERT_TRUE(popover.close());

    EXPECT_TRUE(becomes(kSlider, kWindowGap, [&](const auto& s) { return s.value == gap; }))
        << "the settings window's slider did not follow: " << describe(now(kSlider, kWindowGap));
    saveWindowShot("general-gap-followed");
}

TEST_F(SettingsE2E, EachPaneDraws) {
    startKelo();
    QImage previous;
    for (const char* pane : {"General", "Shortcuts", "Clipboard", "About"}) {
        openTab(pane);
        QImage shot;
        EXPECT_TRUE(waitUntil([&] {
            shot = windowShot();
            return shot.size() == QSize(560, 520) && shot != previous;
        })) << pane
            << " looks like the pane before it, or the window is " << shot.width() << "x"
            << shot.height();
        saveWindowShot(QString::fromLatin1(pane).toLower());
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
    openTab("Shortcuts");
    startRecording("Top Left");
    ASSERT_TRUE(key("ctrl+alt+l"));
    EXPECT_TRUE(waitUntil([&] {
        return notice() == QString::fromUtf8("Ctrl+Alt+L is already used by “Openbox”.");
    })) << shownControls();
    saveWindowShot("shortcuts-conflict");
    // Still recording: a free combination is taken.
    EXPECT_EQ(keysOf("Top Left").value_or(AccessibleControl{}).name, kRecordingText);
    ASSERT_TRUE(key("ctrl+alt+y"));
    EXPECT_TRUE(keysBecome("Top Left", "Ctrl+Alt+Y")) << describe(keysOf("Top Left"));
    EXPECT_TRUE(waitUntil([&] { return notice().isEmpty(); })) << notice().toStdString();
}

// Combinations are key positions: the pane names each by what the layout of the moment
// gives that key, and names it again when the layout changes.
TEST_F(SettingsE2E, KeyTextsNameWhatTheLayoutGivesTheKeysAndFollowItsChanges) {
    startKelo();
    openTab("Shortcuts");
    // The resize steps, at the foot of the pane, scrolled into view.
    auto area = desktop->probe().clientRect(settingsWindow);
    ASSERT_TRUE(area);
    ASSERT_TRUE(desktop->xdotool({"mousemove", QString::number(area->x + area->width / 2),
                                  QString::number(area->y + area->height / 2)}));
    ASSERT_TRUE(waitUntil([&] {
        desktop->xdotool({"click", "5"});
        return keysOf("Shrink window").has_value() && keysOf("Grow window").has_value();
    })) << shownControls();
    ASSERT_TRUE(keysBecome("Shrink window", "Ctrl+Alt+Super+."))
        << describe(keysOf("Shrink window"));

    // AZERTY: the "." and "," positions are the keys labelled ":" and ";".
    ASSERT_TRUE(desktop->run("setxkbmap", {"-layout", "fr"}).ok());
    EXPECT_TRUE(keysBecome("Shrink window", "Ctrl+Alt+Super+:"))
        << describe(keysOf("Shrink window"));
    EXPECT_TRUE(keysBecome("Grow window", "Ctrl+Alt+Super+;")) << describe(keysOf("Grow window"));
    saveWindowShot("shortcuts-azerty");

    // Dvorak: the C position is the key labelled J, "."'s the one labelled V.
    ASSERT_TRUE(desktop->run("setxkbmap", {"-layout", "us", "-variant", "dvorak"}).ok());
    EXPECT_TRUE(keysBecome("Center", "Ctrl+Alt+Super+J")) << describe(keysOf("Center"));
    EXPECT_TRUE(keysBecome("Shrink window", "Ctrl+Alt+Super+V"))
        << describe(keysOf("Shrink window"));
    // The stored map stays positions: back on US the same key is C again.
    ASSERT_TRUE(desktop->run("setxkbmap", {"-layout", "us"}).ok());
    EXPECT_TRUE(keysBecome("Center", "Ctrl+Alt+Super+C")) << describe(keysOf("Center"));
}

namespace {
// The settings window at scale 1 and at scale 2.
class ScaledSettingsE2E : public SettingsE2E, public ::testing::WithParamInterface<int> {
protected:
    DesktopOptions desktopOptions() const override {
        DesktopOptions o = SettingsE2E::desktopOptions();
        o.scale = GetParam();
        o.width = 1920 * GetParam();
        o.height = 1080 * GetParam();
        return o;
    }
};
} // namespace

// Every key button fits its whole text, also the longest a user can record (four
// modifiers and the longest key name), and the buttons line up.
TEST_P(ScaledSettingsE2E, KeyButtonsHoldTheirWholeTextAndLineUp) {
    const int scale = GetParam();
    startKelo();
    openTab("Shortcuts");
    startRecording("Top Left");
    const QString longest = QStringLiteral("Ctrl+Alt+Shift+Super+Backspace");
    ASSERT_TRUE(key("ctrl+alt+shift+super+BackSpace"));
    ASSERT_TRUE(keysBecome("Top Left", longest)) << describe(keysOf("Top Left"));
    pumpFor(300ms); // the new width laid out and drawn, for the screenshot
    saveWindowShot(QStringLiteral("shortcuts-scale%1").arg(scale));

    // DejaVu Sans Mono advances 0.6 em a character: 6.6 points at 11 px. The tree
    // gives places and sizes in points.
    auto textWidth = [&](const QString& text) { return text.size() * 6.6; };
    std::vector<AccessibleControl> buttons;
    for (const AccessibleControl& c : ui->controls(kSettingsTitle))
        if (c.showing && c.role == kButton && c.name.contains('+'))
            buttons.push_back(c);
    ASSERT_GE(buttons.size(), 8u) << shownControls();
    for (const AccessibleControl& b : buttons) {
        SCOPED_TRACE(b.description.toStdString());
        EXPECT_GE(b.extents.width, textWidth(b.name)) << describe(b);
        EXPECT_GE(b.extents.width, 76) << describe(b);
        EXPECT_EQ(b.extents.width, buttons.front().extents.width) << describe(b);
        EXPECT_EQ(b.extents.x, buttons.front().extents.x) << describe(b);
    }
    auto topLeft = keysOf("Top Left");
    ASSERT_TRUE(topLeft);
    EXPECT_GE(topLeft->extents.width, textWidth(longest)) << describe(topLeft);
}

INSTANTIATE_TEST_SUITE_P(Settings, ScaledSettingsE2E, ::testing::Values(1, 2),
                         [](const auto& info) { return "Scale" + std::to_string(info.param); });
