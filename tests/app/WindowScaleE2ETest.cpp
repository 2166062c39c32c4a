// Every window of the real kelo on a desktop at scale 1 and at scale 2 (Xft.dpi 192
// on a 3840x2160 screen): each is its size in points times the scale, where it
// belongs on the screen, and its rows take clicks where they are drawn.

#include "KeloDesktopTest.h"
#include "KeloWindows.h"

#include "switching/SwitchingLogText.h"

#include <cmath>

using namespace kelo::e2e;

namespace {

struct FloatingPanelCase {
    const char* keys;
    const char* title;
    double cardWidth, cardHeight; // points; 0: as tall as its rows
    double raise;                 // of the screen's height, above its centre
};

class WindowScaleE2E : public KeloDesktopTest, public ::testing::WithParamInterface<int> {
protected:
    DesktopOptions desktopOptions() const override {
        DesktopOptions o = scale() == 2 ? DesktopOptions::scaleTwo() : DesktopOptions{};
        o.tray = true;
        return o;
    }
    int scale() const { return GetParam(); }
    double width() const { return desktop->width(); }
    double height() const { return desktop->height(); }

    std::vector<std::unique_ptr<TestClient>> clients;

    void openClients() {
        int x = 100;
        for (const char* name : {"AppA", "AppB", "AppC"}) {
            ClientOptions o;
            o.title = QStringLiteral("%1 window").arg(name);
            o.wmClass = name;
            o.position = std::pair{x, 150};
            clients.push_back(openClient(o));
            ASSERT_TRUE(clients.back());
            x += 300;
        }
    }
    // Waits until it has launched, unless `launches` is false (a session it
    // cannot watch shows its notice instead).
    void startKelo(std::map<QString, QString> env = {}, bool launches = true) {
        KeloOptions options;
        options.env = std::move(env);
        options.env["QT_LOGGING_RULES"] = "kelo.switching.debug=true\nkelo.drag.debug=true";
        if (launches) {
            KeloDesktopTest::startKelo(options);
            return;
        }
        kelo = desktop->startKelo(options);
        ASSERT_TRUE(kelo);
    }
    void activate(int i) { ASSERT_TRUE(desktop->activate(clients[std::size_t(i)]->window())); }
    // The frame of Kelo's mapped override-redirect window with this title.
    std::optional<XRect> overlayFrame(const QString& title) {
        auto shown = desktop->probe().mappedOverrideRedirectWindows(title);
        return shown.empty() ? std::nullopt : desktop->probe().frameOf(shown.front());
    }
    // Opens the panel, expects it where it belongs at its size, and closes it.
    void openAndExpectInPlace(const FloatingPanelCase& c) {
        activate(0);
        ASSERT_TRUE(desktop->xdotool({"key", "--delay", "0", c.keys}));
        std::optional<XRect> seen;
        auto rect = awaitKeloWindow(
            *desktop, c.title,
            [&](const XRect& r) {
                return isAt(r, c.cardWidth, c.cardHeight, width() / 2,
                            height() / 2 - c.raise * height());
            },
            &seen);
        EXPECT_TRUE(rect) << describeFrame(seen) << "\n" << kelo->stderrText().toStdString();
        if (rect) {
            EXPECT_GT(rect->height, 150 * scale()) << describeFrame(rect);
        }
        ASSERT_TRUE(desktop->xdotool({"key", "Escape"}));
        ASSERT_TRUE(waitUntil([&] { return !mappedKeloWindowRect(*desktop, c.title); }, 10s));
    }
    // Whether `r` is `w` x `h` points (any height when `h` is 0) with its centre
    // at (cx, cy) pixels, within 2 pixels.
    bool isAt(const std::optional<XRect>& r, double w, double h, double cx, double cy) const {
        return r && std::abs(r->width - w * scale()) <= 2 &&
               (h == 0 || std::abs(r->height - h * scale()) <= 2) &&
               std::abs(r->x + r->width / 2.0 - cx) <= 2 &&
               std::abs(r->y + r->height / 2.0 - cy) <= 2;
    }
};

} // namespace

