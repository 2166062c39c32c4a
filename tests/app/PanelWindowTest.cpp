/*
 * Tests a panel window that hosts the switcher's QML view. Key events sent straight to a panel's
 * Qt window reach only the monitors added on that panel. Its geometry is the card, plus a shadow
 * margin only when a compositor runs. The view draws one visible "row" item per matching app and
 * picks an app one event-loop turn after a click. The fixture holds a fake platform, one QML
 * engine and a HUD state, and make() builds a fresh panel from them, so one test can hold several
 * panels on the same engine.
 */
#include "app/PanelWindow.h"

#include "FakePlatform.h"
#include "QuietSnapPreviewSurface.h"

#include "switching/AppSwitcher.h"
#include "switching/HUDState.h"
#include "switching/SwitchingViews.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>

#include <gtest/gtest.h>

using namespace kelo;
using namespace kelo::app;
using namespace kelo::ui;
using kelo::test::FakePlatform;

namespace {

const QUrl kSwitcher = switching::switcherViewUrl();

struct Window : ::testing::Test {
    FakePlatform p;
    QQmlEngine engine;
    switching::HUDState hud{&p.apps};

    // One 1920x1080 screen; the geometry and snap numbers below are worked out from it.
    void SetUp() override { p.screenList.setSingle(1920, 1080); }
    std::unique_ptr<PanelWindow> make() {
        return std::make_unique<PanelWindow>(engine, p.screenList, kSwitcher,
                                             QVariantMap{{"hud", QVariant::fromValue(&hud)}},
                                             "App Switcher");
    }
    // sendEvent delivers synchronously, so any monitor has run by the time this returns.
    static bool deliver(QWindow& to, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&to, &press);
        return press.isAccepted();
    }
};

} // namespace

TEST_F(Window, AKeyMonitorSeesOnlyItsOwnPanelsKeys) {
    auto panel = make();
    ASSERT_TRUE(panel->isValid());
    auto other = make();
    std::vector<int> seen;
    auto monitor = panel->addKeyMonitor([&](const ui::PanelKeyEvent& e) {
        seen.push_back(e.key);
        // The verdict only decides what happens to the key after the monitor has seen it; the
        // monitor records Escape and A alike.
        return e.key == Qt::Key_Escape ? ui::KeyVerdict::withhold : ui::KeyVerdict::pass;
    });
    // Both panels share one engine, yet a key sent to the other panel's window must not reach this
    // panel's monitor.
    deliver(other->window(), Qt::Key_Escape);
    EXPECT_TRUE(seen.empty());
    deliver(panel->window(), Qt::Key_Escape);
    deliver(panel->window(), Qt::Key_A);
    EXPECT_EQ(seen, (std::vector<int>{Qt::Key_Escape, Qt::Key_A}));

    // Dropping the handle that addKeyMonitor returned removes the monitor, so the third Escape is
    // not recorded and seen stays at 2.
    monitor.reset();
    deliver(panel->window(), Qt::Key_Escape);
    EXPECT_EQ(seen.size(), 2u);
}

// The window is what the panel draws, centred where the whole panel would be:
// with a compositor the card and the room for its own shadow (a compositor's
// shadow then falls around that, not around an empty square), without one the
// card alone, and fades are instant.
TEST_F(Window, ThePanelIsItsCardWithRoomForItsShadowOnlyWhereACompositorDrawsIt) {
    for (bool compositing : {true, false}) {
        SCOPED_TRACE(compositing);
        p.screenList.compositing = compositing;
        auto panel = make();
        ASSERT_TRUE(panel->isValid());
        EXPECT_EQ(panel->fadesAnimate(), compositing);
        // The frame's y counts from the screen's bottom edge: the 560 square at y 346 has its top
        // at 1080 - 346 - 560 = 174, as the whole rectangle below shows.
        panel->setFrame({680, 346, 560, 560}, p.screenList.list[0]);
        const QRect g = panel->window().geometry();
        const QRect whole(680, 1080 - 346 - 560, 560, 560);
        auto* card = panel->window().contentRoot()->findChild<QQuickItem*>("card");
        ASSERT_TRUE(card);
        // With a compositor the window is 460 + 2 * 28 = 516 wide, without one 460.
        const int margin = compositing ? 28 : 0;
        EXPECT_EQ(g.width(), 460 + 2 * margin);
        EXPECT_NEAR(g.height(), card->height() + 2 * margin, 1);
        // The height follows the card, so the window is shorter than the 560 square it is centred
        // in.
        EXPECT_LT(g.height(), 560);
        EXPECT_NEAR(g.center().x(), whole.center().x(), 1);
        EXPECT_NEAR(g.center().y(), whole.center().y(), 1);
        EXPECT_EQ(card->x(), margin) << "the card in the middle of the window";
        EXPECT_EQ(card->y(), margin);
    }
}

TEST_F(Window, TheSwitcherViewDrawsTheRowsAndAClickPicksItsApp) {
    p.apps.apps = {{100, "editor", "Editor"}, {200, "mail", "Mail"}};
    p.windowSystem.add({1, 100, "Editor", "doc", {100, 100, 600, 400}});
    p.windowSystem.add({2, 200, "Mail", "Inbox", {300, 200, 500, 400}});
    hud.setRecentApps(p.apps.apps);
    p.settings.setValue("edgeGap", 8.0);
    windows::WindowResizeService resize{&p};
    windows::SnapPreviewOverlay preview{
        &p.clock, [](windows::SnapPreviewState&) {
            return std::make_unique<test::QuietSnapPreviewSurface>();
        }};
    switching::AppSwitcher switcher{p, hud, resize, preview};
    PanelWindow* window = nullptr;
    switcher.setupHUDPanel([&](switching::HUDState&) {
        auto w = make();
        window = w.get();
        return w;
    });
    // The factory runs lazily, so no window exists until showHUD.
    EXPECT_FALSE(window) << "made at the first show";
    switcher.showHUD();
    ASSERT_TRUE(window);
    // Counts visible items named "row" over the whole item tree, depth first.
    std::function<int(QQuickItem*)> rowsIn = [&](QQuickItem* item) {
        int n = item->objectName() == "row" && item->isVisible() ? 1 : 0;
        for (QQuickItem* child : item->childItems())
            n += rowsIn(child);
        return n;
    };
    auto rows = [&] { return rowsIn(qobject_cast<QQuickItem*>(window->contentRoot())); };
    EXPECT_EQ(rows(), 2);
    // No app matches "zzz", so no row stays visible.
    hud.setSearchText("zzz");
    EXPECT_EQ(rows(), 0);
    hud.setSearchText("");

    // A click picks the row's app without moving the selection first, on the
    // next turn of the event loop: nothing moves inside the row's handler.
    const Rect before = p.windowSystem.find(2)->frame;
    // App id 200 is Mail; until the queued meta-call events are delivered, no frame moves.
    QMetaObject::invokeMethod(window->contentRoot(), "picked", Q_ARG(int, 200));
    EXPECT_EQ(p.windowSystem.find(2)->frame, before);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    // With an edge gap of 8, each half is (1920 - 3 * 8) / 2 = 948 wide and 1080 - 16 = 1064 tall,
    // so Mail sits at x 8 and Editor at 8 + 948 + 8 = 964.
    EXPECT_EQ(p.windowSystem.find(2)->frame, (Rect{8, 8, 948, 1064}));
    EXPECT_EQ(p.windowSystem.find(1)->frame, (Rect{964, 8, 948, 1064}));
}
