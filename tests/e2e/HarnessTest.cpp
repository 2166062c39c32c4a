/*
 * Tests the end-to-end harness itself. Each test gets a private X desktop from the DesktopTest
 * fixture, opens test clients described by ClientOptions, drives them with xdotool, and checks the
 * results through desktop->probe(), screenshots, the clipboard and the kelo launcher. Subclasses
 * of DesktopTest override desktopOptions() to ask for a different desktop: a tray with a
 * compositor, two monitors, or scale two. The window manager and the server react asynchronously,
 * so most checks poll with waitUntil instead of reading once.
 */
#include "DesktopTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>

#include <sys/stat.h>

namespace kelo::e2e {
namespace {

using HarnessTest = DesktopTest;

// openbox's frame around a plain client: 1 px sides, a 20 px title bar, a 5 px bottom
// handle. The frame lands with its top-left corner at the requested position.
TEST_F(HarnessTest, ClientsGetRealFramesThatXdotoolMoves) {
    ClientOptions a;
    a.title = QStringLiteral("First");
    a.position = {{200, 150}};
    a.width = 400, a.height = 300;
    a.color = 0xff0000;
    auto first = openClient(a);
    ClientOptions b;
    b.title = QStringLiteral("Second");
    b.position = {{900, 400}};
    b.width = 320, b.height = 240;
    b.color = 0x00ff00;
    auto second = openClient(b);
    ASSERT_TRUE(first && second);

    // The extents are read from the window manager rather than hard-coded, so the expected sizes
    // follow the real decoration. With 1, 1, 20 and 5 for left, right, top and bottom, the first
    // frame is 402 x 325.
    auto extents = desktop->probe().frameExtents(first->window());
    ASSERT_TRUE(extents);
    auto f1 = first->frame();
    ASSERT_TRUE(f1);
    EXPECT_EQ(*f1, (XRect{200, 150, 400 + extents->left + extents->right,
                          300 + extents->top + extents->bottom}));
    auto c1 = first->clientRect();
    ASSERT_TRUE(c1);
    // The client area sits inside the frame, offset by the left and top extents. With the numbers
    // above, it starts at (201, 170) and keeps its requested 400 x 300.
    EXPECT_EQ(*c1, (XRect{200 + extents->left, 150 + extents->top, 400, 300}));
    EXPECT_EQ(second->frame()->x, 900);
    EXPECT_EQ(second->frame()->y, 400);
    EXPECT_EQ(desktop->probe().title(second->window()), QStringLiteral("Second"));

    // The newest window is active; activating the first one moves the focus.
    EXPECT_TRUE(waitUntil([&] { return desktop->probe().activeWindow() == second->window(); }));
    EXPECT_TRUE(desktop->activate(first->window()));

    // Drag the second window's title bar 100 px right and 50 px down.
    auto f2 = *second->frame();
    // The grab point is the horizontal middle of the frame and halfway down the title bar. For the
    // second frame at (900, 400), 322 px wide with a 20 px top, that is (1061, 410).
    int grabX = f2.x + f2.width / 2, grabY = f2.y + extents->top / 2;
    ASSERT_TRUE(desktop->xdotool(
        {QStringLiteral("mousemove"), QString::number(grabX), QString::number(grabY)}));
    ASSERT_TRUE(desktop->xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    // In steps, as a hand would: openbox starts the move on the first motion.
    for (int step = 0; step < 10; ++step)
        ASSERT_TRUE(desktop->xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("--"),
                                      QStringLiteral("10"), QStringLiteral("5")}));
    ASSERT_TRUE(desktop->xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    // The frame position updates asynchronously after the button goes up, so it is polled. On
    // failure, the stream prints where the frame ended up.
    EXPECT_TRUE(waitUntil([&] {
        auto f = second->frame();
        return f && f->x == f2.x + 100 && f->y == f2.y + 50;
    })) << "frame now at "
        << second->frame()->x << "," << second->frame()->y;

    // The screen shows both fills where the clients are.
    QImage shot = desktop->screenshot();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(1920, 1080));
    // c1 was read before the drag, but only the second window moved, so it still marks the red
    // client. The sample is 10 px inside its top-left corner.
    EXPECT_EQ(QColor(shot.pixel(c1->x + 10, c1->y + 10)), QColor(0xff, 0, 0));
    auto c2 = second->clientRect();
    ASSERT_TRUE(c2);
    // The green client is sampled through the probe after the drag, using a freshly read rect, 5
    // px inside its bottom-right corner.
    EXPECT_EQ(desktop->probe().pixel(c2->x + c2->width - 5, c2->y + c2->height - 5),
              QColor(0, 0xff, 0));
    QString png = desktop->scratchDir() + QStringLiteral("/shot.png");
    ASSERT_TRUE(desktop->saveScreenshot(png));
    // Comparing one pixel of the reloaded PNG with the in-memory shot checks that saving
    // round-trips the image.
    EXPECT_EQ(QImage(png).pixel(c1->x + 10, c1->y + 10), shot.pixel(c1->x + 10, c1->y + 10));
}

TEST_F(HarnessTest, TheFocusedClientLogsTypedKeys) {
    ClientOptions o;
    o.logKeys = true;
    auto client = openClient(o);
    ASSERT_TRUE(client);
    // Typed keys go to the focused window, so the test waits for activation before typing.
    ASSERT_TRUE(waitUntil([&] { return desktop->probe().activeWindow() == client->window(); }));
    ASSERT_TRUE(
        desktop->xdotool({QStringLiteral("key"), QStringLiteral("a"), QStringLiteral("b")}));
    // "a" and "b" are two presses. If the count never reaches 2, the client's key log is printed.
    EXPECT_TRUE(waitUntil([&] { return client->keyPressCount() == 2; }))
        << client->keyLog().join(u'\n').toStdString();
}

TEST_F(HarnessTest, ClientPropertiesComeFromItsOptions) {
    ClientOptions o;
    o.wmClass = QStringLiteral("Probe");
    o.pid = 4242;
    o.gtkExtents = Extents{10, 11, 12, 13};
    o.fixedSize = true;
    auto client = openClient(o);
    ASSERT_TRUE(client);
    auto& probe = desktop->probe();
    // WM_CLASS holds two NUL-terminated strings, the instance and then the class. Here the
    // instance is the lowercased wmClass. The explicit length 12 keeps the embedded NULs, which
    // the plain char pointer constructor would stop at.
    EXPECT_EQ(probe.propertyBytes(client->window(), QStringLiteral("WM_CLASS")),
              QByteArray("probe\0Probe\0", 12));
    EXPECT_EQ(probe.property32(client->window(), QStringLiteral("_NET_WM_PID")),
              (std::vector<std::uint32_t>{4242}));
    EXPECT_EQ(probe.property32(client->window(), QStringLiteral("_GTK_FRAME_EXTENTS")),
              (std::vector<std::uint32_t>{10, 11, 12, 13}));

    ClientOptions noPid;
    // With pid 0 the client sets no _NET_WM_PID at all, so property32 returns an empty optional
    // rather than a zero.
    noPid.pid = 0;
    auto old = openClient(noPid);
    ASSERT_TRUE(old);
    EXPECT_FALSE(probe.property32(old->window(), QStringLiteral("_NET_WM_PID")));
}

TEST_F(HarnessTest, ClipboardRoundTrips) {
    ASSERT_TRUE(desktop->setClipboard("hello from the harness"));
    EXPECT_EQ(desktop->clipboard(), QByteArray("hello from the harness"));
    ASSERT_TRUE(desktop->setClipboard("second"));
    EXPECT_EQ(desktop->clipboard(), QByteArray("second"));
}

bool processGone(pid_t pid) {
    // Signal 0 only checks whether the process exists. Only ESRCH means it is gone; an error such
    // as EPERM still means a live process.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

TEST_F(HarnessTest, TheDesktopIsPrivateAndEverythingGoesWithIt) {
    // The private desktop must not use the DISPLAY of the surrounding session, so tests never
    // touch it.
    EXPECT_NE(desktop->display(), QString::fromLocal8Bit(qgetenv("DISPLAY")));
    auto client = openClient();
    ASSERT_TRUE(client);
    ASSERT_TRUE(desktop->setClipboard("kept by xclip"));
    // The server PID and the scratch path are copied out because the desktop object is destroyed
    // below.
    pid_t server = desktop->serverPid();
    QString dir = desktop->scratchDir();
    EXPECT_TRUE(QFile::exists(dir));
    // Resetting the desktop must both remove its scratch folder and end its X server, which the
    // next two checks verify.
    desktop.reset();
    EXPECT_FALSE(QFile::exists(dir));
    EXPECT_TRUE(processGone(server));
    // A client that outlives its desktop ends with the lost display.
    EXPECT_TRUE(waitUntil([&] { return !client->isRunning(); }, 2s));
}

// A stand-in for kelo shows what the real one is started with.
TEST_F(HarnessTest, KeloRunsWithPrivateFoldersAndThisDisplay) {
    KeloOptions o;
    o.program = QStringLiteral("/bin/sh");
    // env prints the full environment to stdout and echo writes one line to stderr, so both
    // captured streams can be checked.
    o.args = {QStringLiteral("-c"), QStringLiteral("env; echo oops >&2")};
    o.configIni = QStringLiteral("[General]\nedgeGap=12\n");
    auto app = desktop->startKelo(o);
    ASSERT_TRUE(app);
    ASSERT_TRUE(waitUntil([&] { return !app->isRunning(); }));
    EXPECT_EQ(app->exitCode(), 0);
    // has() matches whole lines, so a variable that only starts with the expected value does not
    // pass.
    QStringList env = app->stdoutText().split(QLatin1Char('\n'));
    auto has = [&](const QString& line) { return env.contains(line); };
    EXPECT_TRUE(has(QStringLiteral("DISPLAY=") + desktop->display()));
    EXPECT_TRUE(has(QStringLiteral("HOME=") + app->home()));
    EXPECT_TRUE(has(QStringLiteral("XDG_CONFIG_HOME=") + app->configHome()));
    EXPECT_TRUE(has(QStringLiteral("XDG_DATA_HOME=") + app->dataHome()));
    EXPECT_TRUE(has(QStringLiteral("XDG_RUNTIME_DIR=") + app->runtimeDir()));
    EXPECT_TRUE(has(QStringLiteral("QT_QUICK_BACKEND=software")));
    EXPECT_TRUE(has(QStringLiteral("QT_QPA_PLATFORM=xcb")));
    // WAYLAND_DISPLAY must be absent altogether, so any line with that prefix fails, even one with
    // an empty value.
    EXPECT_TRUE(env.filter(QStringLiteral("WAYLAND_DISPLAY=")).isEmpty());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(app->runtimeDir()).constData(), &st), 0);
    // The XDG base directory rules require the runtime folder to be accessible to its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(app->home().startsWith(QDir::tempPath()));
    EXPECT_EQ(app->stderrText(), QStringLiteral("oops\n"));
    QFile conf(app->configFile());
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
    EXPECT_EQ(conf.readAll(), QByteArray("[General]\nedgeGap=12\n"));
}

