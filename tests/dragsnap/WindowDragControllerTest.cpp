#include "DragFixture.h"

#include "dragsnap/DragGeometry.h"

#include <QLoggingCategory>

using namespace std::chrono_literals;
using kelo::Point;
using kelo::Rect;
using kelo::dragsnap::WindowDragController;
using kelo::windows::SnapEngine::DragMode;

namespace kelo::test {
namespace {

using DragController = DragFixture;

// MARK: listening

TEST_F(DragController, RetriesEveryInterval) {
    controller->stop();
    p.perms.trusted = false;
    WindowDragController c(p, preview, picker);
    WindowDragController::setCurrent(&c);
    const auto before = p.inputMonitors.size();
    c.start();
    EXPECT_EQ(p.inputMonitors.size(), before);
    EXPECT_TRUE(c.isRetrying());
    p.clock.advance(3000ms);
    EXPECT_EQ(p.inputMonitors.size(), before);
    p.perms.trusted = true;
    p.clock.advance(1499ms);
    EXPECT_FALSE(c.isListening());
    p.clock.advance(1ms);
    EXPECT_TRUE(c.isListening());
    EXPECT_EQ(monitor().kinds, platform::InputMonitor::Mouse | platform::InputMonitor::Keys);
    EXPECT_FALSE(c.isRetrying());
    EXPECT_EQ(p.clock.activeTimerCount(), 0u);
}

TEST_F(DragController, RefusedMonitorRetriesUntilItStarts) {
    controller->stop();
    p.inputAvailable = false;
    WindowDragController c(p, preview, picker);
    c.start();
    EXPECT_FALSE(c.isListening());
    p.clock.advance(1500ms);
    EXPECT_EQ(monitor().startCalls, 2);
    monitor().available = true;
    p.clock.advance(1500ms);
    EXPECT_TRUE(c.isListening());
    EXPECT_FALSE(c.isRetrying());
}

TEST_F(DragController, StopEndsEverythingAndForgetsCurrent) {
    addDragged();
    mouseDown({900, 110});
    drag({920, 110}, {820, 100, 400, 300});
    ASSERT_TRUE(preview.isPersistent());
    controller->stop();
    EXPECT_FALSE(session());
    EXPECT_FALSE(preview.isPersistent());
    EXPECT_EQ(WindowDragController::current(), nullptr);
    EXPECT_FALSE(controller->isListening());
}

TEST_F(DragController, EventsReachOnlyTheCurrentController) {
    addDragged();
    WindowDragController::setCurrent(nullptr);
    mouseDown({900, 110});
    EXPECT_FALSE(session());
}

TEST_F(DragController, HandlersRunLaterInArrivalOrderWithDragsCoalesced) {
    addWindow(2, 20, "Alpha", "a", {0, 25, 720, 875});
    addDragged();
    mouseDown({900, 110});
    drag({920, 110}, {820, 100, 400, 300});
    const int lists = p.windowSystem.listCalls;
    for (int i = 1; i <= 3; ++i) {
        monitor().playMouse(platform::MouseEventType::LeftDragged, {920.0 + i * 10, 110}, super());
        p.windowSystem.moveBy(kDragged, {820.0 + i * 10, 100, 400, 300});
    }
    EXPECT_EQ(controller->lastCursorPoint(), (Point{920, 110})); // nothing ran yet
    p.clock.runPosted();
    EXPECT_EQ(p.windowSystem.listCalls, lists + 1);
    EXPECT_EQ(controller->lastCursorPoint(), (Point{950, 110}));
    EXPECT_EQ(session()->lastLiveFrame, (Rect{850, 100, 400, 300}));

    // A key between two drags keeps its place.
    monitor().playMouse(platform::MouseEventType::LeftDragged, {960, 110}, super());
    p.windowSystem.moveBy(kDragged, {860, 100, 400, 300});
    platform::KeyEvent tab;
    tab.keyCode = WindowDragController::kKeyTab;
    monitor().playKeyDown(tab);
    monitor().playMouse(platform::MouseEventType::LeftDragged, {970, 110}, super());
    p.windowSystem.moveBy(kDragged, {870, 100, 400, 300});
    p.clock.runPosted();
    // The first tick already reads the newest frame, so the last drag finds it
    // unchanged but the cursor moved on: tick, the key's retarget, and a tick
    // from the newest cursor.
    EXPECT_EQ(p.windowSystem.listCalls, lists + 4);
    EXPECT_EQ(controller->lastCursorPoint(), (Point{970, 110}));
}

TEST_F(DragController, AutoRepeatedKeysAreIgnored) {
    addWindow(2, 20, "Alpha", "a", {0, 25, 720, 875});
    addDragged();
    mouseDown({900, 110});
    drag({920, 110}, {820, 100, 400, 300});
    const int haptics = p.haptic.count;
    platform::KeyEvent e;
    e.keyCode = WindowDragController::kKeyTab;
    e.autoRepeat = true;
    monitor().playKeyDown(e);
    p.clock.runPosted();
    EXPECT_EQ(p.haptic.count, haptics);
}

// MARK: session

TEST_F(DragController, SessionStartsOnlyOnAnotherAppsReadableWindow) {
    addDragged();
    addWindow(5, 4242, "kelo", "panel", {0, 600, 300, 200}); // this program's own
    mouseDown({10, 610});
    EXPECT_FALSE(session());
    mouseDown({1430, 890}); // desktop
    EXPECT_FALSE(session());
    mouseDown({900, 110});
    ASSERT_TRUE(session());
    EXPECT_EQ(session()->window, kDragged);
    EXPECT_EQ(session()->windowID, kDragged);
    EXPECT_EQ(session()->originalFrame, kDraggedFrame);

    p.settings.setValue("dragSnapEnabled", false);
    p.settings.setValue("adjacentResizeEnabled", false);
    mouseDown({900, 110});
    EXPECT_FALSE(session());
}

TEST_F(DragController, TheSessionIsTheGrabbedWindowItself) {
    // Another window of the same application lies exactly where the grabbed one
    // is; the hit test's own window is the session's, and the other one stays an
    // obstacle and a candidate.
    addWindow(12, 10, "Dragged", "twin", kDraggedFrame);
    addDragged();
    p.windowSystem.scriptedHit = [](Point) { return kDragged; };
    mouseDown({900, 110});
    ASSERT_TRUE(session());
    EXPECT_EQ(session()->window, kDragged);
    EXPECT_EQ(session()->windowID, kDragged);
    drag({900, 400}, {800, 390, 400, 300});
    ASSERT_EQ(picker.state().candidates().size(), 1u);
    EXPECT_EQ(picker.state().candidates()[0].windowID, 12u);

    // A grabbed window the listing does not report (too small, another layer)
    // starts no session rather than borrowing a sibling's.
    mouseUp({900, 400});
    p.windowSystem.find(kDragged)->layer = 3;
    mouseDown({900, 110});
    EXPECT_FALSE(session());
}

struct ClassifyCase {
    Rect live;
    std::optional<DragMode> mode;
};

class Classification : public DragFixture, public ::testing::WithParamInterface<ClassifyCase> {};

TEST_P(Classification, DecidesOnceStrictly) {
    addDragged();
    mouseDown({900, 110});
    drag({905, 110}, GetParam().live);
    EXPECT_EQ(session()->mode, GetParam().mode);
    if (!GetParam().mode)
        return;
    // Decided once: a later change of the other kind leaves it.
    drag({990, 110}, {700, 50, 600, 600});
    EXPECT_EQ(session()->mode, GetParam().mode);
}

INSTANTIATE_TEST_SUITE_P(Cases, Classification,
                         ::testing::Values(ClassifyCase{{801.5, 101.5, 406, 306}, std::nullopt},
                                           ClassifyCase{{798.5, 98.5, 394, 294}, std::nullopt},
                                           ClassifyCase{{800, 100, 406.5, 300}, DragMode::resize},
                                           ClassifyCase{{800, 100, 400, 293.9}, DragMode::resize},
                                           ClassifyCase{{801.6, 100, 400, 300}, DragMode::move},
                                           ClassifyCase{{800, 98.4, 400, 300}, DragMode::move},
                                           // The size test comes first.
                                           ClassifyCase{{790, 100, 410.5, 300}, DragMode::resize},
                                           // A left-edge drag whose first change is mostly origin.
                                           ClassifyCase{{790, 100, 406, 300}, DragMode::move}));

TEST_F(DragController, WithoutSuperNothingHappensAndNoFrameIsRead) {
    addWindow(2, 20, "Alpha", "a", {0, 25, 720, 875});
    addDragged();
    mouseDown({900, 110});
    const int reads = p.windowSystem.frameReads;
    drag({950, 110}, {850, 100, 400, 300}, false);
    drag({990, 110}, {890, 100, 400, 300}, false);
    EXPECT_EQ(p.windowSystem.frameReads, reads);
    EXPECT_FALSE(session()->mode);
    EXPECT_FALSE(preview.isPersistent());
    EXPECT_FALSE(pickerSurface);

    // Super pressed late: classified against the frame at mouse-down.
    flags(true);
    drag({991, 110}, {891, 100, 400, 300});
    EXPECT_EQ(session()->mode, DragMode::move);
    EXPECT_TRUE(pickerSurface && pickerSurface->shown);
}

TEST_F(DragController, ReleasingSuperHidesPickerAndPreviewAndForgetsTarget) {
    addWindow(2, 20, "Alpha", "a", {0, 25, 720, 875});
    addDragged();
    mouseDown({900, 110});
    drag({920, 110}, {820, 100, 400, 300});
    ASSERT_TRUE(session()->lastAvailableRect);
    flags(false); // only the flag changes
    EXPECT_TRUE(preview.isPersistent());
    drag({930, 110}, {830, 100, 400, 300}, false);
    EXPECT_FALSE(preview.isPersistent());
    EXPECT_FALSE(session()->lastAvailableRect);
    EXPECT_FALSE(session()->pickerShown);
    EXPECT_TRUE(picker.state().candidates().empty());
    EXPECT_EQ(session()->mode, DragMode::move);
    drag({940, 110}, {840, 100, 400, 300});
    EXPECT_TRUE(session()->pickerShown);
    EXPECT_TRUE(session()->lastAvailableRect);
}

TEST_F(DragController, KeyboardFlashIsNotCutShortByTheDrag) {
    addDragged();
    preview.flash({0, 0, 500, 500}, std::nullopt, std::nullopt, p.screenList.list[0]);
    mouseDown({900, 110});
    mouseUp({900, 110});
    EXPECT_TRUE(previewSurface->shown);
}

// MARK: move tick

TEST_F(DragController, MoveTargetsTheFreeSpaceBesideTheNearestWindow) {
    addWindow(2, 20, "Alpha", "Left", {0, 25, 720, 875});
    addDragged();
    mouseDown({1000, 110});
    drag({1000, 400}, {800, 390, 400, 300});
    ASSERT_TRUE(session()->lastAvailableRect);
    EXPECT_EQ(*session()->lastAvailableRect, (Rect{720, 25, 720, 875}));
    EXPECT_EQ(preview.state().primary(), up({720, 25, 720, 875}));
    EXPECT_EQ(preview.state().highlight(), up({0, 25, 720, 875}));
    EXPECT_EQ(p.haptic.count, 0); // the first target comes without one

    // A second window below the band lowers the bottom.
    addWindow(3, 30, "Beta", "Below", {900, 500, 400, 300});
    drag({1000, 401}, {800, 391, 400, 300});
    EXPECT_EQ(*session()->lastAvailableRect, (Rect{720, 25, 720, 475}));
    EXPECT_EQ(preview.state().highlight(), up({900, 500, 400, 300}));
    EXPECT_EQ(p.haptic.count, 1);
    EXPECT_EQ(picker.state().candidates().size(), 2u);

    mouseUp({1000, 401});
    EXPECT_EQ(p.haptic.count, 2);
    EXPECT_FALSE(preview.isPersistent());
    ASSERT_TRUE(controller->activeAnimator());
    p.clock.advance(300ms);
    EXPECT_EQ(p.windowSystem.find(kDragged)->frame, (Rect{720, 25, 720, 475}));
    EXPECT_EQ(p.windowSystem.raised, (std::vector<platform::WindowId>{kDragged}));
    EXPECT_FALSE(controller->activeAnimator());
}

TEST_F(DragController, ThePickerStaysAboveThePreview) {
    addWindow(2, 20, "Alpha", "Left", {0, 25, 720, 875});
    addWindow(3, 30, "Beta", "Below", {900, 500, 400, 300});
    addDragged();
    mouseDown({1000, 110});
    drag({1000, 400}, {800, 390, 400, 300});
    ASSERT_TRUE(previewSurface && pickerSurface);
    ASSERT_TRUE(previewSurface->shown && pickerSurface->shown);
    EXPECT_GT(pickerSurface->stackPosition, previewSurface->stackPosition);
    // The preview comes back after a tick without room and after a picker key.
    p.windowSystem.find(2)->frame = {0, 25, 1420, 875};
    drag({1430, 402}, {800, 393, 400, 300});
    p.windowSystem.find(2)->frame = {0, 25, 720, 875};
    drag({1000, 402}, {800, 394, 400, 300});
    ASSERT_TRUE(preview.isPersistent());
    EXPECT_GT(pickerSurface->stackPosition, previewSurface->stackPosition);
    key(WindowDragController::kKeyTab);
    ASSERT_TRUE(preview.isPersistent());
    EXPECT_GT(pickerSurface->stackPosition, previewSurface->stackPosition);
}

TEST_F(DragController, TheTargetFollowsTheCursorWhileTheWindowStandsStill) {
    addWindow(2, 20, "Alpha", "Left", {0, 25, 720, 875});
    addWindow(3, 30, "Beta", "Below", {900, 500, 400, 300});
    addDragged();
    mouseDown({1000, 110});
    drag({1000, 400}, {800, 390, 400, 300});
    EXPECT_EQ(picker.state().selectedCandidate()->windowID, 3u); // Beta is nearest
    // The window manager holds the window at an edge while the pointer goes on
    // to where Alpha is nearest.
    monitor().playMouse(platform::MouseEventType::LeftDragged, {760, 300}, super());
    p.clock.runPosted();
    EXPECT_EQ(picker.state().selectedCandidate()->windowID, 2u);
    EXPECT_EQ(*session()->lastAvailableRect, (Rect{720, 25, 720, 475}));
    EXPECT_EQ(preview.state().highlight(), up({0, 25, 720, 875}));

    // Released further on, with no drag event there: the release point decides.
    mouseUp({1100, 880});
    ASSERT_TRUE(controller->activeAnimator());
    EXPECT_EQ(controller->activeAnimator()->endFrame(), (Rect{720, 800, 720, 100}));
}

TEST_F(DragController, WithNoOtherWindowTheTargetIsTheVisibleFrame) {
    addDragged();
    mouseDown({1000, 110});
    drag({1000, 150}, {800, 140, 400, 300});
    EXPECT_EQ(*session()->lastAvailableRect, (Rect{0, 25, 1440, 875}));
    EXPECT_FALSE(preview.state().highlight());
    EXPECT_TRUE(pickerSurface->shown); // shown also without candidates
}

TEST_F(DragController, SmallChangesAreFilteredAndTooSmallRoomEndsThePreview) {
    addWindow(2, 20, "Alpha", "Left", {0, 25, 720, 875});
    addDragged();
    mouseDown({1000, 110});
    drag({1000, 400}, {800, 390, 400, 300});
    const int haptics = p.haptic.count;
    // Alpha grows by 1.9 pt: the new target is within 2.0 pt of the current one.
    p.windowSystem.find(2)->frame = {0, 25, 721.9, 875};
    drag({1000, 402}, {800, 392, 400, 300});
    EXPECT_EQ(*session()->lastAvailableRect, (Rect{720, 25, 720, 875}));
    EXPECT_EQ(p.haptic.count, haptics);

    // Alpha covers all but 20 pt: no target, and the preview shows none, as a
    // release here snaps nothing.
    p.windowSystem.find(2)->frame = {0, 25, 1420, 875};
    drag({1430, 402}, {800, 393, 400, 300});
    EXPECT_FALSE(session()->lastAvailableRect);
    EXPECT_FALSE(preview.isPersistent());
    p.clock.advance(300ms);
    EXPECT_FALSE(previewSurface->shown);

    // Room again: the new target shows.
    p.windowSystem.find(2)->frame = {0, 25, 720, 875};
    drag({1000, 402}, {800, 394, 400, 300});
    ASSERT_TRUE(session()->lastAvailableRect);
    EXPECT_TRUE(preview.isPersistent());
    EXPECT_EQ(preview.state().primary(), up(*session()->lastAvailableRect));
    p.windowSystem.find(2)->frame = {0, 25, 1420, 875};
    drag({1430, 402}, {800, 395, 400, 300});
    mouseUp({1430, 402});
    EXPECT_FALSE(controller->activeAnimator());
}

struct UpCase {
    const char* name;
    bool superAtUp;
    bool resize;
    bool screens;
    bool snaps;
};

class MouseUp : public DragFixture, public ::testing::WithParamInterface<UpCase> {};

TEST_P(MouseUp, SnapsOnlyAfterASuperMoveWithATargetOverAScreen) {
    const UpCase& c = GetParam();
    addWindow(2, 20, "Alpha", "Left", {0, 25, 720, 875});
    addDragged();
    mouseDown({1000, 110});
    drag({1000, 400}, c.resize ? Rect{800, 100, 450, 300} : Rect{800, 390, 400, 300});
    if (!c.superAtUp)
        flags(false);
    if (!c.screens) {
        p.screenList.list.clear();
        p.screenList.mainIndex.reset();
    }
    mouseUp({1000, 400});
    EXPECT_EQ(controller->activeAnimator() != nullptr, c.snaps) << c.name;
    EXPECT_FALSE(session());
}

INSTANTIATE_TEST_SUITE_P(Cases, MouseUp,
                         ::testing::Values(UpCase{"move", true, false, true, true},
                                           UpCase{"super released", false, false, true, false},
                                           UpCase{"resize", true, true, true, false},
                                           UpCase{"no screen", true, false, false, false}));

TEST_F(DragController, DragSnapOffMeansNoMoveTickButResizeStillWorks) {
    p.settings.setValue("dragSnapEnabled", false);
    addWindow(2, 20, "Alpha", "Left", {0, 25, 720, 875});
    addDragged();
    mouseDown({1000, 110});
    drag({1000, 400}, {800, 390, 400, 300});
    EXPECT_EQ(session()->mode, DragMode::move);
    EXPECT_FALSE(session()->lastAvailableRect);
    EXPECT_FALSE(preview.isPersistent());
    key(WindowDragController::kKeyTab);
    EXPECT_EQ(p.haptic.count, 0);
    // Read again at the next use.
    p.settings.setValue("dragSnapEnabled", true);
    drag({1000, 410}, {800, 400, 400, 300});
    EXPECT_TRUE(session()->lastAvailableRect);
}

// MARK: picker keys

struct PickerKeys : DragFixture {
    void SetUp() override {
        DragFixture::SetUp();
        addWindow(2, 20, "Alpha", "Left notes", {0, 25, 720, 875});
        addWindow(3, 30, "Beta", "Below", {900, 500, 400, 300});
        addDragged();
        mouseDown({1000, 110});
        // Beta is nearest; the cursor is below it.
        drag({1000, 850}, {800, 840, 400, 300});
    }
};

TEST_F(PickerKeys, TabRetargetsAndTheChoiceSurvivesTheNextTick) {
    EXPECT_EQ(*session()->lastAvailableRect, (Rect{720, 800, 720, 100}));
    EXPECT_EQ(preview.state().highlight(), up({900, 500, 400, 300}));
    const int haptics = p.haptic.count;
    key(WindowDragController::kKeyTab);
    EXPECT_EQ(picker.state().selectedCandidate()->windowID, 2u);
    EXPECT_EQ(*session()->lastAvailableRect, (Rect{720, 25, 720, 475}));
    EXPECT_EQ(preview.state().highlight(), up({0, 25, 720, 875}));
    EXPECT_EQ(p.haptic.count, haptics + 1);
    // The next tick lists the windows front to back again; Alpha stays picked.
    drag({1001, 850}, {801, 840, 400, 300});
    EXPECT_EQ(picker.state().selectedCandidate()->windowID, 2u);
    EXPECT_EQ(preview.state().highlight(), up({0, 25, 720, 875}));
    key(WindowDragController::kKeyUp);
    EXPECT_EQ(picker.state().selectedCandidate()->windowID, 3u);
    key(WindowDragController::kKeyDown);
    EXPECT_EQ(picker.state().selectedCandidate()->windowID, 2u);
}

TEST_F(PickerKeys, TypingRetargetsAndBackspaceEdits) {
    key(0, "a");
    key(0, "l");
    EXPECT_EQ(picker.state().searchText(), "al");
    EXPECT_EQ(picker.state().selectedCandidate()->windowID, 2u);
    EXPECT_EQ(preview.state().highlight(), up({0, 25, 720, 875}));
    key(WindowDragController::kKeyDelete);
    EXPECT_EQ(picker.state().searchText(), "a");
    key(WindowDragController::kKeyDelete);
    EXPECT_TRUE(picker.state().searchText().isEmpty());
}

TEST_F(PickerKeys, QueryWithoutMatchLeavesTargetAndThenAnchorsAtTheCursor) {
    const int haptics = p.haptic.count;
    key(0, "z");
    EXPECT_EQ(p.haptic.count, haptics);
    EXPECT_EQ(*session()->lastAvailableRect, (Rect{720, 800, 720, 100}));
    EXPECT_EQ(preview.state().highlight(), up({900, 500, 400, 300}));
    drag({1000, 300}, {800, 290, 400, 300});
    EXPECT_FALSE(preview.state().highlight());
    EXPECT_EQ(*session()->lastAvailableRect, (Rect{720, 25, 720, 475}));
}

TEST_F(PickerKeys, NonPrintableKeysAndKeysOutsideASuperMoveAreIgnored) {
    const int haptics = p.haptic.count;
    key(53, "\x1b");     // Escape
    key(123, QString()); // Left arrow
    key(36, "\r");       // Return
    key(0, QString::fromUtf8("\xC3\xA9"));
    key(-1, "\x7f"); // forward Delete: no position code, types DEL
    EXPECT_EQ(p.haptic.count, haptics);
    EXPECT_TRUE(picker.state().searchText().isEmpty());
    flags(false);
    key(0, "a");
    EXPECT_TRUE(picker.state().searchText().isEmpty());
}

TEST_F(PickerKeys, RetargetWithoutRoomClearsTheTargetAndItsPreview) {
    // Alpha's right side is crowded by Gamma: no room beside it.
    addWindow(4, 40, "Gamma", "Wall", {724, 25, 100, 875});
    const int haptics = p.haptic.count;
    key(WindowDragController::kKeyTab);
    const auto picked = picker.state().selectedCandidate();
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->windowID, 2u);
    EXPECT_EQ(p.haptic.count, haptics + 1);
    EXPECT_FALSE(session()->lastAvailableRect);
    EXPECT_FALSE(preview.isPersistent());
    p.clock.advance(300ms);
    EXPECT_FALSE(previewSurface->shown);
    // Back to Beta, which has room: its target shows again.
    key(WindowDragController::kKeyUp);
    EXPECT_EQ(*session()->lastAvailableRect, (Rect{824, 800, 616, 100}));
    EXPECT_EQ(preview.state().primary(), up({824, 800, 616, 100}));
    EXPECT_TRUE(preview.isPersistent());
    key(WindowDragController::kKeyDown);
    mouseUp({1000, 850});
    EXPECT_FALSE(controller->activeAnimator());
}

// MARK: resize tick

struct NeighbourResize : DragFixture {
    void SetUp() override {
        DragFixture::SetUp();
        addDragged();
        addWindow(2, 20, "Right", "r", {1200, 100, 240, 300});
        addWindow(3, 30, "Below", "b", {800, 400, 400, 200});
        addWindow(4, 40, "Far", "f", {0, 700, 300, 150});
        mouseDown({1199, 200});
    }
    std::vector<FakeWindowSystem::FrameRequest> requestsFor(platform::WindowId id) {
        std::vector<FakeWindowSystem::FrameRequest> out;
        for (const auto& r : p.windowSystem.frameRequests)
            if (r.window == id)
                out.push_back(r);
        return out;
    }
};

TEST_F(NeighbourResize, TouchingNeighbourFollowsTheEdgeDownToTheFloor) {
    drag({1249, 200}, {800, 100, 450, 300});
    EXPECT_EQ(session()->mode, DragMode::resize);
    EXPECT_EQ(p.windowSystem.find(2)->frame, (Rect{1250, 100, 190, 300}));
    EXPECT_EQ(p.windowSystem.find(3)->frame, (Rect{800, 400, 400, 200}));
    EXPECT_TRUE(requestsFor(4).empty());
    EXPECT_EQ(preview.state().guide(), up({1248, 100, 4, 300}));
    EXPECT_EQ(preview.state().primary(), (Rect{}));
    EXPECT_EQ(p.haptic.count, 1);

    // Each tick starts from the snapshot: the floor holds at 120 pt.
    drag({1349, 200}, {800, 100, 550, 300});
    EXPECT_EQ(p.windowSystem.find(2)->frame, (Rect{1320, 100, 120, 300}));
    EXPECT_EQ(p.haptic.count, 1);

    // Back to within 1.5 pt of the start: no movements, neighbours stay.
    const auto count = p.windowSystem.frameRequests.size();
    drag({1200, 200}, {800, 100, 401, 300});
    EXPECT_EQ(p.windowSystem.frameRequests.size(), count);
    EXPECT_EQ(p.windowSystem.find(2)->frame, (Rect{1320, 100, 120, 300}));
}

TEST_F(DragController, NeighboursTheEdgeGapApartFollowAndKeepTheGap) {
    // Two halves as Kelo places them with the gap of 8.
    p.settings.setValue("edgeGap", 8.0);
    addWindow(kDragged, 10, "Dragged", "left", {8, 33, 708, 859});
    addWindow(2, 20, "Right", "right", {724, 33, 708, 859});
    mouseDown({715, 400});
    drag({765, 400}, {8, 33, 758, 859});
    EXPECT_EQ(session()->mode, DragMode::resize);
    EXPECT_EQ(p.windowSystem.find(2)->frame, (Rect{774, 33, 658, 859}));
    EXPECT_TRUE(preview.state().guide());
    mouseUp({765, 400});

    // Without the gap setting such a neighbour is not touching.
    p.settings.setValue("edgeGap", 0.0);
    mouseDown({760, 400});
    drag({700, 400}, {8, 33, 700, 859});
    EXPECT_EQ(p.windowSystem.find(2)->frame, (Rect{774, 33, 658, 859}));
}

TEST_F(NeighbourResize, CornerDragResizesBothNeighboursWithOneGuide) {
    drag({1239, 439}, {800, 100, 440, 340});
    EXPECT_EQ(p.windowSystem.find(2)->frame, (Rect{1240, 100, 200, 300}));
    EXPECT_EQ(p.windowSystem.find(3)->frame, (Rect{800, 440, 400, 160}));
    // One bar, on the right edge (before the bottom one).
    EXPECT_EQ(preview.state().guide(), up({1238, 100, 4, 340}));
}

TEST_F(NeighbourResize, SnapshotsAreTakenOnceAndClosedNeighboursSkipped) {
    drag({1249, 200}, {800, 100, 450, 300});
    const int lists = p.windowSystem.listCalls;
    p.windowSystem.remove(3);
    drag({1259, 200}, {800, 100, 460, 300});
    drag({1269, 200}, {800, 100, 470, 300});
    EXPECT_EQ(p.windowSystem.listCalls, lists);
    EXPECT_EQ(p.windowSystem.find(2)->frame, (Rect{1270, 100, 170, 300}));
}

TEST_F(NeighbourResize, MovementTouchingNoNeighbourShowsNoGuide) {
    drag({1199, 200}, {800, 100, 400, 360}); // bottom edge, Below starts at 400
    const auto count = requestsFor(3).size();
    EXPECT_EQ(count, 1u);
    EXPECT_TRUE(preview.state().guide());
    mouseUp({1199, 260});
    mouseDown({500, 800}); // nobody here
    addWindow(9, 90, "Lone", "l", {100, 100, 300, 300});
    p.windowSystem.bringToFront(9);
    mouseDown({150, 150});
    monitor().playMouse(platform::MouseEventType::LeftDragged, {150, 150}, super());
    p.windowSystem.moveBy(9, {100, 100, 300, 250}); // bottom up, nobody below
    p.clock.runPosted();
    EXPECT_EQ(session()->mode, DragMode::resize);
    EXPECT_EQ(p.haptic.count, 1);
    EXPECT_FALSE(preview.isPersistent());
    EXPECT_NE(preview.state().guide(), up({100, 348, 300, 4}));
    p.clock.advance(300ms);
    EXPECT_FALSE(previewSurface->shown);
}

TEST_F(NeighbourResize, AdjacentResizeOffLeavesNeighbours) {
    p.settings.setValue("adjacentResizeEnabled", false);
    drag({1249, 200}, {800, 100, 450, 300});
    EXPECT_EQ(session()->mode, DragMode::resize);
    EXPECT_EQ(p.windowSystem.find(2)->frame, (Rect{1200, 100, 240, 300}));
}

// MARK: mends

TEST_F(DragController, ClosingTheDraggedWindowEndsTheSessionQuietly) {
    addWindow(2, 20, "Alpha", "a", {0, 25, 720, 875});
    addDragged();
    mouseDown({1000, 110});
    drag({1000, 400}, {800, 390, 400, 300});
    p.windowSystem.remove(kDragged);
    EXPECT_FALSE(session());
    EXPECT_FALSE(preview.isPersistent());
    mouseUp({1000, 400});
    EXPECT_FALSE(controller->activeAnimator());
}

TEST_F(DragController, ClosingTheAnimatedWindowStopsTheAnimation) {
    addDragged();
    mouseDown({1000, 110});
    drag({1000, 400}, {800, 390, 400, 300});
    mouseUp({1000, 400});
    p.clock.advance(40ms);
    p.windowSystem.remove(kDragged);
    p.clock.advance(300ms);
    EXPECT_FALSE(controller->activeAnimator());
    EXPECT_TRUE(p.windowSystem.raised.empty());
    EXPECT_TRUE(p.apps.activations.empty());
}

TEST_F(DragController, GrabbingTheAnimatedWindowEndsItsGlideOnly) {
    addDragged();
    mouseDown({1000, 110});
    drag({1000, 400}, {800, 390, 400, 300});
    ASSERT_TRUE(session()->lastAvailableRect);
    const Rect target = *session()->lastAvailableRect;
    mouseUp({1000, 400});
    p.clock.advance(32ms);
    const Rect mid = p.windowSystem.find(kDragged)->frame;
    ASSERT_NE(mid, target);
    // The press puts the window at its target at once and reads the frame only
    // then, once the window manager has answered: no step is left to change it.
    const int waits = p.windowSystem.answerWaits;
    mouseDown({mid.midX(), mid.midY()});
    EXPECT_EQ(p.windowSystem.find(kDragged)->frame, target);
    EXPECT_GT(p.windowSystem.answerWaits, waits);
    ASSERT_TRUE(session());
    EXPECT_EQ(session()->originalFrame, target);
    const auto requests = p.windowSystem.frameRequests.size();
    p.clock.advance(300ms);
    EXPECT_EQ(p.windowSystem.frameRequests.size(), requests);
    EXPECT_TRUE(p.windowSystem.raised.empty());

    // A snap of another window leaves the first one's glide running: both reach
    // their targets and both are raised.
    mouseUp({0, 0});
    p.windowSystem.moveBy(kDragged, mid);
    addWindow(7, 70, "Other", "o", {100, 500, 300, 200});
    mouseDown({mid.midX(), mid.midY()});
    drag({1000, 400}, {mid.x + 10, mid.y, mid.width, mid.height});
    ASSERT_TRUE(session()->lastAvailableRect);
    const Rect firstTarget = *session()->lastAvailableRect;
    mouseUp({1000, 400});
    p.clock.advance(32ms);
    auto* first = controller->activeAnimator();
    ASSERT_TRUE(first);
    mouseDown({150, 550});
    monitor().playMouse(platform::MouseEventType::LeftDragged, {160, 550}, super());
    p.windowSystem.moveBy(7, {110, 500, 300, 200});
    p.clock.runPosted();
    ASSERT_TRUE(session()->lastAvailableRect);
    const Rect secondTarget = *session()->lastAvailableRect;
    mouseUp({160, 550});
    EXPECT_NE(controller->activeAnimator(), first);
    EXPECT_TRUE(first->isRunning());
    p.clock.advance(300ms);
    EXPECT_EQ(p.windowSystem.find(kDragged)->frame, firstTarget);
    EXPECT_EQ(p.windowSystem.find(7)->frame, secondTarget);
    EXPECT_EQ(p.windowSystem.raised, (std::vector<platform::WindowId>{kDragged, 7}));
    EXPECT_FALSE(controller->activeAnimator());
}

// MARK: Super held before the press

struct SuperFirst : DragFixture {
    using Moves = std::vector<FakeWindowSystem::MoveStart>;
    void SetUp() override {
        DragFixture::SetUp();
        addWindow(2, 20, "Alpha", "Left", {0, 25, 720, 875});
        addDragged();
        // A 20 pt title bar: y 100 to 120.
        p.windowSystem.find(kDragged)->extents = {1, 1, 20, 5};
    }
    // The pointer moves; the window manager does not move the window.
    void pointer(Point at, bool superHeld = true) {
        monitor().playMouse(platform::MouseEventType::LeftDragged, at, super(superHeld));
        p.clock.runPosted();
    }
};

TEST_F(SuperFirst, APressTheWindowManagerLeavesAloneBecomesItsMove) {
    flags(true);
    mouseDown({900, 110}, true);
    pointer({902, 112});
    p.clock.advance(300ms); // a pointer at rest asks for nothing
    EXPECT_TRUE(p.windowSystem.interactiveMoves.empty());
    pointer({906, 115});
    EXPECT_TRUE(p.windowSystem.interactiveMoves.empty()); // the window manager's moment
    p.clock.advance(WindowDragController::kMoveStartGrace);
    EXPECT_EQ(p.windowSystem.interactiveMoves, (Moves{{kDragged, {900, 110}}}));
    // The window manager moves it from now on, and the drag runs as any other.
    drag({1000, 400}, {800, 390, 400, 300});
    EXPECT_EQ(session()->mode, DragMode::move);
    EXPECT_EQ(*session()->lastAvailableRect, (Rect{720, 25, 720, 875}));
    p.clock.advance(300ms);
    EXPECT_EQ(p.windowSystem.interactiveMoves.size(), 1u);
    mouseUp({1000, 400});
    EXPECT_TRUE(controller->activeAnimator());
}

TEST_F(SuperFirst, AWindowManagerThatMovesItselfIsLeftToIt) {
    // It moves the window at once...
    mouseDown({900, 110}, true);
    drag({920, 110}, {820, 100, 400, 300});
    p.clock.advance(300ms);
    EXPECT_EQ(session()->mode, DragMode::move);
    mouseUp({920, 110});
    // ...or within its moment after the pointer left the press.
    p.windowSystem.find(kDragged)->frame = kDraggedFrame;
    mouseDown({900, 110}, true);
    pointer({910, 110});
    p.clock.advance(WindowDragController::kMoveStartGrace / 2);
    drag({930, 110}, {830, 100, 400, 300});
    p.clock.advance(300ms);
    EXPECT_TRUE(p.windowSystem.interactiveMoves.empty());
    mouseUp({930, 110});
}

// The window manager holds the Super press on the frame: however late its own
// move starts, Kelo never asks for one, and the drag runs on that move.
TEST_F(SuperFirst, AWindowManagerHoldingTheSuperPressIsNeverAsked) {
    p.grabs.wmTakesSuperPress = true;
    mouseDown({900, 110}, true);
    EXPECT_EQ(p.grabs.superPressProbes, (std::vector<std::uint32_t>{kDragged}));
    pointer({930, 140});
    p.clock.advance(WindowDragController::kMoveStartGrace * 4);
    EXPECT_TRUE(p.windowSystem.interactiveMoves.empty());
    drag({1000, 400}, {800, 390, 400, 300});
    EXPECT_EQ(session()->mode, DragMode::move);
    p.clock.advance(300ms);
    EXPECT_TRUE(p.windowSystem.interactiveMoves.empty());
    mouseUp({1000, 400});
    EXPECT_TRUE(controller->activeAnimator());
}

// Only a Super press on the title bar is worth a look at the frame's grabs.
TEST_F(SuperFirst, OnlyASuperPressOnTheTitleBarAsksAboutTheFramesGrabs) {
    mouseDown({900, 110}, false);
    mouseUp({900, 110});
    mouseDown({900, 120}, true);
    mouseUp({900, 120});
    EXPECT_TRUE(p.grabs.superPressProbes.empty());
    mouseDown({900, 110}, true);
    EXPECT_EQ(p.grabs.superPressProbes.size(), 1u);
}

// A Super press on an edge of the frame that the window manager left alone
// becomes its resize from that edge, and the drag runs as a resize.
TEST_F(SuperFirst, APressOnAnEdgeBecomesTheWindowManagersResize) {
    using Resizes = std::vector<FakeWindowSystem::ResizeStart>;
    mouseDown({1199, 250}, true); // the 1 pt right border
    pointer({1190, 250});
    pointer({1180, 250});
    EXPECT_TRUE(p.windowSystem.interactiveResizes.empty()); // the window manager's moment
    p.clock.advance(WindowDragController::kMoveStartGrace);
    EXPECT_EQ(p.windowSystem.interactiveResizes,
              (Resizes{{kDragged, {1199, 250}, platform::WindowSystem::FrameEdge::right}}));
    EXPECT_TRUE(p.windowSystem.interactiveMoves.empty());
    drag({1100, 250}, {800, 100, 300, 300});
    EXPECT_EQ(session()->mode, DragMode::resize);
    mouseUp({1100, 250});

    // The bottom-left corner, with neighbour resizes off: nothing is asked.
    p.windowSystem.find(kDragged)->frame = kDraggedFrame;
    p.settings.setValue("adjacentResizeEnabled", false);
    mouseDown({800, 398}, true);
    pointer({780, 420});
    p.clock.advance(WindowDragController::kMoveStartGrace * 3);
    EXPECT_EQ(p.windowSystem.interactiveResizes.size(), 1u);
    mouseUp({780, 420});
    p.settings.setValue("adjacentResizeEnabled", true);
    mouseDown({800, 398}, true);
    pointer({780, 420});
    p.clock.advance(WindowDragController::kMoveStartGrace);
    ASSERT_EQ(p.windowSystem.interactiveResizes.size(), 2u);
    EXPECT_EQ(p.windowSystem.interactiveResizes.back().edge,
              platform::WindowSystem::FrameEdge::bottomLeft);
    mouseUp({780, 420});
    EXPECT_TRUE(p.windowSystem.interactiveMoves.empty());
}

// A window manager that resizes nothing from its frame's edges (fluxbox moves a
// window by them): the window stays as it was after the resize was asked for, so
// Kelo asks for the move a plain press there makes.
TEST_F(SuperFirst, AnEdgeTheWindowManagerDoesNotResizeFromBecomesAMove) {
    mouseDown({1199, 250}, true);
    pointer({1190, 250});
    p.clock.advance(WindowDragController::kMoveStartGrace);
    ASSERT_EQ(p.windowSystem.interactiveResizes.size(), 1u);
    pointer({1180, 250});
    p.clock.advance(WindowDragController::kResizeStartGrace / 2);
    EXPECT_TRUE(p.windowSystem.interactiveMoves.empty()); // its moment to begin the resize
    p.clock.advance(WindowDragController::kResizeStartGrace);
    EXPECT_EQ(p.windowSystem.interactiveMoves, (Moves{{kDragged, {1199, 250}}}));
    EXPECT_EQ(p.windowSystem.endedMoves, std::vector<platform::WindowId>{kDragged})
        << "the resize it never began is ended first";
    mouseUp({1180, 250});

    // One that begins the resize is asked for nothing more.
    mouseDown({1199, 250}, true);
    pointer({1190, 250});
    p.clock.advance(WindowDragController::kMoveStartGrace);
    drag({1170, 250}, {800, 100, 370, 300});
    p.clock.advance(WindowDragController::kResizeStartGrace * 2);
    EXPECT_EQ(p.windowSystem.interactiveMoves.size(), 1u);
    EXPECT_EQ(session()->mode, DragMode::resize);
    mouseUp({1170, 250});
}

struct MoveStartCase {
    const char* name;
    Point press;
    bool superAtPress;
    bool releaseEarly;
    bool snapOff = false;
};

class NoMoveStart : public SuperFirst, public ::testing::WithParamInterface<MoveStartCase> {};

TEST_P(NoMoveStart, AsksForNothing) {
    const auto& c = GetParam();
    p.settings.setValue("dragSnapEnabled", !c.snapOff);
    mouseDown(c.press, c.superAtPress);
    pointer({c.press.x + 20, c.press.y + 20});
    if (c.releaseEarly)
        mouseUp({c.press.x + 20, c.press.y + 20});
    p.clock.advance(300ms);
    EXPECT_TRUE(p.windowSystem.interactiveMoves.empty()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, NoMoveStart,
                         ::testing::Values(MoveStartCase{"plain press", {900, 110}, false, false},
                                           MoveStartCase{"in the client", {900, 120}, true, false},
                                           MoveStartCase{"released", {900, 110}, true, true},
                                           MoveStartCase{
                                               "snapping off", {900, 110}, true, false, true}));

// MARK: log

QStringList* captured = nullptr;
void capture(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
    if (captured && QLatin1String(ctx.category) == QLatin1String("kelo.drag"))
        captured->append(QString::number(type) + " " + msg);
}

TEST_F(DragController, LogsTheDragMessages) {
    QStringList lines;
    captured = &lines;
    QLoggingCategory::setFilterRules("kelo.drag.debug=true");
    auto old = qInstallMessageHandler(capture);
    p.settings.setValue("dragSnapEnabled", false);
    p.settings.setValue("adjacentResizeEnabled", false);
    mouseDown({100.4, 200.6});
    p.settings.setValue("dragSnapEnabled", true);
    mouseDown({100, 200});
    mouseUp({100, 200});
    p.inputAvailable = false;
    WindowDragController refused(p, preview, picker);
    refused.start();
    qInstallMessageHandler(old);
    captured = nullptr;
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0],
              QString::fromUtf8("0 mouseDown at 100,201 — both features disabled in Settings"));
    EXPECT_TRUE(lines[1].startsWith("0 mouseDown at 100,200 — AX hit-test found no window"));
    EXPECT_EQ(lines[2], "0 drag session ended: hadSession=false mode=none");
    EXPECT_EQ(lines[3], QString::fromUtf8(
                            "2 CGEvent.tapCreate returned nil — drag-to-snap will not function"));
}

} // namespace
// MARK: a window manager's move that holds the keyboard

