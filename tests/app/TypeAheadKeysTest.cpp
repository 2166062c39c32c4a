#include "app/TypeAheadKeys.h"

#include "FakePlatform.h"

#include <QKeyEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

using namespace kelo;
using namespace kelo::app;
using kelo::platform::HeldKey;
using kelo::test::FakePlatform;

namespace {

// A panel's window that writes down the keys it gets: "x" for a press typing x,
// "^x" for its release.
struct PanelWindowStandIn : QWindow {
    QStringList got;
    std::function<void(const QString&)> onKey;
    bool event(QEvent* e) override {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
            auto* k = static_cast<QKeyEvent*>(e);
            const QString seen = (e->type() == QEvent::KeyRelease ? "^" : "") +
                                 (k->text().isEmpty() ? QString::number(k->key()) : k->text());
            got << seen;
            if (onKey)
                onKey(seen);
            return true;
        }
        return QWindow::event(e);
    }
};

HeldKey typed(const char* text, bool press = true) {
    HeldKey k;
    k.press = press;
    k.text = QString::fromUtf8(text);
    k.qtKey = Qt::Key_A + (k.text.isEmpty() ? 0 : k.text[0].toLatin1() - 'a');
    return k;
}

struct TypeAhead : ::testing::Test {
    FakePlatform p;
    TypeAheadKeys keys{p.grabs, p.clock};
    PanelWindowStandIn panel, other;

    void type(std::initializer_list<const char*> texts) {
        for (const char* t : texts)
            p.grabs.playHeldKey(typed(t));
    }
};

} // namespace

TEST_F(TypeAhead, KeysTypedBeforeThePanelsGrabReachItInOrderOnceItHoldsTheKeyboard) {
    ASSERT_TRUE(keys.holdForPanel());
    EXPECT_TRUE(p.grabs.holding);
    type({"l", "e"}); // before the panel even shows
    keys.panelShowing(panel);
    type({"d"});
    p.grabs.playHeldKey(typed("d", false));
    EXPECT_TRUE(panel.got.isEmpty()) << "kept until the window holds the keyboard";

    keys.panelTookKeyboard(panel);
    EXPECT_EQ(panel.got, (QStringList{"l", "e", "d", "^d"}));
    EXPECT_EQ(p.grabs.takeOvers, 1);
    EXPECT_EQ(p.grabs.keyboardReleases, 0) << "the window's grab holds it now";
    // Typed before the window's grab, read only now: straight through.
    type({"g"});
    EXPECT_EQ(panel.got.last(), "g");
    EXPECT_TRUE(other.got.isEmpty());

    keys.panelLetGo(panel);
    EXPECT_FALSE(keys.isHolding());
    type({"z"});
    EXPECT_EQ(panel.got.last(), "g");
}

TEST_F(TypeAhead, APanelSlowToShowAtItsFirstOpeningStillGetsTheKeys) {
    ASSERT_TRUE(keys.holdForPanel());
    type({"m", "a"});
    // Its window and view are being made: nearly the whole wait goes by.
    p.clock.advance(TypeAheadKeys::kPanelWait - std::chrono::milliseconds(1));
    keys.panelShowing(panel);
    type({"i"});
    p.clock.advance(TypeAheadKeys::kPanelWait - std::chrono::milliseconds(1));
    ASSERT_TRUE(keys.isHolding()) << "the wait counts from the panel's show";
    keys.panelTookKeyboard(panel);
    EXPECT_EQ(panel.got, (QStringList{"m", "a", "i"}));
    EXPECT_EQ(p.grabs.keyboardReleases, 0);
}

TEST_F(TypeAhead, AKeyThatClosesThePanelIsTheLastItGets) {
    ASSERT_TRUE(keys.holdForPanel());
    keys.panelShowing(panel);
    type({"x", "\r", "y"});
    panel.onKey = [&](const QString& k) {
        if (k == "\r")
            keys.panelLetGo(panel); // Return picked and hid the panel
    };
    keys.panelTookKeyboard(panel);
    EXPECT_EQ(panel.got, (QStringList{"x", "\r"}));
    EXPECT_FALSE(keys.isHolding());
}

