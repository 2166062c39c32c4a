#include "windows/SnapPreviewMask.h"
#include "windows/SnapPreviewWindow.h"

#include "FakePlatform.h"
#include "ui/QmlEngine.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QQuickItem>
#include <QQuickView>

#include <gtest/gtest.h>

using namespace kelo;
using namespace kelo::windows;

namespace {

// Lets the scene settle (bounded), then grabs it.
QImage settle(SnapPreviewWindow& w) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 100)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return w.view()->grabWindow();
}

int distance(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
           std::abs(a.blue() - b.blue());
}

} // namespace

TEST(SnapPreviewMask, ShapesTilesBracketsBarAndRing) {
    SnapPreviewState st;
    EXPECT_TRUE(snapPreviewMask(st, 600).isEmpty()); // the initial state draws nothing
    st.setPrimary({100, 100, 300, 200});             // window rect (100, 300, 300, 200)
    QRegion m = snapPreviewMask(st, 600);
    EXPECT_TRUE(m.contains(QPoint(250, 400)));  // the tile's middle
    EXPECT_FALSE(m.contains(QPoint(103, 303))); // between target and tile
    EXPECT_TRUE(m.contains(QPoint(99, 299)));   // a bracket's corner, 1 pt outside
    EXPECT_FALSE(m.contains(QPoint(250, 299))); // the middle of the top side has no bracket
    EXPECT_FALSE(m.contains(QPoint(500, 100)));
    st.setPrimary({100, 100, 1, 200}); // too thin to draw
    EXPECT_TRUE(snapPreviewMask(st, 600).isEmpty());
    st.setHighlight(Rect{0, 0, 200, 100}); // window rect (0, 500, 200, 100)
    m = snapPreviewMask(st, 600);
    EXPECT_TRUE(m.contains(QPoint(100, 501)));  // on the ring
    EXPECT_FALSE(m.contains(QPoint(100, 550))); // inside it
    st.setGuide(Rect{300, 0, 6, 300});
    EXPECT_TRUE(snapPreviewMask(st, 600).contains(QPoint(302, 450)));
    // Halved on a screen with two device pixels per point.
    st.setHighlight(std::nullopt);
    st.setGuide(std::nullopt);
    st.setPrimary({100, 100, 300, 200});
    EXPECT_TRUE(snapPreviewMask(st, 600, 0.5).contains(QPoint(125, 200)));
    EXPECT_FALSE(snapPreviewMask(st, 600, 0.5).contains(QPoint(250, 400)));
}

class PreviewDrawing : public ::testing::TestWithParam<bool> {};

TEST_P(PreviewDrawing, TileIsDrawnWhereItsFrameIs) {
    test::FakePlatform p;
    p.screenList.setSingle(800, 600);
    p.screenList.compositing = GetParam();
    SnapPreviewState st;
    SnapPreviewWindow w(st);
    ASSERT_EQ(w.view()->status(), QQuickView::Ready);
    EXPECT_EQ(w.view()->engine(), &ui::sharedQmlEngine()) << "made in the program's one engine";
    w.cover(p.screenList.list[0]);
    st.setAnimate(false);
    st.setPrimary({100, 100, 300, 200});
    st.setIndicator(QString("2/3"));
    w.setOpacity(1);
    w.orderFront();
    ASSERT_TRUE(w.view()->isVisible());
    QImage img = settle(w);
    ASSERT_FALSE(img.isNull());
    const QColor inside = img.pixelColor(140, 340);
    const QColor outside = img.pixelColor(600, 100);
    EXPECT_GT(distance(inside, outside), 40);
    // Tinted with the accent (the palette's highlight).
    const QColor accent = QGuiApplication::palette().color(QPalette::Highlight);
    const QColor base = img.pixelColor(600, 100);
    EXPECT_LT(distance(inside, accent), distance(base, accent));
    EXPECT_EQ(w.currentMask().isEmpty(), GetParam());
    w.orderOut();
    EXPECT_EQ(w.view(), nullptr) << "a preview that is gone keeps no screen-sized view";

    // The next preview makes its view again, over the same screen and drawn the same.
    w.setOpacity(1);
    w.orderFront();
    ASSERT_TRUE(w.view());
    ASSERT_TRUE(w.view()->isVisible());
    EXPECT_EQ(w.view()->geometry(), QRect(0, 0, 800, 600));
    EXPECT_EQ(w.currentMask().isEmpty(), GetParam());
    QImage again = settle(w);
    ASSERT_FALSE(again.isNull());
    EXPECT_LT(distance(again.pixelColor(140, 340), inside), 8);
    EXPECT_LT(distance(again.pixelColor(600, 100), outside), 8);
}

