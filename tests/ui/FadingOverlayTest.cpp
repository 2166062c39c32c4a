/*
 * Tests the overlay window's flags: it never takes focus, stays on top, and passes input through
 * only when click-through is asked. It also tests its mapping of a physical screen rectangle to
 * logical pixels, that a direct opacity setting cancels a running fade, and that loading a missing
 * view reports failure.
 */
#include "ui/FadingOverlay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QQuickView>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using kelo::Rect;
using kelo::ui::FadingOverlay;

namespace {

// The logging category is passed into each overlay's configuration.
Q_LOGGING_CATEGORY(lcOverlayTest, "kelo.test.overlay")

// Runs the event loop until `done` or two seconds have passed.
template <typename Done> bool waitFor(Done done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asks `done` once more so the result reflects the state at exit, whether the loop ended by
    // success or by timeout.
    return done();
}

} // namespace

TEST(FadingOverlay, NeverTakesTheFocusAndPassesClicksOnlyWhenAsked) {
    for (bool clickThrough : {false, true}) {
        // The configuration is positional: title, click-through, a null third field, then the
        // logging category.
        FadingOverlay overlay({QStringLiteral("overlay"), clickThrough, nullptr, lcOverlayTest});
        const Qt::WindowFlags flags = overlay.view().flags();
        EXPECT_TRUE(flags & Qt::X11BypassWindowManagerHint);
        EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
        EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(bool(flags & Qt::WindowTransparentForInput), clickThrough);
        EXPECT_EQ(overlay.view().title(), QStringLiteral("overlay"));
    }
}

TEST(FadingOverlay, CoversTheScreenInLogicalPixels) {
    struct Case {
        Rect root;
        double dpr;
        QRect logical;
    };
    // Every coordinate is divided by the ratio. For example, {1920, 0, 3840, 2160} at ratio 2
    // becomes {960, 0, 1920, 1080}. Halves such as 500.5 and 300.5 come out as 501 and 301.
    const Case cases[] = {
        {{0, 0, 1920, 1080}, 1, {0, 0, 1920, 1080}},
        {{1920, 0, 3840, 2160}, 2, {960, 0, 1920, 1080}},
        // A ratio the screen did not report counts as one.
        {{10, 20, 300, 200}, 0, {10, 20, 300, 200}},
        {{0, 0, 1001, 601}, 2, {0, 0, 501, 301}},
    };
    // One overlay is reused for all cases, so each `cover` must move and resize the view rather
    // than only set it once.
    FadingOverlay overlay({QStringLiteral("overlay"), true, nullptr, lcOverlayTest});
    for (const Case& c : cases) {
        EXPECT_EQ(FadingOverlay::logicalGeometry(c.root, c.dpr), c.logical);
        overlay.cover(c.root, c.dpr);
        EXPECT_EQ(overlay.view().geometry(), c.logical);
    }
}

TEST(FadingOverlay, ASetOpacityStopsTheFadeUnderWay) {
    FadingOverlay overlay({QStringLiteral("overlay"), true, nullptr, lcOverlayTest});
    overlay.setOpacity(0);
    overlay.animateOpacity(1, 60ms, QEasingCurve::OutQuad);
    EXPECT_TRUE(waitFor([&] { return overlay.view().opacity() == 1; }));

    // A ten-second fade is started and at once overridden. If `setOpacity` did not stop it, the
    // fade would move the opacity away from 0.5 during the following 100 ms of event processing.
    overlay.animateOpacity(0, 10s, QEasingCurve::InQuad);
    overlay.setOpacity(0.5);
    // The long fade would have moved it within these turns of the loop.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 100)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_DOUBLE_EQ(overlay.view().opacity(), 0.5);
}

// Loading a missing QML file returns false rather than leaving the view silently empty.
TEST(FadingOverlay, AViewThatFailsToLoadIsAnAnswer) {
    FadingOverlay overlay({QStringLiteral("overlay"), true, nullptr, lcOverlayTest});
    EXPECT_FALSE(overlay.load(QUrl(QStringLiteral("qrc:/nowhere/Missing.qml"))));
}
