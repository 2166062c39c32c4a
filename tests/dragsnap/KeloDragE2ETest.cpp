// Drag-to-snap in the real kelo: the program's own drag controller, started at
// launch, snaps a real window that openbox moves under a Super-drag.

#include "KeloDesktopTest.h"
#include "KeloWindows.h"
#include "RootMessages.h"

#include "dragsnap/DragLogText.h"
#include "windows/SnapEngine.h"

#include <QRect>

#include <cmath>

using namespace kelo::e2e;
namespace logtext = kelo::dragsnap::logtext;

namespace {

class KeloDragE2E : public KeloDesktopTest {
protected:
    std::vector<std::unique_ptr<TestClient>> clients;
    // What is asked of the window manager, watched from before kelo starts.
    std::unique_ptr<RootMessages> rootMessages;

    void SetUp() override {
        KeloDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        rootMessages = std::make_unique<RootMessages>(desktop->display());
        ASSERT_TRUE(rootMessages->isConnected());
    }

    TestClient* client(const QString& title, int x, int y, int w, int h) {
        ClientOptions o;
        o.title = title;
        o.wmClass = title.section(' ', 0, 0);
        o.position = {{x, y}};
        o.width = w;
        o.height = h;
        clients.push_back(openClient(o));
        return clients.back().get();
    }

    void startKelo(const QString& ini = {}) {
        KeloOptions options;
        options.env["QT_LOGGING_RULES"] = "kelo.drag.debug=true";
        options.configIni = ini;
        KeloDesktopTest::startKelo(options);
    }

    // How often kelo has asked the window manager to move a window (_NET_WM_MOVERESIZE,
    // direction 8): its start of a move under a press that the window manager left alone.
    int moveRequests() {
        int n = 0;
        for (const auto& m : rootMessages->received(QStringLiteral("_NET_WM_MOVERESIZE")))
            n += m.data[2] == 8 ? 1 : 0;
        return n;
    }
    // How often kelo has asked the window manager to resize a window from an edge
    // (_NET_WM_MOVERESIZE, directions 0 to 7).
    int resizeRequests() {
        int n = 0;
        for (const auto& m : rootMessages->received(QStringLiteral("_NET_WM_MOVERESIZE")))
            n += m.data[2] <= 7 ? 1 : 0;
        return n;
    }
    bool askedToMove() {
        return waitUntil([&] { return moveRequests() >= 1; }, 10s);
    }
    // Waits until the preview shows a target: kelo took the drag for a move and
    // found room for the window.
    bool previewShown() {
        return waitUntil([&] { return !snapPreviewShape(*desktop).empty(); }, 10s);
    }
    bool previewShows(const XRect& target) {
        return waitUntil([&] { return snapPreviewShows(*desktop, target); }, 10s);
    }
    std::string previewText() {
        std::string text = "the preview's shape:";
        for (const XRect& r : snapPreviewShape(*desktop))
            text.append(" ").append(describeFrame(r));
        return text;
    }

    bool xdo(const QStringList& args) { return desktop->xdotool(args); }

    // Press on the title bar, let openbox begin its move, then hold Super and move on.
    void superDrag(QPoint at, int steps, int dx, int dy) {
        ASSERT_TRUE(xdo({"mousemove", QString::number(at.x()), QString::number(at.y())}));
        ASSERT_TRUE(xdo({"mousedown", "1"}));
        ASSERT_TRUE(logged(logtext::kSessionStarted)) << kelo->stderrText().toStdString();
        for (int i = 0; i < steps; ++i) {
            if (i == 2) {
                ASSERT_TRUE(xdo({"keydown", "super"}));
            }
            ASSERT_TRUE(
                xdo({"mousemove_relative", "--", QString::number(dx), QString::number(dy)}));
        }
    }
    // Hold Super, press on the title bar, then move: the window manager leaves
    // such a press alone, so kelo asks it for the move.
    void superFirstDrag(QPoint at, int steps, int dx, int dy) {
        ASSERT_TRUE(xdo({"keydown", "super"}));
        ASSERT_TRUE(xdo({"mousemove", QString::number(at.x()), QString::number(at.y())}));
        ASSERT_TRUE(xdo({"mousedown", "1"}));
        ASSERT_TRUE(logged(logtext::kSessionStarted)) << kelo->stderrText().toStdString();
        for (int i = 0; i < steps; ++i) {
            if (i == steps / 2) {
                ASSERT_TRUE(askedToMove()) << kelo->stderrText().toStdString();
            }
            ASSERT_TRUE(
                xdo({"mousemove_relative", "--", QString::number(dx), QString::number(dy)}));
        }
    }
    void release() {
        ASSERT_TRUE(xdo({"mouseup", "1"}));
        ASSERT_TRUE(xdo({"keyup", "super"}));
    }