TEST(PreviewDrawingNoCompositor, NothingToDrawUnmapsInsteadOfAnUnshapedWindow) {
    test::FakePlatform p;
    p.screenList.setSingle(800, 600);
    p.screenList.compositing = false;
    SnapPreviewState st;
    SnapPreviewWindow w(st);
    w.cover(p.screenList.list[0]);
    w.orderFront(); // primary all zero: nothing to draw
    EXPECT_TRUE(w.isShown());
    EXPECT_FALSE(w.view()->isVisible());
    st.setPrimary({100, 100, 300, 200});
    EXPECT_TRUE(w.view()->isVisible());
    EXPECT_FALSE(w.currentMask().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Compositing, PreviewDrawing, ::testing::Bool());

TEST(PreviewDrawingGeometry, CoversTheScreenInLogicalTopLeftPixels) {
    test::FakePlatform p;
    p.screenList.list = {
        {"primary", {0, 0, 1600, 1200}, {0, 0, 1600, 1150}, 2.0},
        {"above", {0, 1200, 800, 600}, {0, 1200, 800, 600}, 1.0},
        {"right", {1600, 200, 1000, 800}, {1600, 200, 1000, 800}, 1.0},
    };
    SnapPreviewState st;
    SnapPreviewWindow w(st);
    struct Case {
        std::size_t screen;
        QRect geometry;
        double scale;
    } cases[] = {
        {0, {0, 0, 800, 600}, 0.5},    // two device pixels per point
        {1, {0, -600, 800, 600}, 1.0}, // above the primary: negative root y
        {2, {1600, 200, 1000, 800}, 1.0},
    };
    for (const auto& c : cases) {
        w.cover(p.screenList.list[c.screen]);
        EXPECT_EQ(w.view()->geometry(), c.geometry) << c.screen;
        EXPECT_EQ(w.pointScale(), c.scale);
        EXPECT_EQ(w.containerHeight(), p.screenList.list[c.screen].frame.height);
    }
}

TEST(PreviewDrawingLook, FollowsThePalette) {
    test::FakePlatform p;
    SnapPreviewState st;
    SnapPreviewWindow w(st);
    ASSERT_EQ(w.view()->status(), QQuickView::Ready);
    // The tiles draw in the panels' theme: both take its accent and its light or
    // dark, and follow a palette change.
    QList<QQuickItem*> tiles;
    for (auto* item : w.view()->rootObject()->childItems())
        if (item->property("isPrimary").isValid())
            tiles.append(item);
    ASSERT_EQ(tiles.size(), 2);
    const QPalette before = QGuiApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::Highlight, QColor(200, 40, 90));
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    QGuiApplication::setPalette(dark);
    QCoreApplication::processEvents();
    for (auto* tile : tiles) {
        EXPECT_EQ(tile->property("accent").value<QColor>(), QColor(200, 40, 90));
        EXPECT_TRUE(tile->property("dark").toBool());
    }
    QGuiApplication::setPalette(before);
    QCoreApplication::processEvents();
    for (auto* tile : tiles)
        EXPECT_FALSE(tile->property("dark").toBool());
}

TEST(PreviewDrawingLabel, KeepsItsLastTextWhenAbsentAndRollsInANewOne) {
    test::FakePlatform p;
    p.screenList.setSingle(800, 600);
    SnapPreviewState st;
    SnapPreviewWindow w(st);
    ASSERT_EQ(w.view()->status(), QQuickView::Ready);
    QObject* label = w.view()->rootObject()->findChild<QObject*>("indicatorLabel");
    ASSERT_TRUE(label);
    auto shownText = [&] { return label->property("shownText").toString(); };
    auto opacity = [&] { return label->property("opacity").toDouble(); };
    auto rolling = [&] { return label->property("roll").toDouble() < 1; };
    auto rollEnds = [&] {
        QElapsedTimer t;
        t.start();
        while (rolling() && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return !rolling();
    };
    st.setPrimary({100, 100, 300, 200});

    // The first label rolls in.
    st.setIndicator(QString("1/3"));
    EXPECT_EQ(shownText(), "1/3");
    EXPECT_EQ(opacity(), 1);
    EXPECT_TRUE(rolling());
    EXPECT_EQ(label->property("previousText").toString(), "");
    ASSERT_TRUE(rollEnds());

    // Gone: transparent, still holding its text.
    st.setIndicator(std::nullopt);
    EXPECT_EQ(opacity(), 0);
    EXPECT_EQ(shownText(), "1/3");
    EXPECT_FALSE(rolling());

    // A new text rolls in over the one it kept.
    st.setIndicator(QString("2/3"));
    EXPECT_EQ(shownText(), "2/3");
    EXPECT_EQ(label->property("previousText").toString(), "1/3");
    EXPECT_TRUE(rolling());
    EXPECT_EQ(opacity(), 1);
    ASSERT_TRUE(rollEnds());

    // The same text again after a gap shows in place.
    st.setIndicator(std::nullopt);
    st.setIndicator(QString("2/3"));
    EXPECT_FALSE(rolling());
    EXPECT_EQ(opacity(), 1);
}
