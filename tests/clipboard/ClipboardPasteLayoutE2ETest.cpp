// The history's paste keystroke in other keyboard layouts: kelo presses the key that
// the window's toolkit reads as Control+V, so the entry arrives in a Qt window (which
// pastes on what Qt reads as Paste, as its text fields do) on Dvorak, and in the
// Russian group of "us,ru" (where toolkits read shortcuts in the Latin group); and in
// a GTK terminal, which pastes on Ctrl+Shift+V.

#include "ClipboardE2EFixture.h"
#include "KeloWindows.h"

#include <QFile>

using namespace kelo;
using namespace kelo::e2e;

namespace {

struct PasteLayout {
    const char* name;
    QStringList setxkbmap;
    // The key of the first group at V's US position, which opens the history.
    const char* historyKey;
    // The group locked once the history is open (as a layout switcher would).
    int group;
    // The key the window must receive with Control, and the group it is typed in.
    int keycode;
};

void PrintTo(const PasteLayout& l, std::ostream* os) {
    *os << l.name;
}

} // namespace

class PasteLayoutE2E : public ClipboardE2E, public ::testing::WithParamInterface<PasteLayout> {};

TEST_P(PasteLayoutE2E, TheEntryArrivesAndTheWindowReadsControlV) {
    const PasteLayout& l = GetParam();
    ASSERT_TRUE(desktop->run("setxkbmap", l.setxkbmap).ok()) << l.name;

    ClientOptions o;
    o.title = "Qt Paste Target";
    o.wmClass = "QtPasteTarget";
    o.qtWindow = true;
    o.logKeys = true;
    o.logPastes = true;
    o.position = {{600, 200}};
    auto target = openClient(o);
    ASSERT_TRUE(target);

    ASSERT_TRUE(desktop->setClipboard("pasted in another layout"));
    ASSERT_TRUE(savedNewest("text|pasted in another layout|QtPasteTarget")) << describeSaved();
    ASSERT_TRUE(desktop->activate(target->window()));

    const QString open = QStringLiteral("alt+super+") + QLatin1String(l.historyKey);
    ASSERT_TRUE(desktop->xdotool({"key", open}));
    ASSERT_TRUE(awaitKeloWindow(*desktop, "Clipboard History"));
    ASSERT_TRUE(waitUntil([&] { return desktop->probe().activeWindow() != target->window(); }, 5s))
        << "the panel takes the keyboard";
    ASSERT_EQ(desktop->probe().lockKeyboardGroup(l.group), l.group);

    ASSERT_TRUE(desktop->xdotool({"key", "Return"}));
    ASSERT_TRUE(waitUntil([&] { return !target->pasteLog().isEmpty(); }, 10s))
        << "keys the window got:\n"
        << target->keyLog().join('\n').toStdString() << "\n"
        << kelo->stderrText().toStdString();
    EXPECT_EQ(target->pasteLog().value(0), "paste active=1 text=pasted in another layout");
    // Control (state 4) in the locked group (bits 13 and 14) with the key chosen.
    const QString keystroke = QStringLiteral("keypress keycode=%1 state=%2 qt=Ctrl+V")
                                  .arg(l.keycode)
                                  .arg(4 | (l.group << 13));
    EXPECT_TRUE(target->keyLog().contains(keystroke))
        << "wanted " << keystroke.toStdString() << ", got:\n"
        << target->keyLog().join('\n').toStdString();
}

// A GTK terminal pastes on Ctrl+Shift+V, which it reads through GTK's own matching.
TEST_P(PasteLayoutE2E, ATerminalGetsTheEntryWithItsPasteKeys) {
    if (!QFile::exists(QStringLiteral("/usr/bin/xfce4-terminal")))
        GTEST_SKIP() << "xfce4-terminal is not installed";
    const PasteLayout& l = GetParam();
    ASSERT_TRUE(desktop->run("setxkbmap", l.setxkbmap).ok()) << l.name;
    ASSERT_TRUE(desktop->setClipboard("echo pasted in another layout"));
    ASSERT_TRUE(savedNewest("text|echo pasted in another layout|SourceApp")) << describeSaved();

    auto terminal = startRecordingTerminal();
    ASSERT_TRUE(terminal) << "the terminal did not come up";

    const QString open = QStringLiteral("alt+super+") + QLatin1String(l.historyKey);
    ASSERT_TRUE(desktop->xdotool({"key", "--delay", "0", open}));
    ASSERT_TRUE(awaitKeloWindow(*desktop, "Clipboard History"));
    ASSERT_TRUE(waitUntil([&] { return desktop->probe().activeWindow() != terminal->window; }, 5s));
    ASSERT_EQ(desktop->probe().lockKeyboardGroup(l.group), l.group);
    ASSERT_TRUE(desktop->xdotool({"key", "--delay", "0", "Return"}));
    auto typed = [&] { return terminal->typed(); };
    // The terminal may see the keys that opened the panel too (ESC and a letter).
    EXPECT_TRUE(waitUntil([&] { return typed().endsWith("echo pasted in another layout"); }, 10s))
        << "the terminal received: " << typed().toHex().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Clipboard, PasteLayoutE2E,
    ::testing::Values(
        // V is the key a US keyboard has "." on (keycode 60).
        PasteLayout{"Dvorak", {"-layout", "us", "-variant", "dvorak"}, "k", 0, 60},
        // The Russian group has no V: the key giving V in the US group (keycode 55).
        PasteLayout{"UsRuOnRu", {"-layout", "us,ru"}, "v", 1, 55},
        // The same with a Dvorak first group: its V key (keycode 60).
        PasteLayout{"DvorakRuOnRu", {"-layout", "us,ru", "-variant", "dvorak,"}, "k", 1, 60},
        // Two Latin groups: the active one's V (Dvorak's, keycode 60), not the first's.
        PasteLayout{"UsDvorakOnDvorak", {"-layout", "us,us", "-variant", ",dvorak"}, "v", 1, 60}),
    [](const auto& info) { return std::string(info.param.name); });

// kelo --help names the history's key as the layout labels it: on Dvorak the key at
// V's US position is the one labelled K.
TEST_F(ClipboardE2E, TheHelpNamesTheHistorysKeyAsTheLayoutLabelsIt) {
    const QString needle = QStringLiteral("%1 for the clipboard history");
    RunResult us = desktop->run(KeloApp::binaryPath(), {"--help"});
    ASSERT_TRUE(us.ok());
    EXPECT_TRUE(QString::fromUtf8(us.out).contains(needle.arg("Alt+Super+V"))) << us.out.data();
    ASSERT_TRUE(desktop->run("setxkbmap", {"-layout", "us", "-variant", "dvorak"}).ok());
    RunResult dvorak = desktop->run(KeloApp::binaryPath(), {"--help"});
    ASSERT_TRUE(dvorak.ok());
    EXPECT_TRUE(QString::fromUtf8(dvorak.out).contains(needle.arg("Alt+Super+K")))
        << dvorak.out.data();
}
