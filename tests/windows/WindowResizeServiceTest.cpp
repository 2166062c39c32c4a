#include "windows/WindowResizeService.h"

#include "FakePlatform.h"

#include <gtest/gtest.h>

using namespace kelo;
using namespace kelo::windows;
using kelo::test::FakePlatform;

namespace {

constexpr double kEps = 1e-9;

void expectRect(const std::optional<Rect>& got, const Rect& want, double eps = kEps) {
    ASSERT_TRUE(got);
    EXPECT_NEAR(got->x, want.x, eps);
    EXPECT_NEAR(got->y, want.y, eps);
    EXPECT_NEAR(got->width, want.width, eps);
    EXPECT_NEAR(got->height, want.height, eps);
}

// One 1440 x 900 screen whose visible frame is (0, 0, 1440, 875) (a 25 pt bar on
// top), the editor frontmost with window 1, the mail app behind it.
struct Desk : ::testing::Test {
    FakePlatform p;
    WindowResizeService service{&p};

    void SetUp() override {
        p.settings.registerDefaults({{"edgeGap", 8.0}});
        p.screenList.setSingle(1440, 900, Rect{0, 0, 1440, 875});
        p.apps.apps = {{100, "editor", "Editor"}, {200, "mail", "Mail"}};
        p.windowSystem.add({1, 100, "Editor", "doc", {100, 100, 600, 400}});
        p.windowSystem.add({2, 200, "Mail", "Inbox", {300, 200, 500, 400}});
        p.apps.frontmostPid = 100;
        p.windowSystem.setActive(1);
    }
    platform::ScreenInfo screen() { return p.screenList.list[0]; }
    Rect cgFrame(platform::WindowId id) { return p.windowSystem.find(id)->frame; }
};

} // namespace

