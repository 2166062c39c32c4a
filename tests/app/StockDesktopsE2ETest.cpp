// The real kelo with its default key combinations on window managers as a new user
// has them (openbox's own rc.xml, icewm, fluxbox and xfwm4 with their stock
// settings): none of the defaults is taken by the window manager, and each acts.

#include "KeloDesktopTest.h"

#include "app/AppLogText.h"

#include <cmath>

using namespace kelo::e2e;

namespace {

// A gap in pixels at each edge of the work area and between halves. With a 1000-wide area, w is
// 984 and halfW is 488, so the right half starts at x + 496 and leaves 8 between the halves.
constexpr int kGap = 8;

// Runs each window manager with its stock key bindings, so any clash with Kelo's defaults would
// appear as a grab another program holds.
class StockDesktop : public KeloDesktopTest {
protected:
    DesktopOptions desktopOptions() const override {
        DesktopOptions o;
        o.stockKeyBindings = true; // openbox's own rc.xml; the others are stock anyway
        return o;
    }
};
using KeloOnStockDesktops = PerWindowManager<StockDesktop>;

// Matches on the exact title and requires the window to be mapped, so a panel that is hidden but
// still listed counts as closed.
bool mappedTitled(XProbe& probe, const QString& title) {
    for (WindowId w : probe.clientList())
        if (probe.title(w) == title && probe.isMapped(w))
            return true;
    return false;
}

} // namespace

TEST_P(KeloOnStockDesktops, NoDefaultIsHeldAndEachActs) {
    // For icewm and fluxbox the work area comes from the reserved area; for the others, the test
    // waits until the probe reports the window manager's work area.
    const bool ownPanel =
        GetParam() == WindowManager::icewm || GetParam() == WindowManager::fluxbox;
    std::optional<XRect> area = ownPanel ? desktop->reservedWorkArea() : std::nullopt;
    if (!ownPanel) {
        ASSERT_TRUE(waitUntil([&] { return (area = desktop->probe().workArea()).has_value(); }));
    }
    ASSERT_TRUE(area);

    ClientOptions b;
    b.title = "Back";
    b.wmClass = "BackApp";
    b.position = std::pair{600, 300};
    auto back = openClient(b);
    ClientOptions f;
    f.title = "Front";
    f.wmClass = "FrontApp";
    f.position = std::pair{200, 150};
    auto front = openClient(f);
    ASSERT_TRUE(front && back);
    ASSERT_TRUE(desktop->activate(front->window()));

    // Kelo starts only after both clients exist and Front is active, so its first grab of the
    // default combinations happens on a desktop already in use.
    startKelo();
    // Only the log names combinations another program holds.
    const QLatin1String takenBy(kelo::app::logtext::kTakenBy);
    EXPECT_FALSE(kelo->stderrText().contains(takenBy)) << kelo->stderrText().toStdString();

    const double x = area->x + kGap, y = area->y + kGap;
    const double w = area->width - 2 * kGap, h = area->height - 2 * kGap;
    const double halfW = w / 2 - kGap / 2.0, halfH = h / 2 - kGap / 2.0;
    struct Snap {
        const char* keys;
        const char* action;
        double x, y, w, h;
    } snaps[] = {
        {"ctrl+alt+super+Left", "snapLeftHalf", x, y, halfW, h},
        {"ctrl+alt+super+Right", "snapRightHalf", x + w - halfW, y, halfW, h},
        {"ctrl+alt+super+Up", "snapTopHalf", x, y, w, halfH},
        {"ctrl+alt+super+Down", "snapBottomHalf", x, y + h - halfH, w, halfH},
        {"ctrl+alt+super+u", "snapTopLeft", x, y, halfW, halfH},
        {"ctrl+alt+super+i", "snapTopRight", x + w - halfW, y, halfW, halfH},
        {"ctrl+alt+super+j", "snapBottomLeft", x, y + h - halfH, halfW, halfH},
        {"ctrl+alt+super+k", "snapBottomRight", x + w - halfW, y + h - halfH, halfW, halfH},
        {"ctrl+alt+super+Return", "snapMaximize", x, y, w, h},
    };
    for (const auto& s : snaps) {
        SCOPED_TRACE(s.keys);
        // Front is activated again before each key, so every snap acts on Front no matter where
        // focus went after the previous one.
        ASSERT_TRUE(desktop->activate(front->window()));
        ASSERT_TRUE(desktop->xdotool({"key", s.keys}));
        EXPECT_TRUE(waitUntil([&] { return nearFrame(front->frame(), s.x, s.y, s.w, s.h); }, 10s))
            << describeFrame(front->frame()) << " in work area " << describeFrame(area) << "\n"
            << kelo->stderrText().toStdString();
    }
    // Center, shrink and grow each give the maximized window another frame.
    for (const char* keys : {"ctrl+alt+super+c", "ctrl+alt+super+period", "ctrl+alt+super+comma"}) {
        SCOPED_TRACE(keys);
        const auto before = front->frame();
        ASSERT_TRUE(desktop->activate(front->window()));
        ASSERT_TRUE(desktop->xdotool({"key", keys}));
        EXPECT_TRUE(waitUntil([&] { return front->frame() != before; }, 10s))
            << describeFrame(front->frame()) << "\n"
            << kelo->stderrText().toStdString();
    }

    struct Panel {
        const char* keys;
        const char* title;
    } panels[] = {
        {"ctrl+alt+super+space", "App Switcher"},
        {"alt+super+space", "Command Palette"},
        {"alt+super+v", "Clipboard History"},
    };
    // Each panel is closed with Escape and the test waits until it is unmapped, so the next key
    // opens its panel from a closed state.
    for (const auto& p : panels) {
        SCOPED_TRACE(p.keys);
        ASSERT_TRUE(desktop->activate(front->window()));
        ASSERT_TRUE(desktop->xdotool({"key", p.keys}));
        EXPECT_TRUE(waitUntil([&] { return mappedTitled(desktop->probe(), p.title); }, 10s))
            << kelo->stderrText().toStdString();
        ASSERT_TRUE(desktop->xdotool({"key", "Escape"}));
        EXPECT_TRUE(waitUntil([&] { return !mappedTitled(desktop->probe(), p.title); }, 10s));
    }
    // Checked again at the end, since a combination could be reported taken only when it is first
    // used.
    EXPECT_FALSE(kelo->stderrText().contains(takenBy)) << kelo->stderrText().toStdString();
    EXPECT_TRUE(kelo->isRunning());
}

// The same test runs once per listed window manager, with each run named by windowManagerName.
INSTANTIATE_TEST_SUITE_P(WindowManagers, KeloOnStockDesktops,
                         ::testing::Values(WindowManager::openbox, WindowManager::icewm,
                                           WindowManager::fluxbox, WindowManager::xfwm4),
                         windowManagerName);