    // Alpha along the left (frame 0, 0, 802, 1080), Beta at (1200, 600, 402, 325),
    // the dragged window (1000, 100, 302, 225) between them.
    TestClient* dragged = nullptr;
    TestClient* alpha = nullptr;
    TestClient* beta = nullptr;
    void threeWindows() {
        alpha = client("Alpha Notes", 0, 0, 800, 1055);
        beta = client("Beta Sheet", 1200, 600, 400, 300);
        dragged = client("Dragged", 1000, 100, 300, 200);
        ASSERT_TRUE(alpha && beta && dragged);
        ASSERT_TRUE(waitUntil([&] { return dragged->frame() == XRect{1000, 100, 302, 225}; }));
        ASSERT_TRUE(waitUntil([&] { return beta->frame() == XRect{1200, 600, 402, 325}; }));
        ASSERT_TRUE(waitUntil([&] { return alpha->frame() == XRect{0, 0, 802, 1080}; }));
    }
    void expectSnappedBesideBeta() {
        ASSERT_TRUE(previewShows(XRect{802, 0, 398, 1080})) << previewText();
        release();
        EXPECT_TRUE(waitUntil(
            [&] {
                return dragged->frame() == XRect{802, 0, 398, 1080};
            },
            10s))
            << kelo->stderrText().toStdString();
        EXPECT_EQ(alpha->frame(), (XRect{0, 0, 802, 1080}));
    }
};

// Two windows that kelo itself put into the top and bottom halves (edge gap 8):
// a Super drag of the top one's bottom edge moves the bottom one's top edge with
// it, keeping the gap.
TEST_F(KeloDragE2E, EdgeDragBetweenKeloPlacedHalvesMovesTheNeighbour) {
    TestClient* top = client("Top Notes", 200, 200, 600, 300);
    TestClient* bottom = client("Bottom Sheet", 900, 500, 600, 300);
    ASSERT_TRUE(top && bottom);
    startKelo();
    // One snap places both: the top half for the active window, the bottom half for
    // its partner. (A second snap of the bottom window found both frames already in
    // place, so nothing waited for it: on a loaded machine kelo handled it during the
    // drag, with the pressed window active, and swapped the two halves under it.)
    ASSERT_TRUE(xdo({"windowactivate", "--sync", QString::number(top->window())}));
    ASSERT_TRUE(waitUntil([&] { return desktop->probe().activeWindow() == top->window(); }));
    ASSERT_TRUE(xdo({"key", "ctrl+alt+super+Up"}));
    const XRect t0{8, 8, 1904, 528}, b0{8, 544, 1904, 528};
    ASSERT_TRUE(waitUntil([&] { return top->frame() == t0 && bottom->frame() == b0; }, 5s))
        << describeFrame(top->frame()) << " " << describeFrame(bottom->frame()) << "\n"
        << kelo->stderrText().toStdString();

    // The bottom handle of the top window's frame, then down.
    superDrag({t0.x + t0.width / 2, t0.y + t0.height - 2}, 10, 0, 6);
    EXPECT_TRUE(waitUntil(
        [&] {
            auto t = top->frame();
            auto b = bottom->frame();
            return t && b && t->height > t0.height + 20 && b->y == t->y + t->height + 8 &&
                   b->y + b->height == b0.y + b0.height;
        },
        10s))
        << "top " << t0.height << " -> " << (top->frame() ? top->frame()->height : -1)
        << ", bottom y " << b0.y << " -> " << (bottom->frame() ? bottom->frame()->y : -1);
    release();
    EXPECT_EQ(bottom->frame()->x, b0.x);
    EXPECT_EQ(bottom->frame()->width, b0.width);
}

// Where a drop must land by the picker's order rule, untouched by typing: beside
// the window whose centre is nearest to the cursor at the release, on its side
// nearest the cursor that has room, in the free space there.
XRect ruleTarget(QPoint cursor, const std::vector<XRect>& others, const kelo::Rect& visible) {
    namespace SE = kelo::windows::SnapEngine;
    std::vector<kelo::Rect> obstacles;
    for (const auto& o : others)
        obstacles.push_back({double(o.x), double(o.y), double(o.width), double(o.height)});
    const kelo::Point c{double(cursor.x()), double(cursor.y())};
    kelo::Point anchor = c;
    double best = 0;
    const kelo::Rect* nearest = nullptr;
    for (const auto& r : obstacles) {
        const double d = std::hypot(r.midX() - c.x, r.midY() - c.y);
        if (!nearest || d < best) {
            nearest = &r;
            best = d;
        }
    }
    if (nearest) {
        std::vector<kelo::Rect> around;
        for (const auto& r : obstacles)
            if (&r != nearest)
                around.push_back(r);
        // The default edge gap 8 and the touching tolerance 3.
        anchor = SE::probeBeside(*nearest, c, around, visible, 8 + 3).point;
    }
    const kelo::Rect r = SE::availableRect(anchor, obstacles, visible);
    return {int(std::lround(r.x)), int(std::lround(r.y)), int(std::lround(r.width)),
            int(std::lround(r.height))};
}

struct DropCase {
    const char* name;
    QPoint press;
    int steps, dx, dy;
};

class KeloDropTarget : public KeloDragE2E, public ::testing::WithParamInterface<DropCase> {};

// Alpha along the left, Beta at the bottom right, the dragged window between
// them: wherever it is dropped, it lands where the rule says for the cursor's
// last position.
TEST_P(KeloDropTarget, FollowsTheCursorsLastPosition) {
    const DropCase& c = GetParam();
    threeWindows();
    if (c.press.x() < 802) {
        // Start over Alpha.
        ASSERT_TRUE(xdo({"windowmove", QString::number(dragged->window()), "300", "400"}));
        ASSERT_TRUE(waitUntil([&] { return dragged->frame() == XRect{300, 400, 302, 225}; }));
    }
    startKelo();
    superDrag(c.press, c.steps, c.dx, c.dy);
    ASSERT_TRUE(previewShown()) << kelo->stderrText().toStdString();
    const auto at = desktop->probe().pointer();
    ASSERT_TRUE(at);
    const QPoint cursor(at->first, at->second);
    const XRect expected =
        ruleTarget(cursor, {*alpha->frame(), *beta->frame()}, kelo::Rect{0, 0, 1920, 1080});
    release();
    EXPECT_TRUE(waitUntil([&] { return dragged->frame() == expected; }, 5s))
        << c.name << ": cursor " << cursor.x() << "," << cursor.y() << " expected " << expected.x
        << "," << expected.y << " " << expected.width << "x" << expected.height << ", got "
        << dragged->frame()->x << "," << dragged->frame()->y << " " << dragged->frame()->width
        << "x" << dragged->frame()->height << "\n"
        << kelo->stderrText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Drops, KeloDropTarget,
    ::testing::Values(DropCase{"to the top left", {1100, 110}, 16, -50, -5},
                      DropCase{"from over Alpha to the middle", {400, 410}, 16, 40, 10},
                      DropCase{"against the top edge", {1100, 110}, 12, -10, -20},
                      DropCase{"down beside Beta", {1100, 110}, 12, 2, 30}),
    [](const ::testing::TestParamInfo<DropCase>& info) {
        QString name = QString::fromLatin1(info.param.name);
        name.remove(' ');
        return name.toStdString();
    });

// Two windows where kelo snaps the top-left and bottom-right quarters (edge gap
// 8: frames (8, 8, 948, 528) and (964, 544, 948, 528)), and a third dragged from
// the empty top-right quarter: the drop beside either one fills the free room
// there, although the probe beside the picked window first meets the gap it keeps.
struct GapCase {
    const char* name;
    int steps, dx, dy;
    QRect cursorIn; // where the pointer must end for the case to mean what it says
    XRect expected;
};
void PrintTo(const GapCase& c, std::ostream* os) {
    *os << c.name;
}

class KeloDropBesideSnapped : public KeloDragE2E, public ::testing::WithParamInterface<GapCase> {};

TEST_P(KeloDropBesideSnapped, FillsTheRoomPastTheGap) {
    const GapCase& c = GetParam();
    // Client sizes inside openbox's extents (1, 1, 20, 5).
    TestClient* topLeft = client("Quarter Notes", 8, 8, 946, 503);
    TestClient* bottomRight = client("Other Sheet", 964, 544, 946, 503);
    ASSERT_TRUE(topLeft && bottomRight);
    ASSERT_TRUE(waitUntil([&] {
        return topLeft->frame() == XRect{8, 8, 948, 528} &&
               bottomRight->frame() == XRect{964, 544, 948, 528};
    })) << describeFrame(topLeft->frame())
        << " " << describeFrame(bottomRight->frame());
    dragged = client("Dragged", 1200, 150, 300, 200);
    ASSERT_TRUE(dragged);
    ASSERT_TRUE(waitUntil([&] { return dragged->frame() == XRect{1200, 150, 302, 225}; }));
    startKelo();

    superDrag({1350, 160}, c.steps, c.dx, c.dy);
    ASSERT_TRUE(previewShown()) << kelo->stderrText().toStdString();
    const auto at = desktop->probe().pointer();
    ASSERT_TRUE(at);
    ASSERT_TRUE(c.cursorIn.contains(at->first, at->second))
        << c.name << ": the pointer ended at " << at->first << "," << at->second;
    release();
    EXPECT_TRUE(waitUntil([&] { return dragged->frame() == c.expected; }, 5s))
        << c.name << ": expected " << describeFrame(c.expected) << ", got "
        << describeFrame(dragged->frame()) << "\n"
        << kelo->stderrText().toStdString();
    EXPECT_FALSE(kelo->stderrText().contains(
        QStringLiteral("%1 ((0, 536, 1920, 8))").arg(QLatin1String(logtext::kTooSmall))));
    EXPECT_EQ(topLeft->frame(), (XRect{8, 8, 948, 528}));
    EXPECT_EQ(bottomRight->frame(), (XRect{964, 544, 948, 528}));
}

INSTANTIATE_TEST_SUITE_P(
    Gaps, KeloDropBesideSnapped,
    ::testing::Values(
        // Nearest to the top-left quarter, below it: the empty bottom-left quarter.
        GapCase{"below the top-left quarter", 16, -50, 40, QRect(300, 700, 500, 300),
                XRect{0, 536, 964, 544}},
        // Nearest to the bottom-right quarter, above it.
        GapCase{"above the bottom-right quarter", 12, 4, 10, QRect(1300, 200, 300, 200),
                XRect{956, 0, 964, 544}},
        // In the edge gap above the top-left quarter: no room above it, the room
        // beside it takes the drop.
        GapCase{"in the edge gap above the top-left quarter", 20, -32, -12, QRect(600, 0, 200, 6),
                XRect{956, 0, 964, 544}}),
    [](const ::testing::TestParamInfo<GapCase>& info) {
        QString name = QString::fromLatin1(info.param.name);
        name.remove(' ').remove('-');
        return name.toStdString();
    });

// The same at scale 2 (a 3840x2160 screen): Kelo's gaps are pixels like its
// frames, so the quarters stand 8 px apart and the drop below the top-left one
// still steps over the gap it keeps.
class KeloDropBesideSnappedAtScaleTwo : public KeloDragE2E {
protected:
    DesktopOptions desktopOptions() const override { return DesktopOptions::scaleTwo(); }
};

TEST_F(KeloDropBesideSnappedAtScaleTwo, FillsTheRoomPastTheGap) {
    dragged = client("Dragged", 2400, 300, 600, 400);
    ASSERT_TRUE(dragged);
    const auto e = desktop->probe().frameExtents(dragged->window());
    ASSERT_TRUE(e && e->top > 0);
    // Working area (8, 8, 3824, 2144): quarters 1908 x 1068, 8 px apart.
    const XRect topLeftFrame{8, 8, 1908, 1068}, bottomRightFrame{1924, 1084, 1908, 1068};
    auto quarter = [&](const QString& title, const XRect& f) {
        return client(title, f.x, f.y, f.width - e->left - e->right, f.height - e->top - e->bottom);
    };
    TestClient* topLeft = quarter("Quarter Notes", topLeftFrame);
    TestClient* bottomRight = quarter("Other Sheet", bottomRightFrame);
    ASSERT_TRUE(topLeft && bottomRight);
    ASSERT_TRUE(waitUntil([&] {
        return topLeft->frame() == topLeftFrame && bottomRight->frame() == bottomRightFrame;
    })) << describeFrame(topLeft->frame())
        << " " << describeFrame(bottomRight->frame());
    const XRect start = *dragged->frame();
    startKelo();

    // From the top-right quarter down into the empty bottom-left one, nearest the
    // top-left quarter's centre.
    superDrag({start.x + start.width / 2, start.y + e->top / 2}, 20, -85, 60);
    ASSERT_TRUE(previewShown()) << kelo->stderrText().toStdString();
    const auto at = desktop->probe().pointer();
    ASSERT_TRUE(at);
    ASSERT_TRUE(QRect(0, 1200, 1900, 900).contains(at->first, at->second))
        << "the pointer ended at " << at->first << "," << at->second;
    release();
    const XRect expected{0, 1076, 1924, 1084};
    EXPECT_TRUE(waitUntil([&] { return dragged->frame() == expected; }, 10s))
        << "expected " << describeFrame(expected) << ", got " << describeFrame(dragged->frame())
        << "\n"
        << kelo->stderrText().toStdString();
    EXPECT_FALSE(kelo->stderrText().contains(
        QStringLiteral("%1 ((0, 1076, 3840, 8))").arg(QLatin1String(logtext::kTooSmall))));
    EXPECT_EQ(topLeft->frame(), topLeftFrame);
    EXPECT_EQ(bottomRight->frame(), bottomRightFrame);
}

// openbox holds a window at the screen's edge while the pointer goes on (edge
// resistance): the drop still follows the cursor. Above P and Q lie two rooms
// that the wall R parts; the pointer crosses from Q's side to P's (centres at x
// 90 and 310) while the window stands at x 0.
TEST_F(KeloDragE2E, DropFollowsTheCursorWhileTheWindowIsHeldAtTheEdge) {
    TestClient* p = client("P Notes", 0, 600, 178, 275);
    TestClient* q = client("Q Sheet", 220, 600, 178, 275);
    TestClient* r = client("R Wall", 140, 0, 118, 575);
    TestClient* dragged = client("Dragged", 400, 100, 300, 200);
    ASSERT_TRUE(p && q && r && dragged);
    ASSERT_TRUE(waitUntil([&] { return dragged->frame() == XRect{400, 100, 302, 225}; }));
    ASSERT_TRUE(waitUntil([&] {
        return p->frame() == XRect{0, 600, 180, 300} && q->frame() == XRect{220, 600, 180, 300} &&
               r->frame() == XRect{140, 0, 120, 600};
    }));
    startKelo();
    // The title bar 210 px right of the frame's left edge; left until the frame
    // meets the screen's edge, then 12 px on.
    superDrag({610, 110}, 3, -4, 0);
    for (int i = 0; i < 200 && dragged->frame() && dragged->frame()->x > 0; ++i)
        ASSERT_TRUE(xdo({"mousemove_relative", "--", "-4", "0"}));
    ASSERT_EQ(dragged->frame()->x, 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(xdo({"mousemove_relative", "--", "-4", "0"}));
    const auto at = desktop->probe().pointer();
    ASSERT_TRUE(at);
    const QPoint cursor(at->first, at->second);
    ASSERT_LT(cursor.x(), 200) << "the pointer is nearer P's centre than Q's";
    pumpFor(300ms);
    ASSERT_EQ(dragged->frame()->x, 0) << "the window is still held at the edge";
    const XRect expected =
        ruleTarget(cursor, {*p->frame(), *q->frame(), *r->frame()}, kelo::Rect{0, 0, 1920, 1080});
    ASSERT_EQ(expected, (XRect{0, 0, 140, 600}));
    release();
    EXPECT_TRUE(waitUntil([&] { return dragged->frame() == expected; }, 5s))
        << "cursor " << cursor.x() << "," << cursor.y() << ", got " << dragged->frame()->x << ","
        << dragged->frame()->y << " " << dragged->frame()->width << "x" << dragged->frame()->height
        << "\n"
        << kelo->stderrText().toStdString();
}

// Both orders of Super and the press, on the test desktop's openbox and on one
// with openbox's own default bindings.
class KeloDragOrders : public KeloDragE2E, public ::testing::WithParamInterface<bool> {
protected:
    DesktopOptions desktopOptions() const override {
        DesktopOptions o;
        o.stockKeyBindings = GetParam();
        return o;
    }
};

TEST_P(KeloDragOrders, SuperFirstThenTheTitleBarDrag) {
    threeWindows();
    startKelo();
    superFirstDrag({1100, 110}, 12, 2, 30);
    expectSnappedBesideBeta();
    EXPECT_EQ(moveRequests(), 1);
}

TEST_P(KeloDragOrders, PressFirstThenSuper) {
    threeWindows();
    startKelo();
    superDrag({1100, 110}, 12, 2, 30);
    expectSnappedBesideBeta();
    // The window manager was already moving it: kelo asked for nothing.
    EXPECT_EQ(moveRequests(), 0);
}

// Both orders of Super and the press, with the pointer moved by absolute moves
// (xdotool mousemove, as remote-desktop servers send them: no raw motion at all) or
// by relative ones, on openbox (test and stock bindings) and stock fluxbox, which
// both leave a title-bar press with Super held alone, and on stock icewm, which
// moves the window itself then. The press is on the middle of the title bar:
// icewm's title-bar buttons sit at its left.
struct DragRoad {
    WindowManager windowManager;
    bool stockBindings;
    bool superFirst;
    bool absolute;
};
void PrintTo(const DragRoad& r, std::ostream* os) {
    *os << programOf(r.windowManager).toStdString() << (r.stockBindings ? " stock" : "")
        << (r.superFirst ? " Super first" : " press first")
        << (r.absolute ? ", absolute" : ", relative");
}

class KeloDragRoads : public KeloDragE2E, public ::testing::WithParamInterface<DragRoad> {
protected:
    DesktopOptions desktopOptions() const override {
        DesktopOptions o;
        o.windowManager = GetParam().windowManager;
        o.stockKeyBindings = GetParam().stockBindings;
        return o;
    }
    void moveTo(QPoint p) {
        ASSERT_TRUE(xdo({"mousemove", QString::number(p.x()), QString::number(p.y())}));
    }
};

// A window on the left and one at the bottom right; the dragged one starts
// between them, where the room left of the bottom-right one is the target, and
// goes on to above that window: the target changes on the way.
TEST_P(KeloDragRoads, TheTargetFollowsThePointerAndTheDropSnaps) {
    const DragRoad& road = GetParam();
    kelo::Rect visible{0, 0, 1920, 1080};
    if (road.windowManager != WindowManager::openbox) {
        const auto area = desktop->reservedWorkArea();
        ASSERT_TRUE(area) << "the panel never reserved its room";
        visible =
            kelo::Rect{double(area->x), double(area->y), double(area->width), double(area->height)};
    }
    const int top = int(visible.minY());
    TestClient* left = client("Left Notes", 0, top, 800, 500);
    TestClient* right = client("Right Sheet", 1200, top + 500, 400, 300);
    TestClient* moved = client("Dragged", 1000, top + 100, 300, 200);
    ASSERT_TRUE(left && right && moved);
    ASSERT_TRUE(waitUntil([&] { return left->frame() && right->frame() && moved->frame(); }));
    const XRect start = *moved->frame();
    const auto extents = desktop->probe().frameExtents(moved->window());
    ASSERT_TRUE(extents && extents->top > 0);
    startKelo();

    const QPoint press(start.x + start.width / 2, start.y + extents->top / 2);
    const int steps = 12, dx = 25, dy = 15;
    const QPoint cursor = press + QPoint(steps * dx, steps * dy);
    const XRect first = ruleTarget(press, {*left->frame(), *right->frame()}, visible);
    const XRect expected = ruleTarget(cursor, {*left->frame(), *right->frame()}, visible);
    ASSERT_NE(first, expected);
    if (road.superFirst) {
        ASSERT_TRUE(xdo({"keydown", "super"}));
    }
    moveTo(press);
    ASSERT_TRUE(xdo({"mousedown", "1"}));
    ASSERT_TRUE(logged(logtext::kSessionStarted)) << kelo->stderrText().toStdString();
    for (int i = 1; i <= steps; ++i) {
        if (!road.superFirst && i == 3) {
            ASSERT_TRUE(xdo({"keydown", "super"}));
        }
        // icewm moves a title bar pressed with Super held itself.
        if (road.superFirst && i == steps / 2 && road.windowManager != WindowManager::icewm) {
            ASSERT_TRUE(askedToMove()) << kelo->stderrText().toStdString();
        }
        if (road.absolute) {
            moveTo(press + QPoint(i * dx, i * dy));
        } else {
            ASSERT_TRUE(
                xdo({"mousemove_relative", "--", QString::number(dx), QString::number(dy)}));
        }
    }
    ASSERT_TRUE(previewShown()) << kelo->stderrText().toStdString();
    ASSERT_EQ(desktop->probe().pointer(), std::pair(cursor.x(), cursor.y()));
    // Before the release, the preview already shows the target of where the pointer is.
    ASSERT_TRUE(previewShows(expected))
        << "expected " << describeFrame(expected) << ", " << previewText() << "\n"
        << kelo->stderrText().toStdString();
    release();
    EXPECT_TRUE(waitUntil([&] { return moved->frame() == expected; }, 10s))
        << "expected " << describeFrame(expected) << ", got " << describeFrame(moved->frame())
        << "\n"
        << kelo->stderrText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Motion, KeloDragRoads,
                         ::testing::Values(DragRoad{WindowManager::openbox, false, true, true},
                                           DragRoad{WindowManager::openbox, false, false, true},
                                           DragRoad{WindowManager::openbox, true, true, true},
                                           DragRoad{WindowManager::openbox, true, false, true},
                                           DragRoad{WindowManager::fluxbox, false, true, true},
                                           DragRoad{WindowManager::fluxbox, false, false, true},
                                           DragRoad{WindowManager::fluxbox, false, true, false},
                                           DragRoad{WindowManager::fluxbox, false, false, false},
                                           DragRoad{WindowManager::icewm, false, true, true},
                                           DragRoad{WindowManager::icewm, false, false, true},
                                           DragRoad{WindowManager::icewm, false, true, false},
                                           DragRoad{WindowManager::icewm, false, false, false}),
                         [](const ::testing::TestParamInfo<DragRoad>& info) {
                             const DragRoad& r = info.param;
                             return programOf(r.windowManager).toStdString() +
                                    (r.stockBindings ? "Stock" : "") +
                                    (r.superFirst ? "SuperFirst" : "PressFirst") +
                                    (r.absolute ? "Absolute" : "Relative");
                         });

// A window manager that moves windows itself on Super+drag: openbox with such a
// binding added to the test configuration. kelo asks for nothing and the drag
// snaps as usual.
class KeloDragSuperMovingWM : public KeloDragE2E {
protected:
    DesktopOptions desktopOptions() const override { return DesktopOptions::superMovingOpenbox(); }
};

TEST_F(KeloDragSuperMovingWM, SuperFirstIsLeftToTheWindowManager) {
    threeWindows();
    startKelo();
    ASSERT_TRUE(xdo({"keydown", "super"}));
    ASSERT_TRUE(xdo({"mousemove", "1100", "110"}));
    ASSERT_TRUE(xdo({"mousedown", "1"}));
    ASSERT_TRUE(logged(logtext::kSessionStarted)) << kelo->stderrText().toStdString();
    // Kelo saw the window manager's grab of the Super press on the frame, so however
    // late its move starts on a loaded machine, Kelo asks for none.
    ASSERT_TRUE(logged(logtext::kWindowManagerMovesIt)) << kelo->stderrText().toStdString();
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(xdo({"mousemove_relative", "--", "2", "30"}));
    expectSnappedBesideBeta();
    EXPECT_EQ(moveRequests(), 0);
}

INSTANTIATE_TEST_SUITE_P(Openbox, KeloDragOrders, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "StockBindings" : "TestBindings";
                         });

// Window managers that draw their panel themselves (icewm's taskbar, fluxbox's
// toolbar): only the published work area says that room is taken.
class KeloDragOnOwnPanel : public KeloDragE2E {
protected:
    // A window on the left half of the primary monitor, the dragged one on the
    // right: the drop fills the room beside it down to the panel, not over it,
    // with the title bar on screen.
    void dropStaysInsideTheWorkArea() {
        const auto area = desktop->reservedWorkArea();
        ASSERT_TRUE(area) << "the panel never reserved its room";
        // The one rectangle covers every monitor; the primary's part of it.
        const kelo::Rect primary{0, 0, 1920, 1080};
        const auto room = primary.intersection(kelo::Rect{
            double(area->x), double(area->y), double(area->width), double(area->height)});
        ASSERT_TRUE(room);
        ASSERT_LT(room->height, 1080) << "the panel is not on the primary monitor";
        TestClient* left = client("Left Notes", 0, area->y, 900, 500);
        TestClient* dragged = client("Dragged", 1100, area->y + 100, 300, 200);
        ASSERT_TRUE(left && dragged);
        ASSERT_TRUE(waitUntil([&] { return left->frame() && dragged->frame(); }));
        const XRect start = *dragged->frame();
        const auto extents = desktop->probe().frameExtents(dragged->window());
        ASSERT_TRUE(extents && extents->top > 0);
        startKelo();
        // On the middle of the title bar, then down and right.
        superDrag({start.x + start.width / 2, start.y + extents->top / 2}, 12, 2, 30);
        ASSERT_TRUE(previewShown()) << kelo->stderrText().toStdString();
        const auto at = desktop->probe().pointer();
        ASSERT_TRUE(at);
        const QPoint cursor(at->first, at->second);
        const XRect expected = ruleTarget(cursor, {*left->frame()}, *room);
        release();
        EXPECT_TRUE(waitUntil([&] { return dragged->frame() == expected; }, 10s))
            << "work area " << describeFrame(area) << ", expected " << describeFrame(expected)
            << ", got " << describeFrame(dragged->frame()) << "\n"
            << kelo->stderrText().toStdString();
        const auto f = dragged->frame();
        ASSERT_TRUE(f);
        EXPECT_GE(f->y, room->minY()) << "the title bar is cut off";
        EXPECT_LE(f->y + f->height, room->maxY()) << "the window covers the panel";
        EXPECT_TRUE(kelo->isRunning());
    }
};

// The primary monitor beside a taller one: the root reaches below the panel
// that the window manager draws along the primary's bottom.
class KeloDragBesideATallerMonitor : public KeloDragOnOwnPanel {
protected:
    DesktopOptions desktopOptions() const override {
        return DesktopOptions::besideATallerMonitor();
    }
};

using KeloDragOnOwnPanels = PerWindowManager<KeloDragOnOwnPanel>;
using KeloDragOnOwnPanelsBesideATallerMonitor = PerWindowManager<KeloDragBesideATallerMonitor>;

TEST_P(KeloDragOnOwnPanels, DropStaysInsideThePublishedWorkArea) {
    dropStaysInsideTheWorkArea();
}

TEST_P(KeloDragOnOwnPanelsBesideATallerMonitor, DropStaysAboveThePanelOfTheShorterMonitor) {
    dropStaysInsideTheWorkArea();
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, KeloDragOnOwnPanels,
                         ::testing::Values(WindowManager::icewm, WindowManager::fluxbox),
                         windowManagerName);
// fluxbox puts its toolbar on another monitor of this layout.
INSTANTIATE_TEST_SUITE_P(WindowManagers, KeloDragOnOwnPanelsBesideATallerMonitor,
                         ::testing::Values(WindowManager::icewm), windowManagerName);

} // namespace

