/*
 * Tests that PanelOnFirstUse defers building its FloatingPanel until the first `make`. `setUp`
 * only stores a factory and a wiring callback. `make` calls the factory at most once, wires the
 * view's root if it has one, and passes on the configured fades and clock. A factory that returns
 * nothing is remembered as failed. An empty factory, or any later factory, is refused.
 */
#include "ui/PanelOnFirstUse.h"

#include "FakePanelSurface.h"
#include "FakeScheduler.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace kelo;
using namespace kelo::ui;
using kelo::test::FakePanelSurface;
using kelo::test::FakeScheduler;

namespace {

Q_LOGGING_CATEGORY(lcFirstUseTest, "kelo.test.firstuse")

struct FirstUse : ::testing::Test {
    FakeScheduler clock;
    QObject viewRoot;
    // The fades are 40 ms ease-out in and 60 ms ease-in out. The first-use test checks that they
    // reach the panel made.
    PanelOnFirstUse panel{
        PanelFades{40ms, PanelSurface::Curve::easeOut, 60ms, PanelSurface::Curve::easeIn}, &clock,
        lcFirstUseTest, "the test panel has no panel"};
    // Counts factory calls, so the tests can prove the view is built once at most.
    int made = 0;

    // A factory that counts its calls and whose view loads when `loads`.
    PanelOnFirstUse::Factory factory(bool loads, QObject* root) {
        return [this, loads, root]() -> std::unique_ptr<PanelSurface> {
            ++made;
            // Returning null models a view that fails to load.
            if (!loads)
                return nullptr;
            auto surface = std::make_unique<FakePanelSurface>();
            surface->root = root;
            return surface;
        };
    }
};

} // namespace

// Before `make`, the object converts to false and the factory has not run. Repeated `make` and
// `get` calls return the same panel.
TEST_F(FirstUse, TheViewIsMadeAtTheFirstUseOnlyAndWiredOnce) {
    std::vector<QObject*> wired;
    ASSERT_TRUE(
        panel.setUp(factory(true, &viewRoot), [&](QObject& root) { wired.push_back(&root); }));
    EXPECT_TRUE(panel.isSetUp());
    EXPECT_EQ(made, 0); // set up at launch, nothing loaded yet
    EXPECT_FALSE(panel);

    FloatingPanel* first = panel.make();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(panel.make(), first);
    EXPECT_EQ(panel.get(), first);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(wired, std::vector<QObject*>{&viewRoot});
    // The panel made keeps the fades it was set up with, and its clock.
    EXPECT_EQ(first->fades().in, 40ms);
    EXPECT_EQ(first->fades().out, 60ms);
    first->orderFront();
    first->fadeOut();
    EXPECT_TRUE(first->isVisible());
    // Fading out uses the configured 60 ms and the shared clock, so advancing the clock by exactly
    // 60 ms orders the panel out.
    clock.advance(60ms);
    EXPECT_FALSE(first->isVisible());
}

// After a failed load, later `make` calls return null without calling the factory again, and the
// panel no longer counts as set up.
TEST_F(FirstUse, AViewThatFailsToLoadIsAskedForOnce) {
    bool wired = false;
    ASSERT_TRUE(panel.setUp(factory(false, &viewRoot), [&](QObject&) { wired = true; }));
    EXPECT_EQ(panel.make(), nullptr);
    EXPECT_EQ(panel.make(), nullptr);
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(wired);
    EXPECT_FALSE(panel.isSetUp());
}

// A surface with a null root still gives a panel, and the wiring callback is simply skipped.
TEST_F(FirstUse, AViewWithoutARootIsMadeWithoutWiring) {
    bool wired = false;
    ASSERT_TRUE(panel.setUp(factory(true, nullptr), [&](QObject&) { wired = true; }));
    EXPECT_NE(panel.make(), nullptr);
    EXPECT_FALSE(wired);
}

// An empty factory is rejected and leaves nothing set up. Once a factory is set, even before
// `make`, later `setUp` calls return false, and the first factory and its root stay in use.
TEST_F(FirstUse, KeepsTheFirstFactoryAndRefusesAnEmptyOne) {
    EXPECT_FALSE(panel.setUp({}));
    EXPECT_FALSE(panel.isSetUp());
    EXPECT_EQ(panel.make(), nullptr);

    QObject laterRoot;
    std::vector<QObject*> wired;
    auto wire = [&](QObject& root) { wired.push_back(&root); };
    ASSERT_TRUE(panel.setUp(factory(true, &viewRoot), wire));
    EXPECT_FALSE(panel.setUp(factory(true, &laterRoot), wire));
    ASSERT_NE(panel.make(), nullptr);
    // Made: a later set-up is refused too, and the panel stays the one made.
    FloatingPanel* made1 = panel.get();
    EXPECT_FALSE(panel.setUp(factory(true, &laterRoot), wire));
    EXPECT_EQ(panel.make(), made1);
    EXPECT_EQ(wired, std::vector<QObject*>{&viewRoot});
    EXPECT_EQ(made, 1);
}
