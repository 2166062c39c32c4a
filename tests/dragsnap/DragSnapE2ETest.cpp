// Drag-to-snap on a real X server: openbox moves and resizes real client windows
// while the controller watches through the X11 input monitor and writes frames
// through the X11 window system. The overlays render offscreen in this process.

#include "DesktopTest.h"

#include "dragsnap/DragTargetPickerOverlay.h"
#include "dragsnap/WindowDragController.h"

#include "windows/SnapPreviewOverlay.h"

#include "platform/Settings.h"
#include "platform/x11/LinuxPlatform.h"

#include "FakeDesktop.h"

#include <QGuiApplication>

namespace kelo::e2e {
namespace {

using dragsnap::WindowDragController;
using windows::SnapEngine::DragMode;

// Creates the one QGuiApplication for the process and never deletes it. Later fixtures reuse it.
void ensureGuiApplication() {
    if (QCoreApplication::instance())
        return;
    // Qt's own windows never go to a real display from here.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    // Static because QGuiApplication keeps references to argc and argv, which must stay valid for
    // its lifetime.
    static int argc = 1;
    static char name[] = "test_dragsnap_e2e";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

class DragSnapE2E : public DesktopTest {
protected:
    // The GUI application must exist before the desktop and overlays are set up. If the base SetUp
    // skipped or failed, every member stays null; TearDown's resets still work on null pointers.
    // The overlays are default-constructed here, unlike the unit fixtures, so they make real
    // offscreen surfaces.
    void SetUp() override {
        ensureGuiApplication();
        DesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        env = std::make_unique<ScopedEnv>(inProcessEnv(*desktop));
        platform = platform::makeLinuxPlatform();
        ASSERT_TRUE(platform);
        platform::Platform::setCurrent(platform.get());
        settings = std::make_unique<Settings>(settingsStore);
        settings->registerDefaults(
            {{"edgeGap", 8.0}, {"dragSnapEnabled", true}, {"adjacentResizeEnabled", true}});
        Settings::setShared(settings.get());
        preview = std::make_unique<windows::SnapPreviewOverlay>();
        picker = std::make_unique<dragsnap::DragTargetPickerOverlay>();
    }

    // Teardown runs in reverse order of setup. The controller and overlays go first, then the
    // clients, then the shared settings and current platform are cleared before the platform
    // itself is destroyed, and the environment is restored last.
    void TearDown() override {
        // An animation still gliding must not step after its platform is gone.
        if (controller && controller->activeAnimator())
            controller->activeAnimator()->cancel();
        controller.reset();
        picker.reset();
        preview.reset();
        clients.clear();
        Settings::setShared(nullptr);
        platform::Platform::setCurrent(nullptr);
        platform.reset();
        env.reset();
    }

    // Called after the test's clients are open and framed, so the controller starts with the
    // windows already in place.
    void startController() {
        controller = std::make_unique<WindowDragController>(*platform, *preview, *picker);
        WindowDragController::setCurrent(controller.get());
        controller->start();
        // Fails the test if start did not leave the controller listening for input.
        ASSERT_TRUE(controller->isListening());
    }

    // The frame the window manager reports includes its decorations. In ThreeWindows, a 300 x 200
    // client reads back as a 302 x 225 frame.
    TestClient* client(const QString& title, int x, int y, int w, int h) {
        ClientOptions o;
        o.title = title;
        o.position = {{x, y}};
        o.width = w;
        o.height = h;
        clients.push_back(openClient(o));
        return clients.back().get();
    }

    bool xdo(const QStringList& args) { return desktop->xdotool(args); }

    // Left press at `at`, then Super once the window manager has begun its drag,
    // then `steps` relative moves of (dx, dy).
    void pressThenSuper(QPoint at, int steps, int dx, int dy) {
        ASSERT_TRUE(xdo({"mousemove", QString::number(at.x()), QString::number(at.y())}));
        ASSERT_TRUE(xdo({"mousedown", "1"}));
        // Waits for the controller to open a session, so Super arrives after the press has been
        // seen. Two plain moves follow before Super goes down.
        ASSERT_TRUE(waitUntil([&] { return controller->session().has_value(); }));
        step(2, dx, dy);
        ASSERT_TRUE(xdo({"keydown", "super"}));
        step(steps, dx, dy);
    }
    void step(int steps, int dx, int dy) {
        for (int i = 0; i < steps; ++i)
            ASSERT_TRUE(
                xdo({"mousemove_relative", "--", QString::number(dx), QString::number(dy)}));
    }
    // The button goes up before Super, so the drop happens while Super is still held.
    void release() {
        ASSERT_TRUE(xdo({"mouseup", "1"}));
        ASSERT_TRUE(xdo({"keyup", "super"}));
    }
    // Polls until the frame matches or the timeout passes; the default is 5 s.
    bool frameIs(TestClient* c, XRect r, std::chrono::milliseconds timeout = 5s) {
        return waitUntil([&] { return c->frame() == r; }, timeout);
    }
    // Formats a frame as "x,y wxh", or "none" when there is no frame, for failure messages.
    static QString text(const std::optional<XRect>& r) {
        if (!r)
            return "none";
        return QStringLiteral("%1,%2 %3x%4").arg(r->x).arg(r->y).arg(r->width).arg(r->height);
    }

    std::unique_ptr<ScopedEnv> env;
    std::unique_ptr<platform::Platform> platform;
    // An in-memory store, so settings written by a test stay in this process.
    test::MemorySettingsBackend settingsStore;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<windows::SnapPreviewOverlay> preview;
    std::unique_ptr<dragsnap::DragTargetPickerOverlay> picker;
    std::unique_ptr<WindowDragController> controller;
    std::vector<std::unique_ptr<TestClient>> clients;
};

// Frames: Alpha (0, 0, 802, 1080) along the left, Beta (1200, 600, 402, 325), and
// the dragged window (1000, 100, 302, 225) between them on a 1920 x 1080 screen.
struct ThreeWindows : DragSnapE2E {
    TestClient* alpha = nullptr;
    TestClient* beta = nullptr;
    TestClient* dragged = nullptr;
    void SetUp() override {
        DragSnapE2E::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        alpha = client("Alpha Notes", 0, 0, 800, 1055);
        beta = client("Beta Sheet", 1200, 600, 400, 300);
        dragged = client("Dragged", 1000, 100, 300, 200);
        ASSERT_TRUE(alpha && beta && dragged);
        ASSERT_TRUE(frameIs(alpha, {0, 0, 802, 1080})) << qPrintable(text(alpha->frame()));
        ASSERT_TRUE(frameIs(dragged, {1000, 100, 302, 225}));
        startController();
    }
};

// Twelve moves of (2, 30) take the cursor from (1100, 110) to (1124, 470).
TEST_F(ThreeWindows, SuperMoveReleasedOverFreeSpaceFillsIt) {
    // The title bar, then down and to the right, between Alpha and Beta.
    pressThenSuper({1100, 110}, 10, 2, 30);
    // Waits for a move-mode session with an available rect before release, so the drop has a
    // target.
    ASSERT_TRUE(waitUntil(
        [&] { return controller->session() && controller->session()->mode == DragMode::move; }));
    ASSERT_TRUE(waitUntil([&] { return controller->session()->lastAvailableRect.has_value(); }));
    release();
    // Beta is nearest the cursor: the room left of it, from Alpha to Beta.
    EXPECT_TRUE(frameIs(dragged, {802, 0, 398, 1080})) << qPrintable(text(dragged->frame()));
    // Waits for the glide to end, then checks that the frame stayed put and that the dragged
    // window became active.
    EXPECT_TRUE(waitUntil([&] { return !controller->activeAnimator(); }));
    EXPECT_EQ(dragged->frame(), (XRect{802, 0, 398, 1080}));
    EXPECT_TRUE(waitUntil([&] { return desktop->probe().activeWindow() == dragged->window(); }));
    EXPECT_EQ(alpha->frame(), (XRect{0, 0, 802, 1080}));
}

TEST_F(ThreeWindows, WithDragSnapOffNothingSnaps) {
    // Snapping is turned off only after the controller has started, so this checks that the
    // setting is read during the drag.
    settings->setValue("dragSnapEnabled", false);
    pressThenSuper({1100, 110}, 10, 2, 30);
    ASSERT_TRUE(waitUntil(
        [&] { return controller->session() && controller->session()->mode == DragMode::move; }));
    release();
    const auto dropped = dragged->frame();
    ASSERT_TRUE(dropped);
    // Gives any snap or animation time to run before checking that the dropped frame is unchanged.
    pumpFor(600ms);
    EXPECT_EQ(dragged->frame(), dropped);
    EXPECT_EQ(dropped->width, 302);
    EXPECT_FALSE(preview->isPersistent());
}

TEST_F(ThreeWindows, TypingANameRetargetsThePreviewToThatWindow) {
    pressThenSuper({1100, 110}, 10, 2, 30);
    ASSERT_TRUE(waitUntil([&] {
        return controller->session() && controller->session()->lastAvailableRect.has_value();
    }));
    ASSERT_TRUE(preview->state().highlight());
    // Beta's frame flipped against the 1080-pt screen: y = 1080 − 600 − 325 = 155.
    const Rect betaUp = flipped(Rect{1200, 600, 402, 325}, 1080);
    EXPECT_EQ(*preview->state().highlight(), betaUp);

    // The keys reach the picker's search text while the drag is still held.
    ASSERT_TRUE(xdo({"key", "a", "l", "p"}));
    ASSERT_TRUE(waitUntil([&] { return picker->state().searchText() == "alp"; }))
        << qPrintable(picker->state().searchText());
    const Rect alphaUp = flipped(Rect{0, 0, 802, 1080}, 1080);
    EXPECT_TRUE(waitUntil(
        [&] { return preview->state().highlight() && *preview->state().highlight() == alphaUp; }));
    release();
    // Beside Alpha, down to Beta's top.
    EXPECT_TRUE(frameIs(dragged, {802, 0, 1118, 600})) << qPrintable(text(dragged->frame()));
    EXPECT_TRUE(waitUntil([&] { return !controller->activeAnimator(); }));
    EXPECT_EQ(dragged->frame(), (XRect{802, 0, 1118, 600}));
}

// Top's frame ends at 100 + 325 = 425, exactly where Below's begins, so the two windows touch.
TEST_F(DragSnapE2E, SuperEdgeDragMovesTheTouchingNeighbour) {
    TestClient* top = client("Top", 400, 100, 400, 300);     // frame (400, 100, 402, 325)
    TestClient* below = client("Below", 400, 425, 400, 300); // frame (400, 425, 402, 325)
    ASSERT_TRUE(top && below);
    ASSERT_TRUE(frameIs(top, {400, 100, 402, 325}));
    ASSERT_TRUE(frameIs(below, {400, 425, 402, 325})) << qPrintable(text(below->frame()));
    startController();
    // The bottom handle of Top's frame.
    pressThenSuper({600, 422}, 10, 0, 5);
    ASSERT_TRUE(waitUntil(
        [&] { return controller->session() && controller->session()->mode == DragMode::resize; }));
    // While dragging, Below's top must follow Top's bottom past 440, and Below's bottom must stay
    // at 425 + 325 = 750.
    ASSERT_TRUE(waitUntil([&] {
        auto t = top->frame();
        auto b = below->frame();
        return t && b && t->y + t->height > 440 && b->y == t->y + t->height &&
               b->y + b->height == 750;
    })) << qPrintable(text(top->frame()) + " / " + text(below->frame()));
    release();
    const auto t = top->frame();
    const auto b = below->frame();
    // After the drop, the frames must still meet, and Below keeps its bottom at 750, its x and its
    // width.
    EXPECT_TRUE(waitUntil([&] {
        auto tt = top->frame();
        auto bb = below->frame();
        return tt && bb && bb->y == tt->y + tt->height && bb->y + bb->height == 750 &&
               bb->x == 400 && bb->width == 402;
    })) << qPrintable(text(t) + " / " + text(b));
}

} // namespace
} // namespace kelo::e2e