// Alpha along the left (frame 0, 0, 802, 1080), Beta at (1200, 600, 402, 325):
// the window dropped between them fills the room left of Beta.
TEST_F(KeloDragE2E, SuperDragSnapsIntoTheFreeSpace) {
    threeWindows();
    startKelo();
    superDrag({1100, 110}, 12, 2, 30);
    expectSnappedBesideBeta();
    EXPECT_TRUE(kelo->isRunning());
}

// A press on the window still gliding into its snap ends the glide at its target
// before it reads the frame: the glide's last requests cannot change the frame
// afterwards, so the drag that follows is no resize of a window left half way.
TEST_F(KeloDragE2E, APressOnTheGlidingWindowEndsTheGlideAtItsTarget) {
    threeWindows();
    startKelo();
    superDrag({1100, 110}, 12, 2, 30);
    ASSERT_TRUE(previewShows(XRect{802, 0, 398, 1080})) << previewText();
    const auto dropped = dragged->frame();
    ASSERT_TRUE(dropped);
    ASSERT_TRUE(xdo({"mouseup", "1"})); // Super stays down
    // In the client area of the drop frame and of the target alike, so the press
    // hits the window wherever the glide has taken it, never on its title bar.
    ASSERT_TRUE(xdo({"mousemove", "1124", "560"}));
    ASSERT_TRUE(waitUntil([&] { return dragged->frame() != dropped; }, 5s))
        << "the glide never started";
    ASSERT_TRUE(xdo({"mousedown", "1"}));
    ASSERT_TRUE(logged(logtext::kSessionStarted, 2)) << kelo->stderrText().toStdString();
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(xdo({"mousemove_relative", "--", "4", "4"}));
    ASSERT_TRUE(xdo({"mouseup", "1"}));
    ASSERT_TRUE(xdo({"keyup", "super"}));
    ASSERT_TRUE(logged(logtext::kSessionEnded, 2)) << kelo->stderrText().toStdString();
    EXPECT_TRUE(waitUntil([&] {
        return dragged->frame() == XRect{802, 0, 398, 1080};
    })) << describeFrame(dragged->frame())
        << "\n"
        << kelo->stderrText().toStdString();
    EXPECT_FALSE(kelo->stderrText().contains(
        QStringLiteral("%1 resize").arg(QLatin1String(logtext::kClassifiedAs))));
    EXPECT_EQ(alpha->frame(), (XRect{0, 0, 802, 1080}));
    EXPECT_EQ(beta->frame(), (XRect{1200, 600, 402, 325}));
}