struct TakeOverCase {
    const char* name;
    bool keyboardFree;        // the window manager's move leaves the keyboard free
    bool windowManagerLetsGo; // it ends its move when asked
    // Keeping the pointer, it goes on moving the window (else it stops at once).
    bool windowManagerMovesOn = false;
};

class TakeOver : public DragFixture, public ::testing::WithParamInterface<TakeOverCase> {
protected:
    void SetUp() override {
        DragFixture::SetUp();
        addWindow(2, 20, "Alpha", "Left notes", {0, 25, 720, 875});
        addDragged();
        // The window manager's move holds the pointer, and the keyboard unless
        // the case says otherwise.
        p.grabs.keyboardFree = GetParam().keyboardFree;
        p.windowSystem.pointerFree = false;
        mouseDown({1000, 110});
    }
    // The pointer moves; nobody moves the window.
    void pointer(Point at) {
        monitor().playMouse(platform::MouseEventType::LeftDragged, at, super());
        p.clock.runPosted();
    }
    std::vector<Rect> requestsSince(std::size_t first) const {
        std::vector<Rect> out;
        for (std::size_t i = first; i < p.windowSystem.frameRequests.size(); ++i)
            out.push_back(p.windowSystem.frameRequests[i].frame);
        return out;
    }
};

// Where the list cannot hold the keyboard, Kelo asks the window manager to end its
// move; once it let go, Kelo holds the pointer and the keyboard and moves the window
// after the pointer, keeping the offset the move had and the window inside the room
// windows may use, until the button goes up; a
// window manager that keeps its move is left to it after a bounded wait.
TEST_P(TakeOver, TheListGetsTheKeyboardFromAWindowManagerThatEndsItsMove) {
    const TakeOverCase& c = GetParam();
    drag({1010, 120}, {810, 110, 400, 300}); // the list shows
    ASSERT_TRUE(session()->pickerShown);
    if (c.keyboardFree) {
        EXPECT_TRUE(picker.holdsKeyboard());
        EXPECT_TRUE(p.windowSystem.endedMoves.empty()) << "a free keyboard needs no take-over";
        p.clock.advance(WindowDragController::kTakeOverWait * 2);
        EXPECT_EQ(p.windowSystem.pointerHolds, 0);
        mouseUp({1010, 120});
        EXPECT_FALSE(p.grabs.holding);
        return;
    }
    EXPECT_FALSE(picker.holdsKeyboard());
    EXPECT_EQ(p.windowSystem.endedMoves, std::vector<platform::WindowId>{kDragged});
    const std::size_t before = p.windowSystem.frameRequests.size();
    if (c.windowManagerLetsGo) {
        p.windowSystem.pointerFree = true;
        p.grabs.keyboardFree = true;
    }
    p.clock.advance(WindowDragController::kTakeOverWait + WindowDragController::kTakeOverRetry);
    EXPECT_EQ(p.windowSystem.holdingPointer, c.windowManagerLetsGo);
    EXPECT_EQ(picker.holdsKeyboard(), c.windowManagerLetsGo);
    EXPECT_EQ(p.grabs.holding, c.windowManagerLetsGo);
    const int asked = p.windowSystem.pointerHolds;
    p.clock.advance(WindowDragController::kTakeOverWait);
    EXPECT_EQ(p.windowSystem.pointerHolds, asked) << "asked again after the wait";

    // A window manager that goes on moving the window puts it, after each motion,
    // where the pointer keeps the point grabbed, held inside the room windows may use.
    auto windowManagerMoves = [&](Rect frame) {
        if (c.windowManagerMovesOn)
            p.windowSystem.moveBy(kDragged, frame);
        p.clock.runPosted();
    };
    pointer({1100, 200});
    windowManagerMoves({900, 190, 400, 300});
    pointer({100, 5}); // held at the top-left of the room windows may use
    windowManagerMoves({0, 25, 400, 300});
    pointer({1100, 200});
    windowManagerMoves({900, 190, 400, 300});
    key(0, "a");
    EXPECT_EQ(picker.state().searchText(), "a");
    // Released without Super: the list goes and gives the keyboard back at once;
    // the window still follows the pointer to where the button goes up.
    monitor().playMouse(platform::MouseEventType::LeftDragged, {1120, 210}, super(false));
    p.clock.runPosted();
    windowManagerMoves({920, 200, 400, 300});
    EXPECT_FALSE(p.grabs.holding);
    mouseUp({1130, 220});
    EXPECT_FALSE(p.windowSystem.holdingPointer);
    EXPECT_FALSE(p.grabs.holding);
    if (c.windowManagerLetsGo)
        EXPECT_EQ(requestsSince(before), (std::vector<Rect>{{810, 110, 400, 300},
                                                            {900, 190, 400, 300},
                                                            {0, 25, 400, 300},
                                                            {900, 190, 400, 300},
                                                            {920, 200, 400, 300},
                                                            {930, 210, 400, 300}}));
    else if (c.windowManagerMovesOn)
        EXPECT_EQ(requestsSince(before), std::vector<Rect>{});
    else // it stopped moving the window, keeping the pointer: Kelo moves it once a
         // drag event finds the window behind by more than the window manager's answer
        EXPECT_EQ(requestsSince(before), (std::vector<Rect>{{0, 25, 400, 300},
                                                            {900, 190, 400, 300},
                                                            {920, 200, 400, 300},
                                                            {930, 210, 400, 300}}));
    EXPECT_EQ(p.windowSystem.endedMoves.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, TakeOver,
                         ::testing::Values(TakeOverCase{"LeavesTheKeyboardFree", true, false},
                                           TakeOverCase{"EndsItsMoveWhenAsked", false, true},
                                           TakeOverCase{"KeepsItsMove", false, false, true},
                                           TakeOverCase{"KeepsThePointerOnly", false, false}),
                         [](const ::testing::TestParamInfo<TakeOverCase>& info) {
                             return std::string(info.param.name);
                         });

// A drag Kelo carries ends with its session whichever way that ends: the pointer
// goes back when the window closes and when the controller stops.
TEST_F(DragController, ACarriedMoveGivesThePointerBackWhenTheSessionEnds) {
    for (const bool closeIt : {true, false}) {
        SCOPED_TRACE(closeIt ? "the window closes" : "the controller stops");
        addWindow(2, 20, "Alpha", "Left notes", {0, 25, 720, 875});
        addDragged();
        p.grabs.keyboardFree = false;
        mouseDown({1000, 110});
        drag({1010, 120}, {810, 110, 400, 300});
        p.grabs.keyboardFree = true;
        p.clock.advance(WindowDragController::kTakeOverRetry);
        ASSERT_TRUE(p.windowSystem.holdingPointer);
        if (closeIt) {
            p.windowSystem.remove(kDragged);
        } else {
            controller->stop();
        }
        EXPECT_FALSE(p.windowSystem.holdingPointer);
        EXPECT_FALSE(p.grabs.holding);
        controller = std::make_unique<WindowDragController>(p, preview, picker);
        WindowDragController::setCurrent(controller.get());
        controller->start();
        p.windowSystem.remove(2);
        p.windowSystem.remove(kDragged);
    }
}

// The window manager's frame answers an earlier pointer position than the drag
// event that brought it: the carried window keeps the point grabbed at the press
// under the pointer, not the lag of that frame.
TEST_F(DragController, ACarriedMoveKeepsTheGrabbedPointUnderThePointer) {
    addWindow(2, 20, "Alpha", "Left notes", {0, 25, 720, 875});
    addDragged();
    p.grabs.keyboardFree = false;
    p.windowSystem.pointerFree = false;
    mouseDown({1000, 110}); // 200, 10 inside the frame
    drag({1050, 120}, {810, 110, 400, 300});
    ASSERT_EQ(p.windowSystem.endedMoves, std::vector<platform::WindowId>{kDragged});
    p.windowSystem.pointerFree = true;
    p.grabs.keyboardFree = true;
    const std::size_t before = p.windowSystem.frameRequests.size();
    p.clock.advance(WindowDragController::kTakeOverRetry);
    ASSERT_TRUE(p.windowSystem.holdingPointer);
    monitor().playMouse(platform::MouseEventType::LeftDragged, {1150, 220}, super());
    p.clock.runPosted();
    mouseUp({1160, 230});
    std::vector<Rect> carried;
    for (std::size_t i = before; i < p.windowSystem.frameRequests.size(); ++i)
        carried.push_back(p.windowSystem.frameRequests[i].frame);
    EXPECT_EQ(carried, (std::vector<Rect>{
                           {850, 110, 400, 300}, {950, 210, 400, 300}, {960, 220, 400, 300}}));
}

} // namespace kelo::test