TEST_F(TypeAhead, TheKeyboardGoesBackWhenNoPanelTakesIt) {
    struct Case {
        const char* name;
        std::function<void(TypeAhead&)> then;
    } cases[] = {
        {"the panel hides before its grab",
         [](TypeAhead& t) {
             t.keys.panelShowing(t.panel);
             t.keys.panelLetGo(t.panel);
         }},
        {"no panel within the wait",
         [](TypeAhead& t) {
             t.keys.panelShowing(t.panel); // never exposed
             t.p.clock.advance(TypeAheadKeys::kPanelWait);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int releases = p.grabs.keyboardReleases;
        ASSERT_TRUE(keys.holdForPanel());
        type({"q"});
        c.then(*this);
        EXPECT_EQ(p.grabs.keyboardReleases, releases + 1);
        EXPECT_FALSE(keys.isHolding());
        // A late grab of the window takes nothing over and gets nothing.
        keys.panelTookKeyboard(panel);
        EXPECT_TRUE(panel.got.isEmpty());
        EXPECT_EQ(p.grabs.takeOvers, 0);
        keys.panelLetGo(panel); // and hides again
    }
}

TEST_F(TypeAhead, AnotherPanelsWindowChangesNothing) {
    ASSERT_TRUE(keys.holdForPanel());
    keys.panelShowing(panel);
    // The panel's show hid another one, and that one's grab ended.
    keys.panelLetGo(other);
    keys.panelTookKeyboard(other);
    type({"k"});
    EXPECT_TRUE(keys.isHolding());
    EXPECT_EQ(p.grabs.takeOvers, 0);
    keys.panelTookKeyboard(panel);
    EXPECT_EQ(panel.got, QStringList{"k"});
    EXPECT_TRUE(other.got.isEmpty());
}

TEST_F(TypeAhead, AKeyboardSomeoneElseHoldsIsLeftAloneAndTheirHeldKeysAreNotTaken) {
    p.grabs.keyboardFree = false;
    EXPECT_FALSE(keys.holdForPanel());
    EXPECT_FALSE(keys.isHolding());
    // Kelo's other hold (the drag's list) gets keys too: none are kept for a panel.
    p.grabs.keyboardFree = true;
    ASSERT_TRUE(p.grabs.holdKeyboard());
    type({"e"});
    keys.panelShowing(panel);
    keys.panelTookKeyboard(panel);
    EXPECT_TRUE(panel.got.isEmpty());
    EXPECT_EQ(p.grabs.takeOvers, 0);
}

TEST_F(TypeAhead, APanelThatHoldsTheKeyboardAlreadyKeepsIt) {
    // The panel's action ran, and its window took the keyboard, before the press
    // that showed it was read on the grab path.
    keys.panelShowing(panel);
    keys.panelTookKeyboard(panel);
    EXPECT_FALSE(keys.holdForPanel());
    EXPECT_EQ(p.grabs.keyboardHolds, 0);
    EXPECT_FALSE(keys.isHolding());
    // Once it let go, the next panel's press holds again.
    keys.panelLetGo(panel);
    EXPECT_TRUE(keys.holdForPanel());
    EXPECT_TRUE(p.grabs.holding);
}

TEST_F(TypeAhead, TheHoldHandsOverToTheMappedPanelBeforeItsGrabAndItsKeysReachItInOrder) {
    // The hold belongs to another connection, so the panel's own grab could not
    // succeed while it lasts: the hold gives the panel the focus and ends first.
    ASSERT_TRUE(keys.holdForPanel());
    p.grabs.keptByHold = {typed("x"), typed("x", false), typed("t")};
    keys.panelShowing(panel);
    keys.panelTakingKeyboard(panel);
    EXPECT_EQ(p.grabs.handOvers, (std::vector<std::uint32_t>{std::uint32_t(panel.winId())}));
    EXPECT_FALSE(p.grabs.holding);
    EXPECT_TRUE(panel.got.isEmpty()) << "kept until the window holds the keyboard";
    keys.panelTookKeyboard(panel);
    EXPECT_EQ(panel.got, (QStringList{"x", "^x", "t"}));
    EXPECT_EQ(p.grabs.keyboardReleases, 0);

    // Another window showing meanwhile takes nothing over.
    keys.panelLetGo(panel);
    ASSERT_TRUE(keys.holdForPanel());
    keys.panelShowing(panel);
    keys.panelTakingKeyboard(other);
    EXPECT_EQ(p.grabs.handOvers.size(), 1u);
    EXPECT_TRUE(p.grabs.holding);
}

TEST_F(TypeAhead, AHoldThatLapsedBeforeThePanelCameLeavesItNothingToTakeOver) {
    ASSERT_TRUE(keys.holdForPanel());
    keys.panelShowing(panel);
    p.grabs.keptByHold = {typed("x")};
    // The grabs' own deadline: the keys went to the window in front.
    p.grabs.lapseHold();
    EXPECT_FALSE(keys.isHolding());
    keys.panelTakingKeyboard(panel);
    EXPECT_TRUE(p.grabs.handOvers.empty());
    keys.panelTookKeyboard(panel);
    EXPECT_TRUE(panel.got.isEmpty());
    EXPECT_EQ(p.grabs.keyboardReleases, 0);
    // Once the panel is gone, the next press holds again.
    keys.panelLetGo(panel);
    EXPECT_TRUE(keys.holdForPanel());
}
