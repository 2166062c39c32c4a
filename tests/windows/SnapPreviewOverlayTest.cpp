/*
 * Tests SnapPreviewOverlay with a fake scheduler and a fake surface. Each test calls flash,
 * showPersistent, hide and setPersistent, advances the fake clock, then compares the calls the
 * surface recorded. A flash is expected to fade in, wait 700 ms, fade out over 250 ms and order
 * the window out. A persistent show stays up until it is hidden. The surface factory counts the
 * windows the overlay makes and keeps a pointer to the latest, which takeLog reads and empties.
 * The last test checks that SnapPreviewState's setters notify only on a real change.
 */
#include "windows/SnapPreviewOverlay.h"

#include "FakeScheduler.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace kelo;
using namespace kelo::windows;

namespace {

// Records what the overlay asks of its window.
class FakeSurface final : public SnapPreviewSurface {
public:
    std::vector<std::string> log;
    bool shown = false;
    double opacity = 1;
    std::optional<platform::ScreenInfo> covering;

    void cover(const platform::ScreenInfo& s) override { covering = s; }
    void setOpacity(double o) override {
        opacity = o;
        // Exactly zero logs alpha0; every other value logs alpha1, so a partial opacity also shows
        // as alpha1.
        log.push_back(o == 0 ? "alpha0" : "alpha1");
    }
    void animateOpacity(double to, std::chrono::milliseconds d, Curve c) override {
        opacity = to;
        // A token joins direction, duration in ms and curve: a 150 ms ease-out fade to a visible
        // value logs "in150easeOut".
        log.push_back((to > 0 ? "in" : "out") + std::to_string(d.count()) +
                      (c == Curve::easeIn ? "easeIn" : "easeOut"));
    }
    void orderFront() override {
        shown = true;
        log.push_back("front");
    }
    void orderOut() override {
        shown = false;
        log.push_back("orderOut");
    }
    bool isShown() const override { return shown; }
};

using Log = std::vector<std::string>;
// The expected sequence for a fade-in: opacity goes to 0 before the window comes to the front, so
// it never shows at full strength first.
const Log kFadeIn = {"alpha0", "front", "in150easeOut"};

struct Overlay : ::testing::Test {
    test::FakeScheduler clock;
    FakeSurface* surface = nullptr;
    int made = 0;
    // The overlay owns the returned window. surface is a raw pointer that stays usable while the
    // overlay keeps it, and made counts how many windows were built.
    SnapPreviewOverlay overlay{&clock, [this](SnapPreviewState&) {
                                   ++made;
                                   auto s = std::make_unique<FakeSurface>();
                                   surface = s.get();
                                   return s;
                               }};
    // main's visible frame is 25 pt shorter than its frame. right starts at x 1440, y 100, so
    // conversion to it shifts rectangles.
    const platform::ScreenInfo main{"main", {0, 0, 1440, 900}, {0, 0, 1440, 875}, 1};
    const platform::ScreenInfo right{"right", {1440, 100, 1000, 800}, {1440, 100, 1000, 800}, 1};

    // Dereferences surface, so call it only after some show has made a window.
    Log takeLog() {
        Log l = surface->log;
        surface->log.clear();
        return l;
    }
};

} // namespace

TEST_F(Overlay, FlashFadesInAndHidesItself) {
    overlay.flash({8, 8, 708, 859}, Rect{724, 8, 708, 859}, QString("1/3"), main);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(takeLog(), kFadeIn);
    auto& st = overlay.state();
    EXPECT_TRUE(st.animate());
    EXPECT_EQ(st.primary(), (Rect{8, 8, 708, 859}));
    EXPECT_EQ(st.secondary(), (Rect{724, 8, 708, 859}));
    EXPECT_EQ(st.indicator(), QString("1/3"));
    // 699 ms then 1 ms pins the start of the fade-out at exactly 700 ms after the flash.
    clock.advance(699ms);
    EXPECT_EQ(takeLog(), Log{});
    clock.advance(1ms);
    EXPECT_EQ(takeLog(), Log{"out250easeIn"});
    EXPECT_TRUE(surface->shown);
    // orderOut comes when the 250 ms fade-out ends, and no timer is left afterwards.
    clock.advance(250ms);
    EXPECT_EQ(takeLog(), Log{"orderOut"});
    EXPECT_FALSE(surface->shown);
    EXPECT_EQ(clock.activeTimerCount(), 0u);
}

TEST_F(Overlay, SecondFlashRestartsTheTimerAndClearsWhatItDoesNotGive) {
    overlay.flash({8, 8, 708, 859}, Rect{724, 8, 708, 859}, QString("1/3"), main);
    clock.advance(300ms);
    takeLog();
    // The second flash at 300 ms restarts the count. Nothing happens at 999 ms in total, and the
    // fade-out starts at 1000 ms. It fades in again even though the window is already shown.
    overlay.flash({8, 8, 1424, 859}, std::nullopt, std::nullopt, main);
    EXPECT_EQ(takeLog(), kFadeIn);
    // Arguments left out clear the earlier secondary rectangle and label instead of keeping them.
    EXPECT_EQ(overlay.state().secondary(), std::nullopt);
    EXPECT_EQ(overlay.state().indicator(), std::nullopt);
    clock.advance(699ms);
    EXPECT_EQ(takeLog(), Log{}); // the first flash's timer was cancelled
    clock.advance(1ms);
    EXPECT_EQ(takeLog(), Log{"out250easeIn"});
    EXPECT_EQ(made, 1); // the window is made once
}

