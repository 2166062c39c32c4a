// The window layer on a real desktop: the X11 platform on a private Xvfb with
// openbox, real client windows, frames read back from the server, and screenshots
// of the preview window with and without a compositing manager.

#include "windows/SnapPreviewOverlay.h"
#include "windows/SnapPreviewWindow.h"

#include "windows/WindowManagerService.h"
#include "windows/WindowResizeService.h"
#include <QQuickView>

#include "platform/Settings.h"
#include "platform/x11/LinuxPlatform.h"

#include "Desktop.h"
#include "DesktopTest.h"
#include "FakeDesktop.h"

#include <QDir>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cmath>

using namespace kelo;
using namespace kelo::e2e;
using namespace kelo::windows;

namespace {

// The size of the test screen in pixels. The expected frames below are computed from it, and
// expectedRoot flips y with kScreenH. For example, the usable width at the default gap of 8 is
// 1440 - 16 = 1424.
constexpr int kScreenW = 1440;
constexpr int kScreenH = 900;

// The folder comes from the KELO_WINDOWS_ARTIFACTS build definition. mkpath creates it together
// with any missing parents, and it also succeeds when the folder already exists, so every
// screenshot save has somewhere to go.
QString artifactDir() {
    QString dir = QStringLiteral(KELO_WINDOWS_ARTIFACTS);
    QDir().mkpath(dir);
    return dir;
}

// One desktop, one Qt application and one platform for the whole program: a Qt
// application connects to one display once.
struct Shared {
    // Each pointer stays null when suite setup stops early. SetUp reads `missing` and
    // `startFailed` before any test touches `desktop` or `platform`.
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<ScopedEnv> env;
    std::unique_ptr<platform::Platform> platform;
    test::MemorySettingsBackend settingsStore;
    std::unique_ptr<Settings> settings;
    QString missing;     // a program the desktop needs
    QString startFailed; // why the desktop or the platform did not come up
};

// A function-local static is built on first call and lives until the program exits, so every test
// and both suite hooks share one instance.
Shared& shared() {
    static Shared s;
    return s;
}

// Each of the four components may differ by up to `tolerance` pixels. For example, a server width
// of 708 against an expected 708.0 passes, and so does 709 against 708; 710 fails at the default
// of 1.5.
bool near(const XRect& got, const Rect& want, double tolerance = 1.5) {
    return std::abs(got.x - want.x) <= tolerance && std::abs(got.y - want.y) <= tolerance &&
           std::abs(got.width - want.width) <= tolerance &&
           std::abs(got.height - want.height) <= tolerance;
}

// Used only in failure messages. "none" means the client's frame could not be read back.
std::string describe(const std::optional<XRect>& r) {
    if (!r)
        return "none";
    return QString("(%1, %2, %3, %4)")
        .arg(r->x)
        .arg(r->y)
        .arg(r->width)
        .arg(r->height)
        .toStdString();
}

std::string describe(const Rect& r) {
    return QString("(%1, %2, %3, %4)").arg(r.x).arg(r.y).arg(r.width).arg(r.height).toStdString();
}

// Sums the absolute red, green and blue differences, ignoring alpha, so the result runs from 0 to
// 765. For example, the test's blue (60, 120, 180) against orange (255, 165, 0) gives 195 + 45 +
// 180 = 420, so "closer to orange than half of that" means under 210.
int distance(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
           std::abs(a.blue() - b.blue());
}

class WindowsE2E : public ::testing::Test {
protected:
    // Runs once for the whole suite. On a missing program or a failed start, it records the reason
    // and returns with the pointers null, and SetUp turns that into a per-test outcome. The
    // environment is set before the QGuiApplication is created, so Qt's xcb connection goes to the
    // private display, and the platform is made only after the application exists.
    static void SetUpTestSuite() {
        auto& s = shared();
        if (auto missing = Desktop::missingPrerequisite()) {
            s.missing = *missing;
            return;
        }
        DesktopOptions o;
        o.width = kScreenW;
        o.height = kScreenH;
        QString error;
        s.desktop = Desktop::start(o, &error);
        if (!s.desktop) {
            s.startFailed = "test desktop did not start: " + error;
            return;
        }
        auto env = inProcessEnv(*s.desktop);
        // The xcb backend makes Qt use X11 on the test display. The software Qt Quick backend
        // draws the preview without GPU rendering.
        env[QStringLiteral("QT_QPA_PLATFORM")] = QStringLiteral("xcb");
        env[QStringLiteral("QT_QUICK_BACKEND")] = QStringLiteral("software");
        s.env = std::make_unique<ScopedEnv>(env);
        // These are static because QGuiApplication keeps referring to argc and argv for its whole
        // lifetime.
        static int argc = 1;
        static char name[] = "test_windows_e2e";
        static char* argv[] = {name, nullptr};
        // The application is never deleted, because a second one in the same process cannot be
        // made.
        new QGuiApplication(argc, argv); // kept until exit
        s.platform = platform::makeLinuxPlatform();
        if (!s.platform) {
            s.startFailed = "no X11 platform on the test display";
            return;
        }
        // The platform and the settings become the current, shared instances before any test runs.
        // The services the tests construct are given neither.
        platform::Platform::setCurrent(s.platform.get());
        s.settings = std::make_unique<Settings>(s.settingsStore);
        // The gap of 8 is what the expected frames assume. For example, a left half is (1440 - 16)
        // / 2 - 4 = 708 wide, at x = 8.
        s.settings->registerDefaults({{"edgeGap", 8.0}});
        Settings::setShared(s.settings.get());
    }