// The "Align next to…" list is mapped after the persistent preview that covers
// the screen; it must stay above it to be seen.
TEST_F(KeloDragE2E, TheTargetListShowsAboveThePreview) {
    threeWindows();
    startKelo();
    superDrag({1100, 110}, 12, 2, 30);
    ASSERT_TRUE(previewShown()) << kelo->stderrText().toStdString();
    // xwininfo lists the root's children top first.
    auto stackIndex = [&](const QByteArray& listing, const char* name) {
        const QList<QByteArray> lines = listing.split('\n');
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].contains(QByteArray("\"") + name + "\""))
                return i;
        return -1;
    };
    QByteArray listing;
    EXPECT_TRUE(waitUntil([&] {
        listing = desktop->run("xwininfo", {"-root", "-children"}).out;
        const int preview = stackIndex(listing, "Kelo snap preview");
        const int list = stackIndex(listing, "Kelo drag target list");
        return list >= 0 && preview > list;
    })) << listing.toStdString();
    release();
}

// With drag snapping switched off in the settings file, the same drag only moves.
TEST_F(KeloDragE2E, SwitchedOffInTheSettingsNothingSnaps) {
    TestClient* alpha = client("Alpha Notes", 0, 0, 800, 1055);
    TestClient* dragged = client("Dragged", 1000, 100, 300, 200);
    ASSERT_TRUE(alpha && dragged);
    startKelo("[General]\ndragSnapEnabled=false\nadjacentResizeEnabled=false\n");

    ASSERT_TRUE(xdo({"mousemove", "1100", "110"}));
    ASSERT_TRUE(xdo({"mousedown", "1"}));
    ASSERT_TRUE(logged(logtext::kBothOff)) << kelo->stderrText().toStdString();
    ASSERT_TRUE(xdo({"keydown", "super"}));
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(xdo({"mousemove_relative", "--", "2", "30"}));
    release();
    ASSERT_TRUE(waitUntil([&] { return dragged->frame() && dragged->frame()->y > 100; }));
    const auto dropped = dragged->frame();
    pumpFor(600ms);
    EXPECT_EQ(dragged->frame(), dropped);
    EXPECT_EQ(dropped->width, 302);
}

