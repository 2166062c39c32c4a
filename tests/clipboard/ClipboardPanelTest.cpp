/*
 * Exercises the clipboard history panel against a fake platform: which keys it withholds or passes
 * on, where it is placed, how a pick writes the clipboard and then pastes back into the window
 * remembered at show time, which paste keys a window class gets, thumbnail sizing, and when the
 * row model is rebuilt. The Panel fixture gives one 1920x1080 screen, an active editor window 1
 * and a Kelo-owned window 2. It creates the panel with a factory that makes a FakePanelSurface.
 * Fades and paste delays run on the fake clock, so each test advances it instead of waiting.
 */
#include "ClipboardFixture.h"
#include "FakePanelSurface.h"

#include "clipboard/ClipboardPanel.h"
#include "clipboard/ClipboardThumbnails.h"
#include "clipboard/PasteBack.h"
#include "clipboard/PasteKeys.h"

using namespace kelo;
using namespace kelo::test;
using clipboard::ClipboardPanel;
using clipboard::PasteBack;
using ui::KeyVerdict;
using ui::PanelKeyEvent;

namespace {

class Panel : public ClipboardFixture {
protected:
    std::unique_ptr<ClipboardPanel> panel;
    // Non-owning; the surface factory sets it, so it stays null until a show has made the surface.
    FakePanelSurface* surface = nullptr;
    // The view the panel's surface shows, given to it when the first show makes it.
    QObject* viewRoot = nullptr;
    // Counts onShow calls, so a test can check that one show fires it exactly once.
    int shows = 0;

    void SetUp() override {
        ClipboardFixture::SetUp();
        platform.screenList.setSingle(1920, 1080);
        platform.windowSystem.add({1, 101, "Editor", "doc", {100, 100, 600, 400}});
        // Window 2 belongs to Kelo's own process; activating it lets a test check that a pick made
        // from there only copies.
        platform.windowSystem.add(
            {2, platform.apps.ownProcess, "Kelo", "Settings", {0, 0, 10, 10}});
        platform.windowSystem.setActive(1);
        panel = std::make_unique<ClipboardPanel>(platform, *service);
        panel->onShow = [this] { ++shows; };
        // The factory keeps a raw pointer to the surface it hands over so tests can read its frame
        // later; viewRoot is read when the factory runs, so a test must set it before the first
        // show.
        panel->setupClipboardPanel(
            [this](clipboard::ClipboardService&, clipboard::ClipboardHistoryModel&) {
                auto s = std::make_unique<FakePanelSurface>();
                s->root = viewRoot;
                surface = s.get();
                return s;
            });
    }

    // Writes entries straight into the store rather than through copies. Each is 1 ms newer than
    // the last, so "entry n-1" is the newest; with two entries, row 0 is "entry 1" and row 1 is
    // "entry 0".
    void addEntries(int n) {
        for (int i = 0; i < n; ++i) {
            platform.clock.advance(std::chrono::milliseconds(1));
            context().insert(std::make_unique<store::ClipboardItem>(
                store::ClipboardItem::Kind::Text, QString("entry %1").arg(i), std::nullopt,
                QList<QByteArray>{}, std::nullopt, std::nullopt));
        }
        // One save commits all n inserts together.
        context().save();
    }

    KeyVerdict key(int k) { return panel->handleClipboardKey(PanelKeyEvent{k, {}, false}); }
    // Shown, once any fade-out has had its time.
    bool shownAfterFade() {
        // 200 ms lets a close finish fading before isShown is read.
        platform.clock.advance(std::chrono::milliseconds(200));
        return panel->isShown();
    }
};

} // namespace