TEST_F(HarnessTest, ADockClientReservesItsStrut) {
    ClientOptions o;
    o.type = QStringLiteral("dock");
    o.position = {{0, 1040}};
    o.width = 1920, o.height = 40;
    // Extents are left, right, top and bottom. A 40 px bottom strut shrinks the work area from
    // 1080 to 1040 px high.
    o.strut = Extents{0, 0, 0, 40};
    auto dock = openClient(o);
    ASSERT_TRUE(dock);
    EXPECT_TRUE(waitUntil([&] {
        // The work area updates after the window manager handles the strut, so it is polled. On
        // failure, the height it actually reached is printed.
        return desktop->probe().workArea() == XRect{0, 0, 1920, 1040};
    })) << desktop->probe().workArea()->height;
}

class TrayDesktopTest : public DesktopTest {
protected:
    DesktopOptions desktopOptions() const override {
        DesktopOptions o;
        o.tray = true;
        o.compositor = true;
        return o;
    }
};

TEST_F(TrayDesktopTest, TrayPanelReservesTheTopEdge) {
    auto area = desktop->probe().workArea();
    ASSERT_TRUE(area);
    // The tray panel takes 24 px at the top, leaving 1080 - 24 = 1056 px from y = 24.
    EXPECT_EQ(*area, (XRect{0, 24, 1920, 1056}));
    // Owning the _NET_WM_CM_S0 selection is how a compositing manager announces itself on screen
    // 0.
    EXPECT_TRUE(desktop->probe().hasSelectionOwner(QStringLiteral("_NET_WM_CM_S0")));
}

} // namespace
} // namespace kelo::e2e