    // The global pointers are cleared before the objects they name are destroyed. The platform is
    // released before the desktop whose display it is connected to.
    static void TearDownTestSuite() {
        auto& s = shared();
        Settings::setShared(nullptr);
        platform::Platform::setCurrent(nullptr);
        s.platform.reset();
        s.desktop.reset();
    }

    // A missing program is handed to KELO_E2E_MISSING, while a failed start fails each test with
    // its reason. Stored setting values are cleared so a value written by one test does not reach
    // the next.
    void SetUp() override {
        if (!shared().missing.isEmpty())
            KELO_E2E_MISSING(shared().missing);
        ASSERT_TRUE(shared().startFailed.isEmpty()) << qPrintable(shared().startFailed);
        shared().settingsStore.values.clear();
    }

    Desktop& desk() { return *shared().desktop; }
    platform::Platform& plat() { return *shared().platform; }

    // Uses EXPECT rather than ASSERT so that a null client comes back to the caller, which then
    // asserts on it. The tests call the services without naming a window, so this waits until the
    // platform reports the new window as active.
    std::unique_ptr<TestClient> open(ClientOptions o = {}) {
        QString error;
        auto c = desk().openClient(o, &error);
        EXPECT_TRUE(c) << qPrintable(error);
        if (c) { // the newest window is active; wait until the platform sees it
            EXPECT_TRUE(waitUntil([&] { return plat().windows().activeWindow() == c->window(); }));
        }
        return c;
    }

    // The test display has a single screen, so the first entry is the one the layouts use.
    platform::ScreenInfo screen() { return plat().screens().screens().front(); }
    // The frame a screen-coordinate frame should give, in root coordinates.
    Rect expectedRoot(const Rect& screenFrame) { return flipped(screenFrame, kScreenH); }
};

} // namespace

// For every layout, the frame snap answers must equal layoutFrame for the same screen. That frame
// is in screen coordinates, so it is flipped to root coordinates, then polled for up to 3 s
// because openbox applies the move asynchronously.
TEST_F(WindowsE2E, EveryLayoutLandsWhereItsFrameSays) {
    auto client = open();
    ASSERT_TRUE(client);
    WindowResizeService service;
    for (WindowLayout layout : allCases()) {
        SCOPED_TRACE(title(layout).toStdString());
        auto f = service.snap(layout);
        ASSERT_TRUE(f);
        EXPECT_EQ(*f, service.layoutFrame(layout, screen()));
        const Rect want = expectedRoot(*f);
        EXPECT_TRUE(waitUntil(
            [&] {
                auto g = client->frame();
                return g && near(*g, want);
            },
            3s))
            << "frame " << describe(client->frame()) << " want " << describe(want);
    }
}

