#pragma once

#include "KeloApp.h"
#include "Process.h"
#include "TestClient.h"
#include "Wait.h"
#include "XProbe.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace kelo::e2e {

// Whether a missing prerequisite of an end-to-end test (Xvfb, the window manager,
// the built kelo) fails it rather than skipping it: under the test command
// ($KELO_E2E_REQUIRE_PREREQUISITES, which scripts/test.sh sets) and wherever $CI is set
// (to anything but "false" or "0").
bool requiredPrerequisites();

// The window manager a desktop runs. openbox (with the test configuration) is the
// default; the others run with their stock settings: icewm draws its own taskbar and
// fluxbox its toolbar (both publish only _NET_WORKAREA for them, no strut), and xfwm4
// (on a private session bus, compositor off) publishes no stacking list until a
// second window has existed.
enum class WindowManager { openbox, icewm, fluxbox, xfwm4 };

// The program's name ("openbox", ...).
QString programOf(WindowManager wm);

struct DesktopOptions {
    int width = 1920, height = 1080;
    WindowManager windowManager = WindowManager::openbox;
    bool tray = false;       // trayer: a 24 px dock at the top (strut) hosting a system tray
    bool compositor = false; // xcompmgr
    // openbox with its own default key bindings (as Debian ships them: Ctrl+Alt+arrows
    // switch desktops, Alt+Space opens the window menu) instead of none.
    bool stockKeyBindings = false;
    // An openbox configuration file of the test's own, in place of either.
    QString openboxConfig;
    // Monitors within the screen (RandR), the first one primary; empty: one monitor the
    // size of the screen. E.g. {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}} on a 3200x1080
    // screen.
    std::vector<XRect> monitors;
    // openbox <keybind> elements for its <keyboard> section (none by default), e.g.
    // <keybind key="W-F9"><action name="Execute"><command>touch /tmp/f</command></action></keybind>
    QString windowManagerKeyBindings;
    // openbox <mousebind> elements for its "Frame" context, before its own ones.
    QString windowManagerFrameMouseBindings;
    // The desktop's scale: the server's resources say Xft.dpi 96 x scale, as on a
    // desktop set up for a dense screen, so every Qt program on it (Kelo; not the
    // xcb test client) lays out at this device pixel ratio.
    int scale = 1;
    // A private session bus with an accessibility bus behind it (at-spi-bus-launcher and
    // its registry), and Qt programs told to publish their controls there: a test reads
    // Kelo's controls, their places and their states, as a screen reader does
    // (AccessibleUi.h).
    bool accessibility = false;

    // A 3200x1080 screen with the primary 1920x1080 monitor on the left and a 1280x1024
    // one beside it, top-aligned.
    static DesktopOptions sideBySideMonitors() {
        DesktopOptions o;
        o.width = 3200;
        o.height = 1080;
        o.monitors = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
        return o;
    }
    // openbox that moves a window on Super+drag anywhere on its frame, as other
    // window managers do on their own.
    static DesktopOptions superMovingOpenbox() {
        DesktopOptions o;
        o.windowManagerFrameMouseBindings =
            "<mousebind button=\"W-Left\" action=\"Press\">"
            "<action name=\"Focus\"/><action name=\"Raise\"/></mousebind>\n"
            "<mousebind button=\"W-Left\" action=\"Drag\"><action name=\"Move\"/></mousebind>";
        return o;
    }
    // A 3840x2160 screen at scale 2: 1920x1080 points.
    static DesktopOptions scaleTwo() {
        DesktopOptions o;
        o.width = 3840;
        o.height = 2160;
        o.scale = 2;
        return o;
    }
    // A 3840x1200 screen with the primary 1920x1080 monitor on the left and a taller
    // 1920x1200 one beside it: the root reaches below the primary's bottom edge.
    static DesktopOptions besideATallerMonitor() {
        DesktopOptions o;
        o.width = 3840;
        o.height = 1200;
        o.monitors = {{0, 0, 1920, 1080}, {1920, 0, 1920, 1200}};
        return o;
    }
};

struct TrayOptions {
    bool dark = false; // a near-black panel instead of the theme's light grey
};

// A private X desktop for one test: Xvfb on a display it picks itself (so parallel tests
// never collide), openbox with a test configuration (no key bindings, stock mouse
// bindings), and optionally a tray panel and a compositor. Nothing here ever touches the
// caller's own display: children get the private DISPLAY only. Destroying it ends every
// process it started and removes its folders; when the current test has failed it
// prints the window manager's and the server's logs first.
class Desktop {
public:
    // The openbox configuration a desktop uses: the test one, or the stock one.
    static QString openboxConfigFile(bool stockKeyBindings = false);
    // What is missing for a desktop on this machine ("Xvfb is not installed"), or nothing.
    static std::optional<QString> missingPrerequisite();
    // The same for a desktop with these options (another window manager).
    static std::optional<QString> missingPrerequisite(const DesktopOptions& options);
    // Nothing when the desktop cannot be brought up; `error` then says why.
    static std::unique_ptr<Desktop> start(const DesktopOptions& options = {},
                                          QString* error = nullptr);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    QString display() const { return m_display; } // ":N"
    int width() const { return m_width; }         // the screen's size
    int height() const { return m_height; }
    pid_t serverPid() const { return m_server ? m_server->pid() : -1; }
    QString scratchDir() const { return m_dir.path(); } // removed at teardown
    // The environment children run with: a few of the caller's variables (PATH, locale)
    // plus DISPLAY, HOME and XDG_RUNTIME_DIR of this desktop; no WAYLAND_DISPLAY.
    std::map<QString, QString> environment() const;
    XProbe& probe() { return *m_probe; }
    // DBUS_SESSION_BUS_ADDRESS of the desktop's private session bus (xfwm4 or
    // `accessibility`), or empty.
    QString sessionBus() const { return m_sessionBus; }

