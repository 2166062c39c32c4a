// Key texts and the paste key follow the keyboard's layout: combinations are key
// positions, named by what the layout of the moment gives there, and the paste
// presses the key that the window's toolkit reads as V.

#include "app/CommandLine.h"
#include "app/KeyCombo.h"
#include "app/ShortcutStore.h"

#include "FakePlatform.h"
#include "KeyboardLayouts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kelo;
using namespace kelo::app;
using namespace kelo::test::layouts;
using platform::KeyboardLayoutTable;

namespace {

struct Layout {
    const char* name;
    std::vector<Group> groups;
    int active = 0;
};

// Positions: 8 C, 9 V, 47 ".", 43 ",", 44 "/", 19 "2", 27 "-", 33 "[", 36 Return,
// 49 Space, 123 Left, 1094 a key outside the named positions (X keycode 94).
struct KeyTextCase {
    Layout layout;
    std::int64_t position;
    const char* text;
};

void PrintTo(const KeyTextCase& c, std::ostream* os) {
    *os << c.layout.name << " position " << c.position;
}

class KeyText : public ::testing::TestWithParam<KeyTextCase> {};

TEST_P(KeyText, NamesWhatTheLayoutGivesThePosition) {
    KeyboardLayoutTable layout;
    layout.set(GetParam().layout.groups, GetParam().layout.active);
    EXPECT_EQ(KeyCombo::keyName(GetParam().position, &layout).toStdString(), GetParam().text);
}

const Layout kNone{"no layout known", {}};
const Layout kUs{"us", {us()}};
const Layout kDvorak{"us(dvorak)", {dvorak()}};
const Layout kFr{"fr", {fr()}};
const Layout kDe{"de", {de()}};
const Layout kUsRuOnRu{"us,ru with ru active", {us(), ru()}, 1};
const Layout kRuUs{"ru,us with ru active", {ru(), us()}, 0};
const Layout kDvorakRuOnRu{"us(dvorak),ru with ru active", {dvorak(), ru()}, 1};
const Layout kRu{"ru alone", {ru()}};
const Layout kUsDvorakOnDvorak{"us,us(dvorak) with dvorak active", {us(), dvorak()}, 1};
const Layout kGr{"gr alone", {gr()}};

INSTANTIATE_TEST_SUITE_P(
    Layouts, KeyText,
    ::testing::Values(
        // With no layout known (no keyboard read), the US keycaps.
        KeyTextCase{kNone, 8, "C"}, KeyTextCase{kNone, 47, "."},
        KeyTextCase{kNone, 1094, "Key 1094"}, KeyTextCase{kUs, 8, "C"},
        KeyTextCase{kUs, 36, "Return"}, KeyTextCase{kUs, 49, "Space"}, KeyTextCase{kUs, 123, "←"},
        // Dvorak: the C position is the key labelled J, V's is K, "."'s is V.
        KeyTextCase{kDvorak, 8, "J"}, KeyTextCase{kDvorak, 9, "K"}, KeyTextCase{kDvorak, 47, "V"},
        KeyTextCase{kDvorak, 36, "Return"},
        // AZERTY: "." and "," are the keys labelled ":" and ";"; a dead key shows its
        // accent; a letter shows in capitals.
        KeyTextCase{kFr, 47, ":"}, KeyTextCase{kFr, 43, ";"}, KeyTextCase{kFr, 33, "^"},
        KeyTextCase{kFr, 19, "É"}, KeyTextCase{kFr, 12, "A"},
        // A letter without a single capital stays as it is.
        KeyTextCase{kDe, 27, "ß"}, KeyTextCase{kDe, 33, "Ü"},
        // A Latin group beside another script: letters are named as toolkits read
        // shortcuts, from the Latin group; signs the active group gives stay its own.
        KeyTextCase{kUsRuOnRu, 8, "C"}, KeyTextCase{kUsRuOnRu, 47, "."},
        KeyTextCase{kUsRuOnRu, 44, "."}, KeyTextCase{kRuUs, 8, "C"},
        KeyTextCase{kDvorakRuOnRu, 8, "J"}, KeyTextCase{kUsDvorakOnDvorak, 8, "J"},
        // No Latin group at all: the layout's own letters.
        KeyTextCase{kRu, 8, "С"}, KeyTextCase{kGr, 9, "Ω"}),
    [](const auto& info) { return std::to_string(info.index); });

struct PasteCase {
    Layout layout;
    std::int64_t position;
};

void PrintTo(const PasteCase& c, std::ostream* os) {
    *os << c.layout.name;
}

class PasteKey : public ::testing::TestWithParam<PasteCase> {};

TEST_P(PasteKey, IsTheKeyTheToolkitReadsAsV) {
    KeyboardLayoutTable layout;
    layout.set(GetParam().layout.groups, GetParam().layout.active);
    EXPECT_EQ(platform::shortcutPosition(layout, QLatin1Char('v'), 9), GetParam().position);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PasteKey,
    ::testing::Values(PasteCase{kNone, 9}, PasteCase{kUs, 9}, PasteCase{kDvorak, 47},
                      PasteCase{kFr, 9},
                      // The active group has no V: the key giving V in the first group
                      // that has one (toolkits read Control with it as Control+V).
                      PasteCase{kUsRuOnRu, 9}, PasteCase{kRuUs, 9}, PasteCase{kDvorakRuOnRu, 47},
                      // Two Latin groups: the active one's V.
                      PasteCase{kUsDvorakOnDvorak, 47},
                      // No V anywhere: where a US keyboard has it.
                      PasteCase{kRu, 9}, PasteCase{kGr, 9}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(KeyTextOfAPlatform, FollowsTheLayoutItRunsOn) {
    test::FakePlatform p;
    ShortcutStore store(p.settings);
    const KeyCombo center = store.combo(HotkeyAction::snapCenter);
    EXPECT_EQ(center.displayString().toStdString(), "Ctrl+Alt+Super+C");
    p.layout.set({dvorak()});
    EXPECT_EQ(center.displayString().toStdString(), "Ctrl+Alt+Super+J");
    p.layout.set({fr()});
    EXPECT_EQ(store.combo(HotkeyAction::shrinkWindow).displayString().toStdString(),
              "Ctrl+Alt+Super+:");
    EXPECT_EQ(store.combo(HotkeyAction::growWindow).displayString().toStdString(),
              "Ctrl+Alt+Super+;");
    // The stored map stays positions.
    EXPECT_EQ(store.combo(HotkeyAction::shrinkWindow).keyCode, 47);
}

} // namespace

namespace {

TEST(KeyTextOfTheHelp, NamesTheDefaultsAsTheLayoutLabelsTheirKeys) {
    KeyboardLayoutTable layout;
    layout.set({dvorak()});
    const QString help = answerCommandLine({"--help"}, "1.2.3", &layout).out;
    EXPECT_TRUE(help.contains("Alt+Super+K for the clipboard history")) << help.toStdString();
    const QString us = answerCommandLine({"--help"}, "1.2.3").out;
    EXPECT_TRUE(us.contains("Alt+Super+V for the clipboard history")) << us.toStdString();
}

} // namespace