// Pressing the same half repeatedly cycles the width: 1424 / 2 - 4 = 708, then 1424 * 2 / 3 - 4 ≈
// 945.33, then 1424 / 3 - 4 ≈ 470.67, and then back to 708. The indicator counts presses ("1/3",
// "2/3", "3/3") rather than naming the fraction.
TEST_F(WindowsE2E, RepeatedLeftHalfCyclesTheWidth) {
    auto client = open();
    ASSERT_TRUE(client);
    WindowResizeService service;
    const double w = kScreenW - 16;
    const double widths[] = {w / 2 - 4, w * 2 / 3 - 4, w / 3 - 4, w / 2 - 4};
    const char* labels[] = {"1/3", "2/3", "3/3", "1/3"};
    for (int i = 0; i < 4; ++i) {
        auto f = service.snap(WindowLayout::leftHalf);
        ASSERT_TRUE(f);
        // The widths are compared to 1e-9 because the service's arithmetic is expected to match
        // these expressions exactly.
        EXPECT_NEAR(f->width, widths[i], 1e-9);
        EXPECT_EQ(service.cycleIndicator(WindowLayout::leftHalf), QString(labels[i]));
        const Rect want = expectedRoot(*f);
        ASSERT_TRUE(waitUntil(
            [&] {
                auto g = client->frame();
                return g && near(*g, want);
            },
            3s))
            << "press " << i << ": " << describe(client->frame()) << " want " << describe(want);
    }
}

// The first step lands on 30 % of the screen, 432 × 270, centred on (720, 450), which gives (504,
// 315). Because the rectangle is centred, it is the same in screen and root coordinates, so it is
// not flipped.
TEST_F(WindowsE2E, StepResizeCentresAtThePreset) {
    auto client = open(); // 400 wide on 1440: grows to 30 %
    ASSERT_TRUE(client);
    WindowResizeService service;
    auto r = service.stepResize(false);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->label, "30%");
    const Rect want{720 - 216, 450 - 135, 432, 270};
    EXPECT_TRUE(waitUntil(
        [&] {
            auto g = client->frame();
            return g && near(*g, want);
        },
        3s))
        << describe(client->frame());
    r = service.stepResize(false);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->label, "50%");
    // The second step gives 50 %: 720 × 450, centred at (360, 225).
    const Rect half{360, 225, 720, 450};
    EXPECT_TRUE(waitUntil(
        [&] {
            auto g = client->frame();
            return g && near(*g, half);
        },
        3s))
        << describe(client->frame());
}

// A fixed-size client still lets snap answer a frame. setFrame reports what the window actually
// took, so asking for 900 × 700 returns the old size within 1 px, and the size read back
// afterwards is unchanged.
TEST_F(WindowsE2E, WindowThatRefusesResizingIsPlacedWithoutError) {
    ClientOptions o;
    o.fixedSize = true;
    auto client = open(o);
    ASSERT_TRUE(client);
    const auto before = client->frame();
    ASSERT_TRUE(before);
    WindowResizeService service;
    auto f = service.snap(WindowLayout::rightHalf);
    ASSERT_TRUE(f);
    // The size stays; what the window took is what setFrame answers.
    WindowManagerService wms;
    const Rect got = wms.setFrame(client->window(), {20, 30, 900, 700});
    EXPECT_NEAR(got.width, before->width, 1);
    EXPECT_NEAR(got.height, before->height, 1);
    auto after = client->frame();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->width, before->width);
    EXPECT_EQ(after->height, before->height);
    EXPECT_TRUE(client->isRunning());
}