TEST_F(Panel, ArrowsWrapOverTheVisibleRowsAndAreWithheldEvenWhenEmpty) {
    panel->showClipboardPanel();
    EXPECT_EQ(key(Qt::Key_Down), KeyVerdict::withhold);
    EXPECT_EQ(key(Qt::Key_Up), KeyVerdict::withhold);
    EXPECT_EQ(service->selectedIndex(), 0);
    EXPECT_EQ(key(Qt::Key_A), KeyVerdict::pass) << "typing reaches the search field";
    EXPECT_EQ(key(Qt::Key_Return), KeyVerdict::withhold);
    EXPECT_FALSE(shownAfterFade()) << "Return with nothing to pick closes the panel";
    EXPECT_TRUE(platform.clipboardFake.writes.empty());

    addEntries(100);
    panel->showClipboardPanel();
    // With 100 entries, Up from row 0 wraps to row 59, the last visible row, so only 60 of the 100
    // are shown; Down from 59 wraps back to 0.
    struct Step {
        int key;
        int selected;
    } steps[] = {{Qt::Key_Up, 59}, {Qt::Key_Down, 0}, {Qt::Key_Down, 1}, {Qt::Key_Up, 0}};
    for (const auto& s : steps) {
        EXPECT_EQ(key(s.key), KeyVerdict::withhold);
        EXPECT_EQ(service->selectedIndex(), s.selected);
    }
    service->setSearchText("entry 9"); // entry 9 and 90…99
    // The filter leaves 11 rows, entry 9 and entries 90 to 99; the selection was reset to row 0,
    // so Up wraps to row 10.
    EXPECT_EQ(key(Qt::Key_Up), KeyVerdict::withhold);
    EXPECT_EQ(service->selectedIndex(), 10) << "typing moved the selection back to the first row";
    EXPECT_EQ(key(Qt::Key_Escape), KeyVerdict::withhold);
    EXPECT_FALSE(shownAfterFade());
}

TEST_F(Panel, WhileAPopupIsOpenEveryKeyIsItsOwn) {
    addEntries(2);
    QObject view;
    viewRoot = &view;
    panel->showClipboardPanel();
    view.setProperty("popupOpen", true); // the row menu or the clear confirmation
    for (int k : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Down, Qt::Key_Up})
        EXPECT_EQ(key(k), KeyVerdict::pass) << k;
    EXPECT_TRUE(shownAfterFade());
    EXPECT_TRUE(platform.clipboardFake.writes.empty()) << "Return answered the popup, not a row";
    EXPECT_EQ(service->selectedIndex(), 0);

    // Once the popup is closed, Escape belongs to the panel again and hides it.
    view.setProperty("popupOpen", false);
    EXPECT_EQ(key(Qt::Key_Escape), KeyVerdict::withhold);
    EXPECT_FALSE(shownAfterFade());
}

TEST_F(Panel, PastesIntoATerminalWithCtrlShiftV) {
    addEntries(1);
    platform.windowSystem.add({3, 303, "Terminal", "sh", {0, 0, 600, 400}}).windowClass =
        "Xfce4-terminal";
    // The terminal's class gets Control+Shift+V and the editor plain Control+V; the same entry is
    // picked for each target in turn.
    struct Case {
        platform::WindowId target;
        platform::PasteKeys keys;
    } cases[] = {{3, platform::PasteKeys::controlShiftV}, {1, platform::PasteKeys::controlV}};
    for (const auto& c : cases) {
        platform.windowSystem.setActive(c.target);
        panel->showClipboardPanel();
        key(Qt::Key_Return);
        // 300 ms is past the paste delay, which the picking test places between 240 and 280 ms.
        platform.clock.advance(std::chrono::milliseconds(300));
        ASSERT_FALSE(platform.keys.pasteKeys.empty());
        EXPECT_EQ(platform.keys.pastes.back(), c.target);
        EXPECT_EQ(platform.keys.pasteKeys.back(), c.keys) << c.target;
    }
}