    // Starts trayer (a 24 px dock at the top hosting a system tray) and waits until it owns
    // the tray; stopTray() ends it and waits until the tray is gone. A desktop made with
    // `tray` has one from the start.
    bool startTray(const TrayOptions& options = {}, QString* error = nullptr);
    bool stopTray();

    // Starts xcompmgr and waits until it owns the compositing selection; stopCompositor()
    // ends it and waits until the selection is free. A desktop made with `compositor`
    // has one from the start.
    bool startCompositor(QString* error = nullptr);
    bool stopCompositor();

    // Starts a test client and waits until the window manager has mapped and framed
    // its window. Nothing (with `error` set) when that does not happen in time.
    std::unique_ptr<TestClient> openClient(const ClientOptions& options = {},
                                           QString* error = nullptr);

    // Runs a tool on this display to completion (default deadline 10 s).
    RunResult run(const QString& program, const QStringList& args,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // xdotool with these arguments, e.g. {"key", "ctrl+alt+Left"}; true on success.
    bool xdotool(const QStringList& args);
    // Activates a window through the window manager and waits until it is active.
    bool activate(WindowId window);
    // The work area once a panel has taken room from it (smaller than the screen);
    // nothing when none does within the timeout.
    std::optional<XRect>
    reservedWorkArea(std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // Puts data on the CLIPBOARD (an xclip process owns it until the next call or the
    // teardown) and waits until it can be read back.
    bool setClipboard(const QByteArray& data, const QString& type = QStringLiteral("UTF8_STRING"));
    // The CLIPBOARD's content of that type, or nothing when nobody offers it.
    std::optional<QByteArray> clipboard(const QString& type = QStringLiteral("UTF8_STRING"));

    QImage screenshot() { return m_probe->screenshot(); }
    bool saveScreenshot(const QString& pngPath);

    // The real kelo binary on this desktop (see KeloApp). Nothing when it is not built
    // or does not start.
    std::unique_ptr<KeloApp> startKelo(const KeloOptions& options = {});

    // Logs of Xvfb, openbox and the helpers so far.
    QString logs() const;
    // Where a test saves pictures for a look (made when missing): a folder of this
    // program's own, whose pictures are moved to failuresDir() when the test that saved
    // them fails and removed when it passes, so that only failures leave pictures.
    static QString artifactsDir();
    // Where a failed test's screenshot and pictures go: $KELO_E2E_ARTIFACTS, else
    // <temp>/kelo-e2e-failures.
    static QString failuresDir();
    // The kelo-test-client binary (for desktop entries that start it).
    static QString testClientPath();
    // The plain Qt window's binary (ClientOptions::qtWindow).
    static QString qtTestClientPath();

private:
    Desktop();
    bool startServer(const DesktopOptions& options, QString* error);
    bool startWindowManager(const DesktopOptions& options, QString* error);
    bool startSessionBus(QString* error);
    bool startAccessibilityBus(QString* error);
    bool setScale(int scale, QString* error);
    void keepFailureEvidence();
    std::unique_ptr<Process> spawn(const QString& name, const QString& program,
                                   const QStringList& args);

    QTemporaryDir m_dir;
    QString m_display;
    std::unique_ptr<Process> m_server;
    std::unique_ptr<XProbe> m_probe;
    std::vector<std::unique_ptr<Process>> m_helpers; // window manager, session bus
    QString m_sessionBus;          // DBUS_SESSION_BUS_ADDRESS of a private bus, when one runs
    bool m_accessibility = false;  // Qt programs publish their controls on the bus
    int m_width = 0, m_height = 0; // the screen's size
    std::unique_ptr<Process> m_tray;
    std::unique_ptr<Process> m_compositor;
    bool m_stockKeyBindings = false;
    QString m_openboxConfig;
    int m_trayStarts = 0;
    std::unique_ptr<Process> m_clipboardOwner;
    int m_clientCount = 0;
};

// Sets environment variables of the test process itself for its lifetime and restores
// them afterwards (an unset value removes the variable). In-process X11 code connects
// to $DISPLAY, so a test points it at its Desktop: ScopedEnv env(inProcessEnv(*desktop));
class ScopedEnv {
public:
    explicit ScopedEnv(std::map<QString, std::optional<QString>> values);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::map<QString, std::optional<QByteArray>> m_saved;
};

// DISPLAY of the desktop, an X11 session type and no Wayland display.
std::map<QString, std::optional<QString>> inProcessEnv(const Desktop& desktop);

} // namespace kelo::e2e