// The "Align next to…" list takes no clicks: clicks of the other buttons on its
// rows during a Super-move, again and again, leave the list, the drag and kelo
// as they were, and the release still snaps.
TEST_F(KeloDragE2E, ClicksOnTheTargetListsRowsChangeNothing) {
    threeWindows();
    startKelo();
    superDrag({1100, 110}, 12, 2, 30);
    ASSERT_TRUE(previewShown()) << kelo->stderrText().toStdString();
    std::optional<XRect> list;
    ASSERT_TRUE(waitUntil([&] {
        auto shown = desktop->probe().mappedOverrideRedirectWindows("Kelo drag target list");
        list = shown.empty() ? std::nullopt : desktop->probe().frameOf(shown.front());
        return list.has_value();
    }));
    const QPoint pointer{1100 + 12 * 2, 110 + 12 * 30};
    for (int round = 0; round < 6; ++round) {
        // A row of the list, then back where the drag is.
        ASSERT_TRUE(xdo({"mousemove", QString::number(list->x + list->width / 2),
                         QString::number(list->y + 40 + 20 * (round % 3))}));
        ASSERT_TRUE(xdo({"click", round % 2 ? "3" : "2"}));
        ASSERT_TRUE(xdo({"mousemove", QString::number(pointer.x()), QString::number(pointer.y())}));
        ASSERT_TRUE(kelo->isRunning()) << "round " << round << "\n"
                                       << kelo->stderrText().toStdString();
    }
    EXPECT_FALSE(desktop->probe().mappedOverrideRedirectWindows("Kelo drag target list").empty());
    expectSnappedBesideBeta();
    EXPECT_TRUE(kelo->isRunning());
}

