#include "DesktopTest.h"

#include <QFile>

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

    auto extents = desktop->probe().frameExtents(first->window());
    ASSERT_TRUE(extents);
    auto f1 = first->frame();
    ASSERT_TRUE(f1);
    EXPECT_EQ(*f1, (XRect{200, 150, 400 + extents->left + extents->right,
                          300 + extents->top + extents->bottom}));
    auto c1 = first->clientRect();
    ASSERT_TRUE(c1);
    EXPECT_EQ(*c1, (XRect{200 + extents->left, 150 + extents->top, 400, 300}));
    EXPECT_EQ(second->frame()->x, 900);
    EXPECT_EQ(second->frame()->y, 400);
    EXPECT_EQ(desktop->probe().title(second->window()), QStringLiteral("Second"));

    // The newest window is active; activating the first one moves the focus.
    EXPECT_TRUE(waitUntil([&] { return desktop->probe().activeWindow() == second->window(); }));
    ASSERT_TRUE(desktop->xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                  QString::number(first->window())}));
    EXPECT_TRUE(waitUntil([&] { return desktop->probe().activeWindow() == first->window(); }));

    // Drag the second window's title bar 100 px right and 50 px down.
    auto f2 = *second->frame();
    int grabX = f2.x + f2.width / 2, grabY = f2.y + extents->top / 2;
    ASSERT_TRUE(desktop->xdotool({QStringLiteral("mousemove"), QString::number(grabX),
                                  QString::number(grabY)}));
    ASSERT_TRUE(desktop->xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    // In steps, as a hand would: openbox starts the move on the first motion.
    for (int step = 0; step < 10; ++step)
        ASSERT_TRUE(desktop->xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("--"),
                                      QStringLiteral("10"), QStringLiteral("5")}));
    ASSERT_TRUE(desktop->xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    EXPECT_TRUE(waitUntil([&] {
        auto f = second->frame();
        return f && f->x == f2.x + 100 && f->y == f2.y + 50;
    })) << "frame now at " << second->frame()->x << "," << second->frame()->y;

    // The screen shows both fills where the clients are.
    QImage shot = desktop->screenshot();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(1920, 1080));
    EXPECT_EQ(QColor(shot.pixel(c1->x + 10, c1->y + 10)), QColor(0xff, 0, 0));
    auto c2 = second->clientRect();
    ASSERT_TRUE(c2);
    EXPECT_EQ(desktop->probe().pixel(c2->x + c2->width - 5, c2->y + c2->height - 5),
              QColor(0, 0xff, 0));
    QString png = desktop->scratchDir() + QStringLiteral("/shot.png");
    ASSERT_TRUE(desktop->saveScreenshot(png));
    EXPECT_EQ(QImage(png).pixel(c1->x + 10, c1->y + 10), shot.pixel(c1->x + 10, c1->y + 10));
}

TEST_F(HarnessTest, TheFocusedClientLogsTypedKeys) {
    ClientOptions o;
    o.logKeys = true;
    auto client = openClient(o);
    ASSERT_TRUE(client);
    ASSERT_TRUE(waitUntil([&] { return desktop->probe().activeWindow() == client->window(); }));
    ASSERT_TRUE(desktop->xdotool({QStringLiteral("key"), QStringLiteral("a"), QStringLiteral("b")}));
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
    EXPECT_EQ(probe.propertyBytes(client->window(), QStringLiteral("WM_CLASS")),
              QByteArray("probe\0Probe\0", 12));
    EXPECT_EQ(probe.property32(client->window(), QStringLiteral("_NET_WM_PID")),
              (std::vector<std::uint32_t>{4242}));
    EXPECT_EQ(probe.property32(client->window(), QStringLiteral("_GTK_FRAME_EXTENTS")),
              (std::vector<std::uint32_t>{10, 11, 12, 13}));

    ClientOptions noPid;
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

TEST_F(HarnessTest, TheDesktopIsPrivateAndGoesAway) {
    EXPECT_NE(desktop->display(), QString::fromLocal8Bit(qgetenv("DISPLAY")));
    QString dir = desktop->scratchDir();
    QString display = desktop->display();
    EXPECT_TRUE(QFile::exists(dir));
    desktop.reset();
    EXPECT_FALSE(QFile::exists(dir));
    XProbe gone(display);
    EXPECT_FALSE(gone.isConnected());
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
    EXPECT_EQ(*area, (XRect{0, 24, 1920, 1056}));
    EXPECT_TRUE(desktop->probe().hasSelectionOwner(QStringLiteral("_NET_WM_CM_S0")));
}

} // namespace
} // namespace kelo::e2e