// Without a compositor each floating panel is only its card, centred where the
// whole panel would be: at every opening, the first one too.
TEST_P(WindowScaleE2E, FloatingPanelsAreTheirCardsWhereTheyBelongAtEachOpening) {
    openClients();
    startKelo();
    ASSERT_TRUE(desktop->setClipboard("an entry"));
    const FloatingPanelCase cases[] = {
        {"ctrl+alt+super+space", "App Switcher", 460, 0, 0.08},
        {"alt+super+space", "Command Palette", 620, 460, 0.06},
        {"alt+super+v", "Clipboard History", 520, 0, 0.06},
    };
    for (const auto& c : cases)
        for (int opening = 1; opening <= 2; ++opening) {
            SCOPED_TRACE(std::string(c.title) + ", opening " + std::to_string(opening));
            openAndExpectInPlace(c);
        }
}

// With a compositing manager each floating panel is its see-through card with
// room for the card's own shadow (28 points a side), within the panel's whole
// frame and centred where that would be: never an empty square a compositor
// would draw its shadow around.
TEST_P(WindowScaleE2E, WithACompositorThePanelsAreTheirCardsWithTheirShadows) {
    QString error;
    ASSERT_TRUE(desktop->startCompositor(&error)) << error.toStdString();
    openClients();
    startKelo();
    const FloatingPanelCase cases[] = {
        {"ctrl+alt+super+space", "App Switcher", 460 + 56, 0, 0.08},
        {"alt+super+space", "Command Palette", 620 + 56, 480, 0.06},
        {"alt+super+v", "Clipboard History", 552, 0, 0.06},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        openAndExpectInPlace(c);
    }
}

// The switcher's rows are drawn where its window is: a click on the second row
// picks the app used before.
TEST_P(WindowScaleE2E, AClickOnASwitcherRowPicksItsApp) {
    openClients();
    startKelo();
    activate(2);
    activate(1);
    ASSERT_TRUE(logged(QLatin1String(kelo::switching::logtext::kRecentApps) +
                       QStringLiteral(" AppB, AppC")))
        << kelo->stderrText().toStdString();
    ASSERT_TRUE(desktop->xdotool({"key", "--delay", "0", "ctrl+alt+super+space"}));
    std::optional<XRect> seen;
    auto rect = awaitKeloWindow(
        *desktop, "App Switcher",
        [&](const XRect& r) { return isAt(r, 460, 0, width() / 2, height() * 0.42); }, &seen);
    ASSERT_TRUE(rect) << describeFrame(seen);
    // 16 padding, the search field (42), 12 spacing, rows of 48 with 4 between.
    const int x = rect->x + rect->width / 2;
    const int y = rect->y + scale() * (16 + 42 + 12 + 52 + 24);
    ASSERT_TRUE(desktop->xdotool({"mousemove", QString::number(x), QString::number(y)}));
    ASSERT_TRUE(desktop->xdotool({"click", "1"}));
    EXPECT_TRUE(
        waitUntil([&] { return desktop->probe().activeWindow() == clients[2]->window(); }, 10s))
        << kelo->stderrText().toStdString();
    EXPECT_TRUE(waitUntil([&] { return !mappedKeloWindowRect(*desktop, "App Switcher"); }));
}

// The dashboard hangs under the tray icon at 380 x 600 points; its Settings button
// opens the 560 x 520 settings window.
TEST_P(WindowScaleE2E, TheDashboardAndTheSettingsWindowAreTheirSizeInPoints) {
    startKelo();
    DashboardPopover dashboard(*desktop, scale());
    auto popover = dashboard.open();
    ASSERT_TRUE(popover) << "no dashboard of 380 x 600 points";
    pumpFor(300ms); // drawn, and its buttons take clicks
    ASSERT_TRUE(dashboard.click(*popover, 285, 571));
    std::optional<XRect> settings;
    EXPECT_TRUE(waitUntil(
        [&] {
            auto w = keloWindowTitled(*desktop, "Kelo Settings");
            settings =
                w && desktop->probe().isMapped(*w) ? desktop->probe().clientRect(*w) : std::nullopt;
            return settings && settings->width == 560 * scale() &&
                   settings->height == 520 * scale();
        },
        10s))
        << describeFrame(settings);
}

// The permission notice is 340 points wide, centred on the screen.
TEST_P(WindowScaleE2E, TheNoticeIsItsWidthInPointsCentred) {
    // A Wayland session cannot be watched: the notice shows.
    startKelo({{"XDG_SESSION_TYPE", "wayland"}}, false);
    std::optional<XRect> notice;
    EXPECT_TRUE(waitUntil(
        [&] {
            for (WindowId w : desktop->probe().clientList()) {
                auto cls = desktop->probe().propertyBytes(w, "WM_CLASS");
                if (cls && cls->startsWith("kelo") && desktop->probe().isMapped(w))
                    notice = desktop->probe().clientRect(w);
            }
            return isAt(notice, 340, 0, width() / 2, height() / 2);
        },
        10s))
        << describeFrame(notice);
    ASSERT_TRUE(notice);
    EXPECT_GT(notice->height, 150 * scale());
}