TEST_F(Overlay, RectanglesAreConvertedAgainstTheChosenScreen) {
    overlay.flash({1500, 200, 300, 400}, Rect{1440, 100, 10, 10}, std::nullopt, right);
    EXPECT_EQ(surface->covering->name, "right");
    // Rectangles become relative to the screen's frame origin: 1500 - 1440 = 60 and 200 - 100 =
    // 100. Width and height are unchanged.
    EXPECT_EQ(overlay.state().primary(), (Rect{60, 100, 300, 400}));
    EXPECT_EQ(overlay.state().secondary(), (Rect{0, 0, 10, 10}));
    // Arguments are primary, guide, highlight, label and screen. On main the origin is 0,0, so
    // guide and highlight come back as given.
    overlay.showPersistent({100, 100, 50, 50}, Rect{10, 20, 30, 40}, Rect{1, 2, 3, 4}, std::nullopt,
                           main);
    EXPECT_EQ(surface->covering->name, "main");
    EXPECT_EQ(overlay.state().guide(), (Rect{10, 20, 30, 40}));
    EXPECT_EQ(overlay.state().highlight(), (Rect{1, 2, 3, 4}));
}

TEST_F(Overlay, PersistentShowStaysUpAndRepeatsQuietly) {
    overlay.flash({8, 8, 708, 859}, Rect{724, 8, 708, 859}, QString("2/3"), main);
    takeLog();
    overlay.showPersistent({100, 100, 400, 300}, Rect{500, 100, 6, 300}, std::nullopt, std::nullopt,
                           main);
    // The flash had cleared isPersistent, so the drag preview fades in afresh.
    EXPECT_EQ(takeLog(), kFadeIn);
    EXPECT_TRUE(overlay.isPersistent());
    // A persistent show does not animate, and it clears the secondary rectangle that the flash
    // set.
    EXPECT_FALSE(overlay.state().animate());
    EXPECT_EQ(overlay.state().secondary(), std::nullopt);

    int notifications = 0;
    auto& st = overlay.state();
    // Counts every change signal, so the three identical shows below must emit none and touch the
    // surface not at all.
    for (auto sig : {&SnapPreviewState::primaryChanged, &SnapPreviewState::secondaryChanged,
                     &SnapPreviewState::guideChanged, &SnapPreviewState::highlightChanged,
                     &SnapPreviewState::indicatorChanged, &SnapPreviewState::animateChanged})
        QObject::connect(&st, sig, [&] { ++notifications; });
    for (int i = 0; i < 3; ++i)
        overlay.showPersistent({100, 100, 400, 300}, Rect{500, 100, 6, 300}, std::nullopt,
                               std::nullopt, main);
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(takeLog(), Log{});
    // Long past the flash's 700 ms: showPersistent cancelled its fade-out timer.
    clock.advance(5000ms);
    EXPECT_EQ(takeLog(), Log{}); // the flash's timer is gone
    EXPECT_TRUE(surface->shown);

    // Moving primary from x 100 to 120 and dropping the guide changes exactly two properties.
    overlay.showPersistent({120, 100, 400, 300}, std::nullopt, std::nullopt, std::nullopt, main);
    EXPECT_EQ(notifications, 2); // primary and guide
}

TEST_F(Overlay, DragEndingDuringAFlashLeavesTheFlashAlone) {
    overlay.flash({8, 8, 708, 859}, std::nullopt, std::nullopt, main);
    takeLog();
    // The drag code's ending: only when its own preview is up.
    if (overlay.isPersistent()) {
        // A flash leaves isPersistent false, so this guard skips the hide and the flash runs its
        // full course.
        overlay.setPersistent(false);
        overlay.hide();
    }
    EXPECT_EQ(takeLog(), Log{});
    clock.advance(700ms);
    EXPECT_EQ(takeLog(), Log{"out250easeIn"});
}