// The listed terminal classes match regardless of case; XTerm, other apps, an empty class and no
// class all fall back to Control+V.
TEST(PasteKeys, CtrlShiftVOnlyForTerminalsThatPasteThatWay) {
    using platform::PasteKeys;
    struct Case {
        std::optional<QString> windowClass;
        PasteKeys keys;
    } cases[] = {
        {"Xfce4-terminal", PasteKeys::controlShiftV},
        {"xfce4-terminal", PasteKeys::controlShiftV},
        {"Gnome-terminal", PasteKeys::controlShiftV},
        {"konsole", PasteKeys::controlShiftV},
        {"XTerm", PasteKeys::controlV},
        {"Gedit", PasteKeys::controlV},
        {"", PasteKeys::controlV},
        {std::nullopt, PasteKeys::controlV},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clipboard::pasteKeysForClass(c.windowClass), c.keys)
            << c.windowClass.value_or("none").toStdString();
}

TEST_F(Panel, ReturnBeyondTheVisibleRowsClosesWithoutPasting) {
    addEntries(3);
    panel->showClipboardPanel();
    // Index 7 lies past the three rows, so Enter has no entry to paste.
    service->setSelectedIndex(7);
    EXPECT_EQ(key(Qt::Key_Enter), KeyVerdict::withhold);
    EXPECT_FALSE(shownAfterFade());
    EXPECT_TRUE(platform.clipboardFake.writes.empty());
}

TEST_F(Panel, ShowsAboveCentreOverTheWindowTheUserIsIn) {
    panel->showClipboardPanel();
    EXPECT_EQ(shows, 1) << "the switcher is closed first";
    ASSERT_TRUE(surface->frame);
    // The 552-wide frame is centred across 1920, so x is (1920 − 552) / 2 = 684; y is the centred
    // (1080 − 560) / 2 = 260 shifted by 6% of the screen height, 64.8.
    EXPECT_EQ(*surface->frame, (Rect{684, 260 + 0.06 * 1080, 552, 560}));
    // The window active at show time, window 1, is remembered as the paste target.
    EXPECT_EQ(panel->returnWindow(), std::optional<platform::WindowId>(1));
    EXPECT_TRUE(service->focusSearch());
    // The key monitor exists only while the panel is shown.
    EXPECT_TRUE(panel->panel()->hasKeyMonitor());
    panel->hideClipboardPanel();
    EXPECT_FALSE(panel->panel()->hasKeyMonitor());
}

TEST_F(Panel, PickingPastesIntoTheRememberedWindowOnceItIsActive) {
    addEntries(2);
    panel->showClipboardPanel();
    platform.windowSystem.setActive(std::nullopt); // the panel has the focus now
    // Down moves the selection from row 0, "entry 1", to row 1, "entry 0", which Return then
    // writes.
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    ASSERT_EQ(platform.clipboardFake.writes.size(), 1u);
    EXPECT_EQ(platform.clipboardFake.writes[0].text, std::optional<QString>("entry 0"));
    // The pick writes the clipboard and raises window 1 at once; the keystroke waits for that
    // window to become active and then for the delay.
    EXPECT_EQ(platform.windowSystem.raised, std::vector<platform::WindowId>{1});
    platform.windowSystem.setActive(1);
    platform.clock.advance(std::chrono::milliseconds(240));
    // No paste after 240 ms but one after 280 ms puts the delay between the two.
    EXPECT_TRUE(platform.keys.pastes.empty()) << "not before a quarter second";
    platform.clock.advance(std::chrono::milliseconds(40));
    EXPECT_EQ(platform.keys.pastes, std::vector<platform::WindowId>{1});
}

TEST_F(Panel, WithKelosOwnWindowInFrontAPickOnlyCopies) {
    addEntries(1);
    platform.windowSystem.setActive(2);
    panel->showClipboardPanel();
    // Kelo's own window is never remembered as a return target.
    EXPECT_FALSE(panel->returnWindow());
    key(Qt::Key_Return);
    EXPECT_EQ(platform.clipboardFake.writes.size(), 1u);
    // Two seconds is far past the paste delay, so the lack of a raise and of a paste is final.
    platform.clock.advance(std::chrono::seconds(2));
    EXPECT_TRUE(platform.windowSystem.raised.empty());
    EXPECT_TRUE(platform.keys.pastes.empty());
}