// The listed entry is matched by window id, and its title, pid and bounds (within 0.5 px) must
// agree with the real client.
TEST_F(WindowsE2E, ListingAndHitTestSeeTheRealWindow) {
    ClientOptions o;
    o.title = "Listing probe";
    auto client = open(o);
    ASSERT_TRUE(client);
    WindowManagerService wms;
    auto list = wms.listWindows();
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const WindowInfo& w) { return w.windowID == client->window(); });
    ASSERT_NE(it, list.end());
    EXPECT_EQ(it->windowTitle, "Listing probe");
    EXPECT_EQ(it->pid, client->pid());
    auto frame = client->frame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(near(*frame, it->bounds, 0.5)) << describe(it->bounds);
    // Through openbox's frame and title bar down to the client.
    auto hit = wms.hitTestWindow({double(frame->x + 30), double(frame->y + 5)});
    // The hit point is 30 px in and 5 px down from the frame's corner, which falls on openbox's
    // decoration rather than the client's own area. It must still resolve to the client window and
    // pid.
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->window, client->window());
    EXPECT_EQ(hit->pid, client->pid());
    // axWindow finds the window while the client lives. After the kill, the test first waits until
    // the platform can no longer read the frame, and only then expects nullopt.
    EXPECT_EQ(wms.axWindow(*it), client->window());
    client->kill();
    ASSERT_TRUE(waitUntil([&] { return !plat().windows().frame(it->windowID); }));
    EXPECT_EQ(wms.axWindow(*it), std::nullopt);
}

