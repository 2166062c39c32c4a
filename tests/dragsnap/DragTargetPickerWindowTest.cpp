/*
 * Tests the QML window that draws the picker state. The window is created from the shared engine,
 * and its header, empty-text and row items follow the state's candidates and search text. Its
 * fitting size grows with the rows, and it shows with flags that pass input through and refuse
 * focus. Each orderFront re-reads whether a compositor is running to decide translucency.
 */
#include "dragsnap/DragTargetPickerWindow.h"

#include "FakePlatform.h"
#include "ui/QmlEngine.h"

#include <QQuickItem>
#include <QQuickView>

#include <gtest/gtest.h>

namespace {

using kelo::dragsnap::DragTargetPickerState;
using kelo::dragsnap::DragTargetPickerWindow;

// Finds a QML item by objectName under the view's root; findChild returns null when no item has
// that name.
QQuickItem* child(QQuickView* view, const char* name) {
    return view->rootObject()->findChild<QQuickItem*>(name);
}

TEST(DragTargetPickerWindow, DrawsTheStateAndGrowsWithItsRows) {
    DragTargetPickerState state;
    auto surface = DragTargetPickerWindow::create(state);
    ASSERT_TRUE(surface) << "the picker view did not load";
    auto* view = static_cast<DragTargetPickerWindow*>(surface.get())->view();
    EXPECT_EQ(view->engine(), &kelo::ui::sharedQmlEngine()) << "made in the program's one engine";

    EXPECT_TRUE(child(view, "emptyText")->isVisible());
    EXPECT_EQ(child(view, "headerText")->property("text").toString(),
              QString::fromUtf8("Align next to…"));
    // With no candidates the list is 280 wide; this height is the baseline the filled list must
    // exceed.
    const auto empty = surface->fittingSize();
    EXPECT_EQ(empty.width, 280);

    std::vector<DragTargetPickerState::Candidate> list;
    for (std::uint32_t i = 1; i <= 8; ++i)
        list.push_back({i, static_cast<int>(i), "App", "Window", {}});
    state.setCandidates(list);
    // Search text replaces the header text, spaces included, and the eight candidates show as six
    // rows.
    state.appendSearchText("  ");
    EXPECT_FALSE(child(view, "emptyText")->isVisible());
    EXPECT_EQ(child(view, "headerText")->property("text").toString(), "  ");
    EXPECT_EQ(child(view, "rows")->property("count").toInt(), 6);
    EXPECT_GT(surface->fittingSize().height, empty.height + 100);

    EXPECT_FALSE(surface->isShown());
    surface->orderFront();
    EXPECT_TRUE(surface->isShown());
    EXPECT_TRUE(view->flags() & Qt::WindowTransparentForInput);
    EXPECT_TRUE(view->flags() & Qt::WindowDoesNotAcceptFocus);
    surface->orderOut();
    EXPECT_FALSE(surface->isShown());
}

// The compositing flag is read at each orderFront, so changing it between shows switches the
// root's translucent property on the next show.
TEST(DragTargetPickerWindow, DrawsForTheCompositorOfEachShow) {
    kelo::test::FakePlatform platform;
    platform.screenList.compositing = true;
    DragTargetPickerState state;
    auto surface = DragTargetPickerWindow::create(state);
    ASSERT_TRUE(surface);
    auto* view = static_cast<DragTargetPickerWindow*>(surface.get())->view();
    surface->orderFront();
    EXPECT_TRUE(view->rootObject()->property("translucent").toBool());
    surface->orderOut();

    // The compositing manager quit: rounded, see-through corners would draw black.
    platform.screenList.compositing = false;
    surface->orderFront();
    EXPECT_FALSE(view->rootObject()->property("translucent").toBool());
    surface->orderOut();

    platform.screenList.compositing = true;
    surface->orderFront();
    EXPECT_TRUE(view->rootObject()->property("translucent").toBool());
    surface->orderOut();
}

} // namespace