TEST_F(Panel, APasteGoesOnlyIntoTheVerifiedTargetWithNoModifierHeld) {
    // PasteBack is driven directly here; result starts true, so each false proves finished was
    // emitted with false.
    PasteBack& paste = panel->pasteBack();
    bool result = true;
    QObject::connect(&paste, &PasteBack::finished, [&](bool pasted) { result = pasted; });

    // Another window stays in front: nothing is pasted anywhere.
    platform.windowSystem.setActive(2);
    platform.windowSystem.raised.clear();
    paste.start(1);
    // Reactivating window 2 undoes the fake raise, so the target never comes to the front, and
    // within 1100 ms PasteBack gives up.
    platform.windowSystem.setActive(2);
    platform.clock.advance(std::chrono::milliseconds(1100));
    EXPECT_FALSE(result);
    EXPECT_FALSE(paste.isPending());
    EXPECT_TRUE(platform.keys.pastes.empty());

    // A modifier still held delays the paste until it is released.
    platform.keys.held = true;
    paste.start(1); // the fake raise makes it active
    platform.clock.advance(std::chrono::milliseconds(600));
    EXPECT_TRUE(platform.keys.pastes.empty());
    platform.keys.held = false;
    // Once the modifier is released, the paste follows within 40 ms.
    platform.clock.advance(std::chrono::milliseconds(40));
    EXPECT_TRUE(result);
    EXPECT_EQ(platform.keys.pastes, std::vector<platform::WindowId>{1});

    // A window that has gone gets nothing.
    paste.start(99);
    // Window 99 does not exist, so finished(false) arrives without any clock time passing.
    EXPECT_FALSE(result);
}

TEST(ClipboardThumbnails, AreCappedInHeightAndWidth) {
    // Encodes a solid w by h image as PNG bytes.
    auto bytes = [](int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return out;
    };
    struct Case {
        int w, h;
        QSize expected;
    } cases[] = {
        {1000, 2000, QSize(44, 88)},
        {20000, 80, QSize(352, 1)},
        {40, 1, QSize(40, 1)},
        {60, 60, QSize(60, 60)},
    };
    // Height is capped at 88 and width at 352, keeping the aspect ratio: 1000x2000 scales by
    // 88/2000 to 44x88, and 20000x80 scales by 352/20000 to 352x1. The two small images keep their
    // size.
    for (const auto& c : cases)
        EXPECT_EQ(clipboard::ClipboardThumbnails::make(bytes(c.w, c.h)).size(), c.expected)
            << c.w << "x" << c.h;
    // Bytes that do not decode give a null thumbnail.
    EXPECT_TRUE(clipboard::ClipboardThumbnails::make("not an image").isNull());
}

TEST_F(Panel, RowsAreRebuiltForNewEntriesWhileShownAndNotWhileHidden) {
    auto& model = panel->model();
    // Every change of the rows: built again, or rows inserted or removed.
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&] { ++resets; });
    addEntries(3);
    service->reload(); // as a recorded copy does
    EXPECT_EQ(resets, 0) << "a hidden panel's rows are not rebuilt";

    panel->showClipboardPanel();
    EXPECT_EQ(model.count(), 3) << "showing builds what it missed";
    resets = 0;
    addEntries(1);
    service->reload();
    EXPECT_EQ(model.count(), 4) << "a shown panel follows every copy";
    EXPECT_GE(resets, 1);

    // Escape hides the panel; while it is hidden, copies leave the model alone until the next show
    // catches up, here to 3 + 1 + 2 = 6 rows.
    ASSERT_EQ(key(Qt::Key_Escape), KeyVerdict::withhold);
    ASSERT_FALSE(shownAfterFade());
    resets = 0;
    addEntries(2);
    service->reload();
    EXPECT_EQ(resets, 0);
    panel->showClipboardPanel();
    EXPECT_EQ(model.count(), 6);
}
