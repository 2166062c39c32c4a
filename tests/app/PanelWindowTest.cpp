#include "app/PanelWindow.h"

#include "FakePlatform.h"

#include "switching/HUDState.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>

#include <gtest/gtest.h>

using namespace kelo;
using namespace kelo::app;
using kelo::test::FakePlatform;

namespace {

const QUrl kSwitcher(QStringLiteral("qrc:/kelo/switching/qml/SwitcherHUD.qml"));

struct Window : ::testing::Test {
    FakePlatform p;
    QQmlEngine engine;
    switching::HUDState hud{&p.apps};

    void SetUp() override { p.screenList.setSingle(1920, 1080); }
    std::unique_ptr<PanelWindow> make() {
        return std::make_unique<PanelWindow>(engine, p.screenList, kSwitcher,
                                             QVariantMap{{"hud", QVariant::fromValue(&hud)}},
                                             "App Switcher");
    }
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
    auto monitor = panel->addKeyMonitor([&](const switching::PanelKeyEvent& e) {
        seen.push_back(e.key);
        return e.key == Qt::Key_Escape ? switching::KeyVerdict::withhold
                                       : switching::KeyVerdict::pass;
    });
    deliver(other->window(), Qt::Key_Escape);
    EXPECT_TRUE(seen.empty());
    deliver(panel->window(), Qt::Key_Escape);
    deliver(panel->window(), Qt::Key_A);
    EXPECT_EQ(seen, (std::vector<int>{Qt::Key_Escape, Qt::Key_A}));

    monitor.reset();
    deliver(panel->window(), Qt::Key_Escape);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(Window, WithACompositorThePanelTakesItsFrameElseItShrinksToTheCardAndFadesAreInstant) {
    for (bool compositing : {true, false}) {
        SCOPED_TRACE(compositing);
        p.screenList.compositing = compositing;
        auto panel = make();
        ASSERT_TRUE(panel->isValid());
        EXPECT_EQ(panel->fadesAnimate(), compositing);
        panel->setFrame({680, 346, 560, 560}, p.screenList.list[0]);
        const QRect g = panel->window().geometry();
        if (compositing) {
            EXPECT_EQ(g, QRect(680, 1080 - 346 - 560, 560, 560));
        } else {
            EXPECT_EQ(g.width(), 460);
            EXPECT_LT(g.height(), 560);
            EXPECT_EQ(g.center().x(), QRect(680, 174, 560, 560).center().x());
        }
    }
}