// What each window manager's own move does with the keyboard (measured): openbox
// holds it, runs its Super+letter bindings (stock: Super+D shows the desktop, Super+E
// runs a program) and ends its move on Escape, but ends the move when Kelo asks, so
// Kelo carries the move on and holds the keyboard; fluxbox leaves the keyboard free;
// icewm and xfwm4 keep their move and the keyboard to the end, and the list reads the
// keys as they pass.
struct TypingCase {
    WindowManager windowManager;
    bool keloHoldsTheKeyboard;
};
void PrintTo(const TypingCase& c, std::ostream* os) {
    *os << programOf(c.windowManager).toStdString();
}

class KeloDragTypedTarget : public KeloDragE2E, public ::testing::WithParamInterface<TypingCase> {
protected:
    DesktopOptions desktopOptions() const override {
        DesktopOptions o;
        o.windowManager = GetParam().windowManager;
        o.stockKeyBindings = GetParam().windowManager == WindowManager::openbox;
        return o;
    }
};

// Letters typed into the "Align next to…" list with Super still held reach only the
// list, none the window being moved nor a window manager binding; where Kelo holds
// the keyboard, Escape too, and the window still follows the pointer after it. The
// drop lands beside the window typed for, and the keyboard is free again once the
// list goes.
TEST_P(KeloDragTypedTarget, LettersTypedIntoTheListReachOnlyTheList) {
    const TypingCase& c = GetParam();
    // icewm and fluxbox reserve room for their panels.
    const bool panel =
        c.windowManager == WindowManager::icewm || c.windowManager == WindowManager::fluxbox;
    const auto area = panel ? desktop->reservedWorkArea() : desktop->probe().workArea();
    ASSERT_TRUE(area) << "no work area";
    const int top = area->y;
    alpha = client("Alpha Draft", 0, top, 800, 500);
    beta = client("Beta Sheet", 1200, top + 600, 400, 300);
    ClientOptions o;
    o.title = "Dragged";
    o.wmClass = "Dragged";
    o.position = {{1000, top + 100}};
    o.width = 300;
    o.height = 200;
    o.logKeys = true;
    clients.push_back(openClient(o));
    dragged = clients.back().get();
    ASSERT_TRUE(alpha && beta && dragged);
    ASSERT_TRUE(waitUntil([&] { return alpha->frame() && beta->frame() && dragged->frame(); }));
    const XRect start = *dragged->frame(), left = *alpha->frame(), below = *beta->frame();
    const auto extents = desktop->probe().frameExtents(dragged->window());
    ASSERT_TRUE(extents && extents->top > 0);
    const std::size_t windows = desktop->probe().clientList().size();
    startKelo();

    superDrag({start.x + start.width / 2, start.y + extents->top / 2}, 12, 2, 30);
    ASSERT_TRUE(previewShown()) << kelo->stderrText().toStdString();
    ASSERT_TRUE(waitUntil([&] {
        return !desktop->probe().mappedOverrideRedirectWindows("Kelo drag target list").empty();
    }));
    if (c.keloHoldsTheKeyboard) {
        ASSERT_TRUE(waitUntil([&] { return !desktop->probe().keyboardIsFree(); }))
            << "the list does not hold the keyboard\n"
            << kelo->stderrText().toStdString();
        // Kelo's hold, not the window manager's move, which holds the keyboard too.
        EXPECT_TRUE(waitUntil([&] {
            return kelo->stderrText().contains(logtext::kKeloMovesIt) ||
                   c.windowManager == WindowManager::fluxbox;
        })) << kelo->stderrText().toStdString();
        // Super+E and Super+D on the way, and Escape.
        ASSERT_TRUE(xdo({"key", "--delay", "0", "e", "d", "Escape", "BackSpace", "BackSpace"}));
    }
    ASSERT_TRUE(xdo({"key", "--delay", "0", "d", "r", "a", "f", "t"}));
    ASSERT_TRUE(
        logged(QStringLiteral("%1 \"draft\" %2 %3 (Alpha Draft)")
                   .arg(QLatin1String(logtext::kTargetList), QLatin1String(logtext::kPicksWindow))
                   .arg(alpha->window())))
        << kelo->stderrText().toStdString();
    if (c.keloHoldsTheKeyboard) {
        // Escape ended no move: the window goes on after the pointer.
        const XRect before = *dragged->frame();
        ASSERT_TRUE(xdo({"mousemove_relative", "--", "0", "20"}));
        EXPECT_TRUE(waitUntil([&] { return dragged->frame() && dragged->frame()->y > before.y; }))
            << describeFrame(before) << " -> " << describeFrame(dragged->frame()) << "\n"
            << kelo->stderrText().toStdString();
    }
    // Beside Alpha Draft, from the top of the free area down to Beta's top.
    const XRect beside{left.x + left.width, top, area->x + area->width - (left.x + left.width),
                       below.y - top};
    release();
    EXPECT_TRUE(waitUntil([&] { return dragged->frame() == beside; }, 10s))
        << "expected " << describeFrame(beside) << ", got " << describeFrame(dragged->frame())
        << "\n"
        << kelo->stderrText().toStdString();
    EXPECT_EQ(dragged->typedKeys(), QStringList{}) << dragged->keyLog().join('\n').toStdString();
    // No binding fired: no desktop shown, no program's window or failure dialog.
    const auto showing =
        desktop->probe().property32(desktop->probe().root(), "_NET_SHOWING_DESKTOP");
    EXPECT_TRUE(!showing || showing->empty() || showing->front() == 0);
    EXPECT_EQ(desktop->probe().clientList().size(), windows);

    // The list went: the keys are the window's again.
    EXPECT_TRUE(waitUntil([&] { return desktop->probe().keyboardIsFree(); }, 5s));
    ASSERT_TRUE(desktop->activate(dragged->window()));
    ASSERT_TRUE(xdo({"key", "--delay", "0", "z"}));
    EXPECT_TRUE(waitUntil([&] { return dragged->keyLog().join('\n').contains("keycode=52 "); }))
        << dragged->keyLog().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, KeloDragTypedTarget,
                         ::testing::Values(TypingCase{WindowManager::openbox, true},
                                           TypingCase{WindowManager::fluxbox, true},
                                           TypingCase{WindowManager::icewm, false},
                                           TypingCase{WindowManager::xfwm4, false}),
                         [](const ::testing::TestParamInfo<TypingCase>& info) {
                             return programOf(info.param.windowManager).toStdString();
                         });