namespace kelo::e2e {
namespace {

class TwoMonitorDesktopTest : public DesktopTest {
protected:
    DesktopOptions desktopOptions() const override {
        DesktopOptions o;
        o.width = 3200;
        o.height = 1080;
        // The root is 3200 = 1280 + 1920 px wide. The first entry is the right-hand 1920 x 1080
        // monitor, and the left one is only 1024 px high.
        o.monitors = {{1280, 0, 1920, 1080}, {0, 0, 1280, 1024}};
        return o;
    }
};

TEST_F(TwoMonitorDesktopTest, MonitorsAreListedPrimaryFirstAndWindowsLandOnEither) {
    // The probe keeps the given order, so the primary is listed first even though it lies to the
    // right.
    EXPECT_EQ(desktop->probe().monitors(),
              (std::vector<XRect>{{1280, 0, 1920, 1080}, {0, 0, 1280, 1024}}));
    ClientOptions o;
    o.position = {{100, 100}};
    auto left = openClient(o);
    o.position = {{1400, 200}};
    auto right = openClient(o);
    ASSERT_TRUE(left && right);
    // x = 100 falls on the left monitor and x = 1400 on the right one, which starts at 1280.
    // Neither frame is moved.
    EXPECT_EQ(left->frame()->x, 100);
    EXPECT_EQ(right->frame()->x, 1400);
}

} // namespace
} // namespace kelo::e2e

namespace kelo::e2e {
namespace {

class ScaleTwoDesktopTest : public DesktopTest {
protected:
    DesktopOptions desktopOptions() const override { return DesktopOptions::scaleTwo(); }
};

TEST_F(ScaleTwoDesktopTest, TheServerSaysTwiceTheDpiOnATwiceAsLargeScreen) {
    // RESOURCE_MANAGER on the root holds the server's X resources. At scale two, Xft.dpi should be
    // 192, twice 96.
    auto resources = desktop->probe().propertyBytes(desktop->probe().root(), "RESOURCE_MANAGER");
    ASSERT_TRUE(resources);
    EXPECT_TRUE(resources->contains("Xft.dpi:\t192")) << resources->constData();
    EXPECT_EQ(desktop->probe().monitors(), (std::vector<XRect>{{0, 0, 3840, 2160}}));
    // The xcb test client knows nothing of scales: its sizes stay in pixels.
    ClientOptions o;
    o.position = {{100, 100}};
    o.width = 400;
    o.height = 300;
    auto client = openClient(o);
    ASSERT_TRUE(client);
    // The requested 400 px width comes back unchanged, with no scaling applied.
    EXPECT_EQ(client->clientRect()->width, 400);
}

} // namespace
} // namespace kelo::e2e