// The preview drawn over a blue window: tiles where the frames are, the rest of
// the screen as it was, never a black sheet.
TEST_F(WindowsE2E, PreviewShowsTheTilesWithAndWithoutACompositor) {
    // A near-full-screen blue client placed at the origin serves as a backdrop, so every probe
    // point starts on a known colour.
    ClientOptions o;
    o.width = kScreenW - 2;
    o.height = kScreenH - 25;
    o.position = {{0, 0}};
    o.color = 0x3c78b4;
    auto backdrop = open(o);
    ASSERT_TRUE(backdrop);
    const QColor blue(0x3c, 0x78, 0xb4);
    // The probe point (1000, 300) lies on the backdrop, and counts as showing it within a distance
    // of 10.
    auto backdropShows = [&] { return distance(desk().probe().pixel(1000, 300), blue) < 10; };
    if (!waitUntil(backdropShows)) {
        // Seen once in a loaded full run: the backdrop active, yet not what the screen
        // showed there. Keep the picture, bring the backdrop to the front and look again.
        desk().saveScreenshot(artifactDir() + "/backdrop-not-shown.png");
        ASSERT_TRUE(desk().activate(backdrop->window()));
        ASSERT_TRUE(waitUntil(backdropShows)) << "the blue backdrop never showed";
    }

    SnapPreviewOverlay overlay;
    const auto scr = screen();
    WindowResizeService service;
    // The preview shows the top-left quarter as the tile and the bottom-right quarter as the
    // highlighted outline.
    const Rect primary = service.layoutFrame(WindowLayout::topLeft, scr);
    const Rect highlight = service.layoutFrame(WindowLayout::bottomRight, scr);
    // Points in root coordinates: inside the tile, in the other quarters, on the
    // outline's ring and inside it.
    const Rect pr = expectedRoot(primary), hr = expectedRoot(highlight);
    // tileMid sits 40 px below the tile's centre to stay clear of the label. emptyQuarter is
    // top-right and otherQuarter is bottom-left.
    const QPoint tileMid(int(pr.midX()), int(pr.midY()) + 40); // below the label
    const QPoint emptyQuarter(int(hr.midX()), int(pr.midY()));
    const QPoint otherQuarter(int(pr.midX()), int(hr.midY()));
    // `ring` is 1 px inside the outline's top edge. ringInside is the centre of the outline, which
    // must stay the backdrop's blue.
    const QPoint ring(int(hr.midX()), int(hr.minY()) + 1);
    const QPoint ringInside(int(hr.midX()), int(hr.midY()));

    // The same overlay is used twice: first with no compositor, then with xcompmgr started and
    // polled for up to 5 s until the platform reports compositing.
    for (bool compositor : {false, true}) {
        SCOPED_TRACE(compositor ? "compositor" : "no compositor");
        std::unique_ptr<Process> xcompmgr;
        if (compositor) {
            xcompmgr = Process::start({"xcompmgr", {}, desk().environment(), {}, {}, {}});
            ASSERT_TRUE(xcompmgr);
            ASSERT_TRUE(waitUntil([&] { return plat().screens().compositingActive(); }, 5s));
        }
        overlay.showPersistent(primary, std::nullopt, highlight, std::nullopt, scr);
        // Translucent over the blue with a compositor, opaque without one.
        const int tileContrast = compositor ? 12 : 40;
        auto tileChanged = [&] {
            return distance(desk().probe().pixel(tileMid.x(), tileMid.y()), blue) > tileContrast;
        };
        if (!waitUntil(tileChanged, 5s)) {
            desk().saveScreenshot(artifactDir() + "/failed-tile.png");
            // On failure, the test saves a screenshot and reports the surface's shown state, view
            // visibility, opacity and compositing flag. The -1 means there is no view to read.
            auto* w = dynamic_cast<SnapPreviewWindow*>(overlay.surface());
            FAIL() << "tile not drawn; shown " << overlay.surface()->isShown() << " visible "
                   << (w && w->view() && w->view()->isVisible()) << " opacity "
                   << (w && w->view() ? w->view()->opacity() : -1) << " compositing "
                   << (w && w->compositing());
        }
        pumpFor(400ms); // the fade-in's end
        // A loaded machine paints the outline later than the tile: wait for it
        // before the screenshot.
        const QColor orange(255, 165, 0);
        // The result of this wait is ignored: it only delays the screenshot, and the pixel checks
        // on the shot decide the outcome.
        waitUntil(
            [&] {
                return distance(desk().probe().pixel(ring.x(), ring.y()), orange) <
                       distance(blue, orange) / 2;
            },
            5s);
        QImage shot = desk().screenshot();
        ASSERT_FALSE(shot.isNull());
        shot.save(artifactDir() + (compositor ? "/preview-compositor.png" : "/preview-plain.png"));
        EXPECT_GT(distance(shot.pixelColor(tileMid), blue), tileContrast);
        EXPECT_LT(distance(shot.pixelColor(emptyQuarter), blue), 10);
        EXPECT_LT(distance(shot.pixelColor(otherQuarter), blue), 10);
        EXPECT_LT(distance(shot.pixelColor(ringInside), blue), 10);
        EXPECT_LT(distance(shot.pixelColor(ring), orange), distance(blue, orange) / 2)
            << shot.pixelColor(ring).name().toStdString();
        // With a compositor, the blue channel must stay above 60 under the tile, showing the
        // backdrop through it.
        if (compositor) { // translucent: the blue shows through the tile
            EXPECT_GT(shot.pixelColor(tileMid).blue(), 60);
        }

        // A flash replaces it and hides itself.
        overlay.setPersistent(false);
        // The flash takes over from the persistent preview, showing left half as the tile and
        // right half highlighted, labelled "1/3". The top-right probe lies inside the right half,
        // so it must change by more than 20 within 2 s, and then everything must return to blue
        // within 3 s.
        overlay.flash(service.layoutFrame(WindowLayout::leftHalf, scr),
                      service.layoutFrame(WindowLayout::rightHalf, scr), QString("1/3"), scr);
        EXPECT_TRUE(waitUntil(
            [&] {
                return distance(desk().probe().pixel(emptyQuarter.x(), emptyQuarter.y()), blue) >
                       20;
            },
            2s));
        pumpFor(250ms); // the spring's end, still inside the 0.7 s
        desk().saveScreenshot(artifactDir() +
                              (compositor ? "/flash-compositor.png" : "/flash-plain.png"));
        EXPECT_TRUE(waitUntil(
            [&] {
                return distance(desk().probe().pixel(tileMid.x(), tileMid.y()), blue) < 10 &&
                       distance(desk().probe().pixel(emptyQuarter.x(), emptyQuarter.y()), blue) <
                           10;
            },
            3s));
        desk().saveScreenshot(artifactDir() + (compositor ? "/after-flash-compositor.png"
                                                          : "/after-flash-plain.png"));
        // The compositor is stopped and the test waits until it is no longer reported, so the
        // screen is left uncomposited.
        if (xcompmgr) {
            xcompmgr.reset();
            waitUntil([&] { return !plat().screens().compositingActive(); }, 5s);
        }
    }
}