namespace {

// The room a window may take on each window manager's test desktop: icewm and
// fluxbox reserve some for the panels they draw.
std::optional<XRect> roomOn(Desktop& desktop, WindowManager wm) {
    const bool panel = wm == WindowManager::icewm || wm == WindowManager::fluxbox;
    return panel ? desktop.reservedWorkArea() : desktop.probe().workArea();
}

// Super held first, then a drag of the edge between two halves that kelo placed:
// the window manager resizes the window from that edge and the neighbour follows,
// keeping the gap, as when the button comes first. Stock openbox starts no resize
// for a press on its frame's edge with Super held; icewm and xfwm4 are the other
// window managers here that resize from their frames' edges. fluxbox draws no
// edges to resize from: there the drag is a move, as it is without Super.
struct EdgeCase {
    WindowManager windowManager;
    bool stockBindings;
    bool resizes = true; // fluxbox moves a window by its borders
};
void PrintTo(const EdgeCase& c, std::ostream* os) {
    *os << programOf(c.windowManager).toStdString() << (c.stockBindings ? " stock" : "");
}

class KeloSuperFirstEdgeDrag : public KeloDragE2E, public ::testing::WithParamInterface<EdgeCase> {
protected:
    DesktopOptions desktopOptions() const override {
        DesktopOptions o;
        o.windowManager = GetParam().windowManager;
        o.stockKeyBindings = GetParam().stockBindings;
        return o;
    }
};

TEST_P(KeloSuperFirstEdgeDrag, ResizesTheWindowAndTheNeighbourFollows) {
    const auto area = roomOn(*desktop, GetParam().windowManager);
    ASSERT_TRUE(area) << "no work area";
    TestClient* left = client("Left Notes", area->x + 100, area->y + 100, 500, 400);
    TestClient* right = client("Right Sheet", area->x + 700, area->y + 150, 500, 400);
    ASSERT_TRUE(left && right);
    startKelo();
    ASSERT_TRUE(desktop->activate(left->window()));
    ASSERT_TRUE(xdo({"key", "ctrl+alt+super+Left"}));
    const int w = area->width - 16, h = area->height - 16;
    const XRect l0{area->x + 8, area->y + 8, w / 2 - 4, h};
    const XRect r0{area->x + 8 + w / 2 + 4, area->y + 8, w / 2 - 4, h};
    ASSERT_TRUE(waitUntil([&] { return left->frame() == l0 && right->frame() == r0; }, 10s))
        << describeFrame(left->frame()) << " " << describeFrame(right->frame()) << "\n"
        << kelo->stderrText().toStdString();
    const auto extents = desktop->probe().frameExtents(left->window());
    ASSERT_TRUE(extents && extents->right > 0);

    // On the left window's right edge, Super first, then 180 px left.
    const QPoint press(l0.x + l0.width - 1 - extents->right / 2, l0.y + l0.height / 2);
    ASSERT_TRUE(xdo({"keydown", "super"}));
    ASSERT_TRUE(xdo({"mousemove", QString::number(press.x()), QString::number(press.y())}));
    ASSERT_TRUE(xdo({"mousedown", "1"}));
    ASSERT_TRUE(logged(logtext::kSessionStarted)) << kelo->stderrText().toStdString();
    for (int i = 0; i < 18; ++i)
        ASSERT_TRUE(xdo({"mousemove_relative", "--", "-10", "0"}));
    if (!GetParam().resizes) {
        // A move, as a plain press there makes, which the release snaps into the
        // room it was dropped in.
        ASSERT_TRUE(logged(QStringLiteral("asked the window manager to move it")))
            << kelo->stderrText().toStdString();
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(xdo({"mousemove_relative", "--", "-10", "0"}));
        EXPECT_TRUE(logged(QStringLiteral("%1 move").arg(QLatin1String(logtext::kClassifiedAs))))
            << kelo->stderrText().toStdString();
        ASSERT_TRUE(previewShown()) << kelo->stderrText().toStdString();
        release();
        ASSERT_TRUE(logged(logtext::kSessionEnded)) << kelo->stderrText().toStdString();
        EXPECT_FALSE(kelo->stderrText().contains(
            QStringLiteral("%1 resize").arg(QLatin1String(logtext::kClassifiedAs))));
        EXPECT_EQ(right->frame(), r0);
        return;
    }
    auto followed = [&] {
        const auto l = left->frame(), r = right->frame();
        return l && r && std::abs(l->width - (l0.width - 180)) <= 1 && l->x == l0.x &&
               r->x == l->x + l->width + 8 && r->x + r->width == r0.x + r0.width;
    };
    EXPECT_TRUE(waitUntil(followed, 10s)) << "left " << describeFrame(left->frame()) << ", right "
                                          << describeFrame(right->frame()) << "\n"
                                          << kelo->stderrText().toStdString();
    release();
    EXPECT_TRUE(followed());
    EXPECT_EQ(moveRequests(), 0) << "a resize, not a move";
    if (GetParam().windowManager == WindowManager::openbox) {
        EXPECT_EQ(resizeRequests(), 1) << "openbox starts no resize of its own here";
    }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, KeloSuperFirstEdgeDrag,
                         ::testing::Values(EdgeCase{WindowManager::openbox, true},
                                           EdgeCase{WindowManager::openbox, false},
                                           EdgeCase{WindowManager::icewm, false},
                                           EdgeCase{WindowManager::xfwm4, false},
                                           EdgeCase{WindowManager::fluxbox, false, false}),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) {
                             return programOf(info.param.windowManager).toStdString() +
                                    (info.param.stockBindings ? "Stock" : "");
                         });