TEST_F(Desk, LayoutFramesWithTheDefaultGap) {
    struct Case {
        WindowLayout layout;
        Rect frame;
    } cases[] = {
        {WindowLayout::leftHalf, {8, 8, 708, 859}},
        {WindowLayout::rightHalf, {724, 8, 708, 859}},
        {WindowLayout::topHalf, {8, 441.5, 1424, 425.5}},
        {WindowLayout::bottomHalf, {8, 8, 1424, 425.5}},
        {WindowLayout::topLeft, {8, 441.5, 708, 425.5}},
        {WindowLayout::topRight, {724, 441.5, 708, 425.5}},
        {WindowLayout::bottomLeft, {8, 8, 708, 425.5}},
        {WindowLayout::bottomRight, {724, 8, 708, 425.5}},
        {WindowLayout::maximize, {8, 8, 1424, 859}},
        {WindowLayout::center, {292.8, 179.8, 854.4, 515.4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(title(c.layout).toStdString());
        expectRect(service.layoutFrame(c.layout, screen()), c.frame, 1e-6);
    }
}

TEST_F(Desk, SnapWritesTopLeftFramesAndAnswersScreenFrame) {
    auto f = service.snap(WindowLayout::topRight);
    expectRect(f, {724, 441.5, 708, 425.5});
    // Window-server frame: y = 900 - (441.5 + 425.5) = 33.
    expectRect(cgFrame(1), {724, 33, 708, 425.5});
    EXPECT_EQ(service.lastCycleLayout(), std::nullopt);
}

TEST_F(Desk, GapIsClampedAndNonNumbersCountAsZero) {
    struct Case {
        QVariant stored;
        double gap;
    } cases[] = {
        {0.0, 0},          {100.0, 40},         {-5.0, 0},
        {std::nan(""), 0}, {QString("abc"), 0}, {QString("12"), 12},
        {INFINITY, 40},    {-INFINITY, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        p.settings.setValue("edgeGap", c.stored);
        EXPECT_EQ(WindowResizeService::edgeGap(), c.gap);
        const double hg = c.gap / 2;
        expectRect(service.layoutFrame(WindowLayout::leftHalf, screen()),
                   {c.gap, c.gap, (1440 - 2 * c.gap) / 2 - hg, 875 - 2 * c.gap});
    }
    p.settings.setValue("edgeGap", 0.0);
    expectRect(service.layoutFrame(WindowLayout::rightHalf, screen()), {720, 0, 720, 875});
}

TEST_F(Desk, RepeatedLeftHalfCyclesThroughThirds) {
    const double w = 1424;
    struct Step {
        double width;
        const char* indicator;
    } steps[] = {
        {708, "1/3"},
        {w * 2 / 3 - 4, "2/3"},
        {w / 3 - 4, "3/3"},
        {708, "1/3"},
    };
    for (const auto& s : steps) {
        auto f = service.snap(WindowLayout::leftHalf);
        expectRect(f, {8, 8, s.width, 859});
        EXPECT_EQ(service.cycleIndicator(WindowLayout::leftHalf), QString(s.indicator));
        EXPECT_EQ(service.cycleIndicator(WindowLayout::rightHalf), std::nullopt);
    }
    EXPECT_NEAR(945.3333333333, w * 2 / 3 - 4, 1e-6);
}

TEST_F(Desk, TheCycleGoesOnWhenTheWindowManagerAppliesEachPressLate) {
    p.windowSystem.find(1)->slow = true;
    const char* indicators[] = {"1/3", "2/3", "3/3"};
    for (const char* indicator : indicators) {
        ASSERT_TRUE(service.snap(WindowLayout::leftHalf));
        EXPECT_EQ(service.cycleIndicator(WindowLayout::leftHalf), QString(indicator));
        p.windowSystem.landHeldFrames(); // after the wait for it ended
    }
}

TEST_F(Desk, PartnerTakesTheComplementaryShare) {
    service.snap(WindowLayout::leftHalf);
    service.snap(WindowLayout::leftHalf);
    ASSERT_TRUE(service.lastCycleFraction());
    EXPECT_DOUBLE_EQ(*service.lastCycleFraction(), 2.0 / 3.0);
    auto f = service.snapPartner(100, WindowLayout::rightHalf, 1 - *service.lastCycleFraction());
    expectRect(f, {961.3333333333333, 8, 470.6666666666667, 859}, 1e-9);
    // The editor's right edge (8 + 945.33) lies 8 pt left of the partner.
    EXPECT_NEAR(f->x - (8 + 1424 * 2.0 / 3 - 4), 8, 1e-9);
    expectRect(cgFrame(2), {961.3333333333333, 33, 470.6666666666667, 859}, 1e-9);
    // The partner placement leaves the cycle alone.
    EXPECT_EQ(service.cycleIndicator(WindowLayout::leftHalf), QString("2/3"));
}

TEST_F(Desk, CycleRestartsWhenTheWindowMovedOrAnotherLayoutCame) {
    service.snap(WindowLayout::leftHalf);
    p.windowSystem.moveBy(1, {8, 33 + 24, 708, 859}); // exactly 24 pt off: no match
    service.snap(WindowLayout::leftHalf);
    EXPECT_EQ(service.cycleIndicator(WindowLayout::leftHalf), QString("1/3"));
    p.windowSystem.moveBy(1, {8 + 23.9, 33, 708, 859}); // within 24 pt
    service.snap(WindowLayout::leftHalf);
    EXPECT_EQ(service.cycleIndicator(WindowLayout::leftHalf), QString("2/3"));
    service.snap(WindowLayout::maximize);
    EXPECT_EQ(service.cycleIndicator(WindowLayout::leftHalf), std::nullopt);
    EXPECT_DOUBLE_EQ(*service.lastCycleFraction(), 2.0 / 3.0); // kept
    service.snap(WindowLayout::leftHalf);
    EXPECT_EQ(service.cycleIndicator(WindowLayout::leftHalf), QString("1/3"));
}

TEST_F(Desk, FailedSnapChangesNothing) {
    service.snap(WindowLayout::leftHalf);
    service.snap(WindowLayout::leftHalf);
    const auto requests = p.windowSystem.frameRequests.size();
    p.windowSystem.setActive(std::nullopt);
    EXPECT_EQ(service.snap(WindowLayout::leftHalf), std::nullopt);
    EXPECT_EQ(service.stepResize(false), std::nullopt);
    p.apps.frontmostPid.reset();
    EXPECT_EQ(service.snap(WindowLayout::maximize), std::nullopt);
    EXPECT_EQ(service.cycleIndicator(WindowLayout::leftHalf), QString("2/3"));
    EXPECT_EQ(p.windowSystem.frameRequests.size(), requests);
}

TEST_F(Desk, ASnapTellsWhoseWindowItPlacedAndANoneNamesNoOne) {
    // The partner search leaves that process out, so it must be the one placed.
    p.apps.frontmostPid = 200;
    p.windowSystem.setActive(2);
    std::optional<platform::Pid> placed;
    ASSERT_TRUE(service.snap(WindowLayout::leftHalf, &placed));
    EXPECT_EQ(placed, 200);

    p.windowSystem.setActive(std::nullopt);
    std::optional<platform::Pid> none;
    EXPECT_EQ(service.snap(WindowLayout::rightHalf, &none), std::nullopt);
    EXPECT_EQ(none, std::nullopt);
}

TEST_F(Desk, NoScreenAtAllPlacesNothing) {
    p.screenList.list.clear();
    EXPECT_EQ(service.snap(WindowLayout::leftHalf), std::nullopt);
    EXPECT_EQ(service.lastCycleLayout(), std::nullopt);
    EXPECT_TRUE(p.windowSystem.frameRequests.empty());
}

TEST_F(Desk, NonFiniteShareNeverReachesTheWindow) {
    EXPECT_EQ(service.snap(p.apps.apps[1], WindowLayout::leftHalf, std::nan("")), std::nullopt);
    EXPECT_TRUE(p.windowSystem.frameRequests.empty());
}

TEST_F(Desk, StepResizeGoesToTheNextPresetAndCentres) {
    struct Case {
        double width;
        bool shrink;
        double preset;
        const char* label;
    } cases[] = {
        {700, false, 0.7, "70%"}, {700, true, 0.3, "30%"},   {720, false, 0.7, "70%"},
        {720, true, 0.3, "30%"},  {1296, false, 0.9, "90%"}, {432, true, 0.3, "30%"},
        {100, false, 0.3, "30%"}, {1440, true, 0.9, "90%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        p.windowSystem.moveBy(1, {50, 60, c.width, 400});
        auto r = service.stepResize(c.shrink);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->label, c.label);
        const double w = c.preset * 1440, h = c.preset * 875;
        // Centred on the visible frame, window-server (0, 25, 1440, 875).
        expectRect(cgFrame(1), {720 - w / 2, 462.5 - h / 2, w, h}, 1e-9);
        expectRect(r->frame, {720 - w / 2, 437.5 - h / 2, w, h}, 1e-9);
    }
    EXPECT_EQ(p.windowSystem.raised.back(), 1u);
    EXPECT_EQ(service.lastCycleLayout(), std::nullopt);
}

TEST_F(Desk, WindowOnTheTopEdgeOfAScreenUsesTheMainScreen) {
    // A second screen to the right is the main one; the window's top-left corner
    // lies exactly on the primary's top edge (screen y = 900).
    p.screenList.list.push_back({"right", {1440, 0, 1000, 800}, {1440, 0, 1000, 800}, 1});
    p.screenList.mainIndex = 1;
    p.windowSystem.moveBy(1, {200, 0, 400, 300});
    auto s = service.screenOfPlacement(1);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->name, "right");
    p.windowSystem.moveBy(1, {200, 1, 400, 300});
    EXPECT_EQ(service.screenOfPlacement(1)->name, "fake-0");
    p.windowSystem.moveBy(1, {1500, 150, 400, 300}); // y 750 on the right screen
    EXPECT_EQ(service.screenContaining(1)->name, "right");
    auto f = service.snap(WindowLayout::maximize);
    expectRect(f, {1448, 8, 984, 784});
}

TEST_F(Desk, WindowThatRefusesResizingIsMovedWithoutError) {
    p.windowSystem.find(1)->resizable = false;
    auto f = service.snap(WindowLayout::leftHalf);
    // Against the half's left edge, top aligned: screen y = 8 + 859 - 400.
    expectRect(f, {8, 467, 600, 400});
    EXPECT_EQ(cgFrame(1), (Rect{8, 33, 600, 400}));
    // The next press compares with the frame the window took, so the cycle goes on.
    // The window manager leaves the frame as it is, and the answer is where the
    // window stays, not the wider tile it was asked to take.
    expectRect(service.snap(WindowLayout::leftHalf), {8, 467, 600, 400});
    EXPECT_EQ(service.cycleIndicator(WindowLayout::leftHalf), QString("2/3"));
    expectRect(service.snap(WindowLayout::leftHalf), {8, 467, 600, 400});
    EXPECT_EQ(service.cycleIndicator(WindowLayout::leftHalf), QString("3/3"));
    EXPECT_EQ(cgFrame(1), (Rect{8, 33, 600, 400}));
}

// A window that keeps its own size goes where its size belongs: centred for the
// centred placements, against the outer edges of halves and quarters, inside the
// visible frame (0, 25, 1440, 875 in window-server coordinates) where it fits.
TEST_F(Desk, WindowThatKeepsItsSizeIsPlacedByIt) {
    struct Case {
        const char* what;
        WindowLayout layout;
        bool fixed;
        Size size; // fixed size, or minimum size
        Rect want; // window-server frame
    } cases[] = {
        {"fixed dialog centred", WindowLayout::center, true, {189, 120}, {625.5, 402.5, 189, 120}},
        {"fixed dialog maximized",
         WindowLayout::maximize,
         true,
         {189, 120},
         {625.5, 402.5, 189, 120}},
        {"fixed on the right half",
         WindowLayout::rightHalf,
         true,
         {189, 120},
         {1243, 33, 189, 120}},
        {"fixed in the bottom right",
         WindowLayout::bottomRight,
         true,
         {189, 120},
         {1243, 772, 189, 120}},
        {"fixed in the top left", WindowLayout::topLeft, true, {189, 120}, {8, 33, 189, 120}},
        {"fixed on the bottom half",
         WindowLayout::bottomHalf,
         true,
         {189, 120},
         {8, 772, 189, 120}},
        // Wider than the half: against its right edge, so nothing runs off screen.
        {"big minimum on the right half",
         WindowLayout::rightHalf,
         false,
         {1402, 664},
         {30, 33, 1402, 859}},
        // Wider than the whole visible frame: its left edge stays in view.
        {"minimum wider than the screen",
         WindowLayout::rightHalf,
         false,
         {1500, 664},
         {0, 33, 1500, 859}},
        // Taller than the quarter: it keeps the quarter's bottom edge.
        {"tall minimum in the bottom left",
         WindowLayout::bottomLeft,
         false,
         {300, 700},
         {8, 192, 708, 700}},
        // Taller than the visible frame: its top edge (the title bar) stays in view.
        {"minimum taller than the screen",
         WindowLayout::bottomLeft,
         false,
         {300, 950},
         {8, 25, 708, 950}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* w = p.windowSystem.find(1);
        w->frame = {100, 100, c.size.width, c.size.height};
        w->resizable = !c.fixed;
        w->minSize = c.fixed ? Size{} : c.size;
        auto f = service.snap(c.layout);
        ASSERT_TRUE(f);
        expectRect(cgFrame(1), c.want);
        // The answer is where the window went, in screen coordinates.
        expectRect(f, flipped(c.want, 900));
    }
}

TEST_F(Desk, StepResizeCentresAWindowThatKeepsItsSize) {
    auto* w = p.windowSystem.find(1);
    w->resizable = false;
    w->frame = {50, 60, 189, 120};
    auto r = service.stepResize(false);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->label, "30%");
    expectRect(cgFrame(1), {720 - 94.5, 462.5 - 60, 189, 120});
    expectRect(r->frame, {720 - 94.5, 437.5 - 60, 189, 120});
}

TEST_F(Desk, PartnerThatKeepsItsSizeGoesAgainstTheOuterEdge) {
    p.windowSystem.find(2)->resizable = false; // 500 x 400
    auto f = service.snapPartner(100, WindowLayout::rightHalf, 0.5);
    expectRect(f, {932, 467, 500, 400});
    expectRect(cgFrame(2), {932, 33, 500, 400});
}

TEST_F(Desk, AnUnusableFrameLeavesTheCycleAsItWas) {
    service.snap(WindowLayout::leftHalf);
    service.snap(WindowLayout::leftHalf);
    const auto stored = service.lastCycleCGFrame();
    const auto requests = p.windowSystem.frameRequests.size();
    // A visible frame smaller than twice the gap leaves no working area.
    p.screenList.setSingle(1440, 900, Rect{0, 0, 12, 12});
    EXPECT_EQ(service.snap(WindowLayout::leftHalf), std::nullopt);
    EXPECT_EQ(service.snap(WindowLayout::maximize), std::nullopt);
    EXPECT_EQ(service.cycleIndicator(WindowLayout::leftHalf), QString("2/3"));
    EXPECT_EQ(service.lastCycleIndex(), 1);
    EXPECT_DOUBLE_EQ(*service.lastCycleFraction(), 2.0 / 3.0);
    EXPECT_EQ(service.lastCycleCGFrame(), stored);
    EXPECT_EQ(p.windowSystem.frameRequests.size(), requests);
}