// The cleaning veil and the snap preview cover the whole screen.
TEST_P(WindowScaleE2E, TheVeilAndThePreviewCoverTheScreen) {
    openClients();
    startKelo({{"KELO_E2E_CLEANING_SECONDS", "15"}});
    const XRect screen{0, 0, int(width()), int(height())};
    std::optional<XRect> veil;
    EXPECT_TRUE(waitUntil(
        [&] {
            veil = overlayFrame("Kelo cleaning mode");
            return veil == screen;
        },
        10s))
        << describeFrame(veil);
    // The shortest lock lasts 15 s; the emergency chord ends it at once.
    ASSERT_TRUE(desktop->xdotool({"key", "super+alt+Escape"}));
    ASSERT_TRUE(waitUntil([&] { return desktop->probe().keyboardIsFree(); }, 15s));
    ASSERT_TRUE(waitUntil([&] { return !overlayFrame("Kelo cleaning mode"); }, 15s));

    activate(0);
    ASSERT_TRUE(desktop->xdotool({"key", "--delay", "0", "ctrl+alt+super+u"}));
    std::optional<XRect> preview;
    EXPECT_TRUE(waitUntil(
        [&] {
            preview = overlayFrame("Kelo snap preview");
            return preview == screen;
        },
        10s))
        << describeFrame(preview);
}

// The "Align next to…" list beside the cursor is its width in points.
TEST_P(WindowScaleE2E, TheTargetListIsItsWidthInPoints) {
    openClients();
    startKelo();
    auto frame = clients[2]->frame();
    ASSERT_TRUE(frame);
    // On the title bar, then openbox's move with Super held.
    ASSERT_TRUE(desktop->xdotool(
        {"mousemove", QString::number(frame->x + 100), QString::number(frame->y + 10)}));
    ASSERT_TRUE(desktop->xdotool({"mousedown", "1"}));
    ASSERT_TRUE(logged("drag session started")) << kelo->stderrText().toStdString();
    std::optional<XRect> list;
    for (int i = 0; i < 12; ++i) {
        if (i == 2) {
            ASSERT_TRUE(desktop->xdotool({"keydown", "super"}));
        }
        ASSERT_TRUE(desktop->xdotool({"mousemove_relative", "--", "2", "30"}));
    }
    EXPECT_TRUE(waitUntil(
        [&] {
            list = overlayFrame("Kelo drag target list");
            return list && list->width == 280 * scale();
        },
        10s))
        << describeFrame(list);
    ASSERT_TRUE(list);
    // The header and at least one of the two other windows' rows.
    EXPECT_GT(list->height, 80 * scale()) << describeFrame(list);
    ASSERT_TRUE(desktop->xdotool({"mouseup", "1"}));
    ASSERT_TRUE(desktop->xdotool({"keyup", "super"}));
}

// A keyboard snap at any scale lands on the exact frame of its half, the next
// app's window on the other half: the screen is in pixels and so is the gap.
TEST_P(WindowScaleE2E, KeyboardSnapsLandOnExactFrames) {
    openClients();
    startKelo();
    activate(1);
    activate(0);
    // The tray's dock takes the top of the screen.
    auto area = desktop->reservedWorkArea();
    ASSERT_TRUE(area);
    constexpr int gap = 8;
    const int half = (area->width - 2 * gap) / 2 - gap / 2;
    const int tall = area->height - 2 * gap;
    const XRect left{area->x + gap, area->y + gap, half, tall};
    const XRect right{area->x + gap + half + gap, area->y + gap, half, tall};
    ASSERT_TRUE(desktop->xdotool({"key", "--delay", "0", "ctrl+alt+super+Left"}));
    EXPECT_TRUE(waitUntil([&] { return clients[0]->frame() == left; }, 10s))
        << describeFrame(clients[0]->frame()) << "\n"
        << kelo->stderrText().toStdString();
    EXPECT_TRUE(waitUntil([&] { return clients[1]->frame() == right; }, 10s))
        << describeFrame(clients[1]->frame());
}

INSTANTIATE_TEST_SUITE_P(Scales, WindowScaleE2E, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "scale" + std::to_string(info.param);
                         });