// The panel spans the top 40 px and reserves them, so the screen's visible height must drop to 900
// - 40 = 860 before the snap.
TEST_F(WindowsE2E, ADockStrutShrinksTheVisibleFrameAndTheHalvesFollowIt) {
    QString error;
    auto panel = desk().openClient(
        ClientOptions::dockPanel("Panel", 0, 0, kScreenW, 40, {0, 0, 40, 0}), &error);
    ASSERT_TRUE(panel) << qPrintable(error);
    ASSERT_TRUE(waitUntil([&] { return screen().visibleFrame.height == kScreenH - 40; }, 5s))
        << describe(screen().visibleFrame);

    auto client = open();
    ASSERT_TRUE(client);
    WindowResizeService service;
    // resetCycle makes this press produce the first width of the cycle.
    service.resetCycle();
    auto f = service.snap(WindowLayout::leftHalf);
    ASSERT_TRUE(f);
    // Under the 40 px panel, with the gap of 8 around and 4 taken off the inner side.
    const Rect want{8, 40 + 8, (kScreenW - 16) / 2.0 - 4, kScreenH - 40 - 16};
    EXPECT_TRUE(waitUntil(
        [&] {
            auto g = client->frame();
            return g && near(*g, want);
        },
        3s))
        << "frame " << describe(client->frame()) << " want " << describe(want);

    // Destroying the client removes the panel and its reservation, so the visible height returns
    // to 900.
    panel.reset(); // the panel goes: the whole screen is usable again
    EXPECT_TRUE(waitUntil([&] { return screen().visibleFrame.height == kScreenH; }, 5s));
}

// A client-side shadow of 20 px left and right, 16 px top and 24 px bottom surrounds the visible
// window. The visible edges, not the shadow's, must land on the layout frame.
TEST_F(WindowsE2E, AClientSideShadowLandsWithItsVisibleEdgesOnTheGap) {
    ClientOptions o;
    o.title = "Shadowed";
    o.gtkExtents = Extents{20, 20, 16, 24};
    auto client = open(o);
    ASSERT_TRUE(client);
    WindowResizeService service;
    service.resetCycle();
    auto f = service.snap(WindowLayout::rightHalf);
    ASSERT_TRUE(f);
    // The listed frame is what the user sees: openbox's frame less the shadow.
    const Rect want = expectedRoot(*f);
    // The shadow is taken off openbox's frame: 20 px from the left, 16 px from the top, and 40 px
    // from each of width and height.
    auto visible = [&]() -> std::optional<XRect> {
        auto g = client->frame();
        if (!g)
            return std::nullopt;
        return XRect{g->x + 20, g->y + 16, g->width - 40, g->height - 40};
    };
    EXPECT_TRUE(waitUntil(
        [&] {
            auto v = visible();
            return v && near(*v, want);
        },
        3s))
        << "visible " << describe(visible()) << " want " << describe(want);
    // A right half ends at the gap from the screen's edge: 1440 - 8 = 1432.
    EXPECT_NEAR(want.maxX(), kScreenW - 8, 1e-9);
}