// A title-bar drag with Super pressed on the way, long steps, then Super released
// before the button: the point grabbed stays under the pointer however far each
// step goes, also where kelo ends the window manager's move and carries the window
// itself (openbox), and the drop without Super leaves the window where it was
// dragged.
using KeloCarriedDrag = PerWindowManager<KeloDragE2E>;

TEST_P(KeloCarriedDrag, TheGrabbedPointStaysUnderThePointer) {
    const auto area = roomOn(*desktop, GetParam());
    ASSERT_TRUE(area) << "no work area";
    dragged = client("Dragged", area->x + 300, area->y + 200, 300, 200);
    ASSERT_TRUE(dragged);
    ASSERT_TRUE(waitUntil([&] { return dragged->frame().has_value(); }));
    const XRect start = *dragged->frame();
    const auto extents = desktop->probe().frameExtents(dragged->window());
    ASSERT_TRUE(extents && extents->top > 0);
    startKelo();

    // A first step of one pixel: fluxbox starts its move at the first motion and
    // keeps the point under the pointer then, not the one pressed.
    const QPoint press(start.x + start.width / 2, start.y + extents->top / 2);
    const QPoint grab = press - QPoint(start.x, start.y);
    ASSERT_TRUE(xdo({"mousemove", QString::number(press.x()), QString::number(press.y())}));
    ASSERT_TRUE(xdo({"mousedown", "1"}));
    ASSERT_TRUE(logged(logtext::kSessionStarted)) << kelo->stderrText().toStdString();
    ASSERT_TRUE(xdo({"mousemove_relative", "--", "1", "0"}));
    for (int i = 0; i < 3; ++i) {
        if (i == 1) {
            ASSERT_TRUE(xdo({"keydown", "super"}));
        }
        ASSERT_TRUE(xdo({"mousemove_relative", "--", "40", "0"}));
    }
    ASSERT_TRUE(previewShown()) << kelo->stderrText().toStdString();
    if (GetParam() == WindowManager::openbox) {
        ASSERT_TRUE(logged(logtext::kKeloMovesIt)) << kelo->stderrText().toStdString();
    }
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(xdo({"mousemove_relative", "--", "100", "50"}));
    const auto at = desktop->probe().pointer();
    ASSERT_TRUE(at);
    const XRect underThePointer{at->first - grab.x(), at->second - grab.y(), start.width,
                                start.height};
    // Within the pixel of the first step.
    auto isUnderThePointer = [&] {
        const auto f = dragged->frame();
        return f && std::abs(f->x - underThePointer.x) <= 1 && f->y == underThePointer.y &&
               f->width == start.width && f->height == start.height;
    };
    EXPECT_TRUE(waitUntil(isUnderThePointer, 5s))
        << "expected " << describeFrame(underThePointer) << ", got "
        << describeFrame(dragged->frame()) << "\n"
        << kelo->stderrText().toStdString();

    ASSERT_TRUE(xdo({"keyup", "super"}));
    ASSERT_TRUE(xdo({"mouseup", "1"}));
    ASSERT_TRUE(logged(logtext::kSessionEnded)) << kelo->stderrText().toStdString();
    pumpFor(500ms);
    EXPECT_TRUE(isUnderThePointer()) << "expected " << describeFrame(underThePointer) << ", got "
                                     << describeFrame(dragged->frame());
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, KeloCarriedDrag,
                         ::testing::Values(WindowManager::openbox, WindowManager::icewm,
                                           WindowManager::fluxbox, WindowManager::xfwm4),
                         windowManagerName);

} // namespace
