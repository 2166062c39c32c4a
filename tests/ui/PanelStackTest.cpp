/*
 * Tests that PanelStack keeps shown panels in order and, through each member's callbacks, hands
 * the keyboard to the top one. Dismissing the top gives the keys to the panel under it. Moving on
 * hides every panel underneath. The fixture's three members log each callback. A hide reports back
 * to the stack through `hidden`, and a stack-driven hide goes through the same path.
 */
#include "ui/PanelStack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kelo::ui::PanelExit;
using kelo::ui::PanelStack;

namespace {

// Three panels that record what the stack asks of them; a hide tells the stack.
struct Panels {
    struct Panel {
        bool shown = false;
        bool keys = false;
    };
    PanelStack stack;
    Panel panels[3];
    std::vector<std::string> log;
    PanelStack::Id ids[3] = {};

    Panels() {
        for (int i = 0; i < 3; ++i) {
            PanelStack::Member m;
            m.isShown = [this, i] { return panels[i].shown; };
            m.takeKeyboard = [this, i] {
                panels[i].keys = true;
                log.push_back("take " + std::to_string(i));
            };
            m.letKeyboardGo = [this, i] {
                panels[i].keys = false;
                log.push_back("let go " + std::to_string(i));
            };
            // The stack's hide callback re-enters the fixture's `hide`, so the stack is told of
            // each panel it closes.
            m.hide = [this, i] { hide(i, PanelExit::dismissed); };
            ids[i] = stack.add(std::move(m));
        }
    }
    // The stack is told before the panel is marked shown, while the previous top still holds the
    // keys to let go of.
    void show(int i) {
        stack.showing(ids[i]);
        panels[i].shown = panels[i].keys = true;
    }
    void hide(int i, PanelExit exit) {
        // Ignores a panel that is already hidden. Without this, hides the stack causes and hides
        // the test does explicitly would each log and report the same panel twice.
        if (!panels[i].shown)
            return;
        panels[i].shown = panels[i].keys = false;
        log.push_back("hide " + std::to_string(i));
        stack.hidden(ids[i], exit);
    }
};

} // namespace

// Each new top makes only the previous top let go of the keys. Hiding the top hands the keys to
// the panel under it. Hiding a panel below the top leaves the keys where they are.
TEST(PanelStack, OnlyTheTopPanelHoldsTheKeysAndTheOneUnderTakesThemBack) {
    Panels p;
    p.show(0);
    p.show(1);
    p.show(2);
    EXPECT_EQ(p.log, (std::vector<std::string>{"let go 0", "let go 1"}));
    p.log.clear();
    p.hide(2, PanelExit::dismissed);
    EXPECT_EQ(p.log, (std::vector<std::string>{"hide 2", "take 1"}));
    p.log.clear();
    p.hide(0, PanelExit::dismissed); // one under the top goes: the top keeps its keys
    EXPECT_EQ(p.log, (std::vector<std::string>{"hide 0"}));
    p.log.clear();
    p.hide(1, PanelExit::dismissed);
    EXPECT_EQ(p.log, (std::vector<std::string>{"hide 1"}));
    EXPECT_TRUE(p.stack.order().empty());
}

// A `movedOn` exit hides the remaining panels from the top down, and none of them takes the keys.
TEST(PanelStack, GoingOnToAnotherAppClosesEveryPanelUnderAndNoneTakesTheKeys) {
    Panels p;
    p.show(0);
    p.show(1);
    p.show(2);
    p.log.clear();
    p.hide(2, PanelExit::movedOn);
    EXPECT_EQ(p.log, (std::vector<std::string>{"hide 2", "hide 1", "hide 0"}));
    EXPECT_TRUE(p.stack.order().empty());
}

// Showing panel 2 makes only the then-top panel 1 let go. The hides that follow do not hand keys
// back, because panel 2 is already on top. `hideAll` then hides from the top down: first panel 0,
// shown last, then panel 2.
TEST(PanelStack, APanelOpeningClosesOthersWithoutHandingThemTheKeys) {
    Panels p;
    p.show(0);
    p.show(1);
    p.log.clear();
    // Panel 2 opens and, on its way, hides the two under it.
    p.stack.showing(p.ids[2]);
    p.hide(1, PanelExit::dismissed);
    p.hide(0, PanelExit::dismissed);
    p.panels[2].shown = true;
    EXPECT_EQ(p.log, (std::vector<std::string>{"let go 1", "hide 1", "hide 0"}));
    EXPECT_EQ(p.stack.order(), (std::vector<PanelStack::Id>{p.ids[2]}));

    p.show(0);
    p.log.clear();
    p.stack.hideAll();
    EXPECT_EQ(p.log, (std::vector<std::string>{"hide 0", "hide 2"}));
    EXPECT_TRUE(p.stack.order().empty());
}