TEST_F(Overlay, AFlashDuringADragPreviewTakesItOverAndTheDragEndLeavesIt) {
    overlay.showPersistent({100, 100, 400, 300}, Rect{500, 100, 6, 300}, Rect{1, 2, 30, 40},
                           std::nullopt, main);
    ASSERT_TRUE(overlay.isPersistent());
    takeLog();
    overlay.flash({8, 8, 708, 859}, Rect{724, 8, 708, 859}, QString("1/3"), main);
    // The preview on screen is the flash's now, not the drag's.
    EXPECT_FALSE(overlay.isPersistent());
    EXPECT_EQ(takeLog(), kFadeIn);
    EXPECT_TRUE(overlay.state().animate());
    // The flash has no guide or highlight, so the drag's values are cleared.
    EXPECT_EQ(overlay.state().guide(), std::nullopt);
    EXPECT_EQ(overlay.state().highlight(), std::nullopt);
    // The drag ends: it must not cut the flash short.
    if (overlay.isPersistent()) {
        overlay.setPersistent(false);
        overlay.hide();
    }
    clock.advance(699ms);
    EXPECT_EQ(takeLog(), Log{});
    clock.advance(1ms);
    EXPECT_EQ(takeLog(), Log{"out250easeIn"});
    // A drag preview after it fades in afresh.
    clock.advance(250ms);
    takeLog();
    // The flash ordered the window out, so a later drag preview starts again from opacity 0.
    overlay.showPersistent({100, 100, 400, 300}, std::nullopt, std::nullopt, std::nullopt, main);
    EXPECT_EQ(takeLog(), kFadeIn);
}

TEST_F(Overlay, HideBeforeAnyShowDoesNothing) {
    // No window exists yet: hide must not build one or start a timer. takeLog would dereference a
    // null surface here.
    overlay.hide();
    EXPECT_EQ(made, 0);
    EXPECT_EQ(clock.activeTimerCount(), 0u);
}

TEST_F(Overlay, ShowDuringAFadeOutCancelsItsOrderOut) {
    overlay.showPersistent({100, 100, 400, 300}, std::nullopt, std::nullopt, std::nullopt, main);
    overlay.setPersistent(false);
    overlay.hide();
    clock.advance(100ms); // fade-out halfway
    takeLog();
    // The flash cancels the pending orderOut from hide, so the window stays shown when that fade
    // would have ended.
    overlay.flash({8, 8, 708, 859}, std::nullopt, std::nullopt, main);
    EXPECT_EQ(takeLog(), kFadeIn);
    clock.advance(200ms); // the old fade's end
    EXPECT_TRUE(surface->shown);
    EXPECT_EQ(takeLog(), Log{});
    // The flash's own fade-out starts 700 ms after it (200 + 500), and orderOut follows 250 ms
    // later.
    clock.advance(500ms);
    EXPECT_EQ(takeLog(), Log{"out250easeIn"});
    clock.advance(250ms);
    EXPECT_EQ(takeLog(), Log{"orderOut"});
}

TEST_F(Overlay, PersistentShowAfterAHideBehindItsBackComesBack) {
    overlay.showPersistent({100, 100, 400, 300}, std::nullopt, std::nullopt, std::nullopt, main);
    // hide alone leaves isPersistent set, so the next showPersistent cannot treat itself as a
    // quiet repeat. The window was ordered out, so it fades in again.
    overlay.hide(); // isPersistent still true
    takeLog();
    overlay.showPersistent({110, 100, 400, 300}, std::nullopt, std::nullopt, std::nullopt, main);
    EXPECT_EQ(takeLog(), kFadeIn);
    clock.advance(1000ms);
    EXPECT_TRUE(surface->shown);
}

TEST(SnapPreviewState, ChangeOnlySettersAndDrawableTest) {
    SnapPreviewState st;
    int primary = 0, secondary = 0, indicator = 0;
    QObject::connect(&st, &SnapPreviewState::primaryChanged, [&] { ++primary; });
    QObject::connect(&st, &SnapPreviewState::secondaryChanged, [&] { ++secondary; });
    QObject::connect(&st, &SnapPreviewState::indicatorChanged, [&] { ++indicator; });
    // Setting the values the state starts with emits nothing.
    st.setPrimary({});
    st.setSecondary(std::nullopt);
    st.setIndicator(std::nullopt);
    EXPECT_EQ(primary + secondary + indicator, 0);
    st.setPrimary({1, 2, 3, 4});
    st.setPrimary({1, 2, 3, 4});
    // Rect{} differs from nullopt, so nullopt to Rect{} emits, the repeat does not, and going back
    // to nullopt emits again: two in total.
    st.setSecondary(Rect{});
    st.setSecondary(Rect{});
    st.setSecondary(std::nullopt);
    // From nullopt, QString() emits once. QString("") then compares equal to it and emits nothing.
    st.setIndicator(QString());
    st.setIndicator(QString(""));
    EXPECT_EQ(primary, 1);
    EXPECT_EQ(secondary, 2);
    EXPECT_EQ(indicator, 1); // an empty label is present, unlike none
    EXPECT_FALSE(SnapPreviewState::isDrawable(std::nullopt));
    // A side of 1 is not drawable, while 1.5 by 1.5 is, so the cut lies above 1 and at or below
    // 1.5.
    EXPECT_FALSE(SnapPreviewState::isDrawable(Rect{0, 0, 1, 100}));
    EXPECT_FALSE(SnapPreviewState::isDrawable(Rect{0, 0, 100, 1}));
    EXPECT_TRUE(SnapPreviewState::isDrawable(Rect{0, 0, 1.5, 1.5}));
}
