// The real kelo's clipboard history panel, driven by clicks and keys: the search
// field takes typing again after a row-menu action, Escape with the row menu open
// closes only the menu, Return in the clear confirmation answers its default
// button, and a pick pastes into a terminal with the terminal's own paste keys.

#include "AccessibleUi.h"
#include "ClipboardE2EFixture.h"
#include "KeloWindows.h"

#include "store/ClipboardItem.h"

#include <QFile>

using namespace kelo;
using namespace kelo::e2e;

namespace {

// Places in the panel's card (without a compositor the panel's window is its card),
// from the top-left: the first row, and the "Clear…" button in the footer.
constexpr int kRowX = 200, kFirstRowY = 91;
constexpr int kClearFromRight = 34, kClearFromBottom = 24;

} // namespace

class ClipboardPanelE2E : public ClipboardE2E {
protected:
    std::optional<XRect> card;

    // Two entries, "beta entry" (newest, the first row) and "alpha entry", and the
    // panel open over the source window.
    void openPanelWithTwoEntries() {
        ASSERT_TRUE(desktop->setClipboard("alpha entry"));
        ASSERT_TRUE(savedNewest("text|alpha entry|SourceApp")) << describeSaved();
        ASSERT_TRUE(desktop->setClipboard("beta entry"));
        ASSERT_TRUE(savedNewest("text|beta entry|SourceApp")) << describeSaved();
        ASSERT_TRUE(desktop->activate(source->window()));
        ASSERT_TRUE(desktop->xdotool({"key", "--delay", "0", "alt+super+v"}));
        card = awaitKeloWindow(*desktop, "Clipboard History");
        ASSERT_TRUE(card) << "the panel did not open";
        ASSERT_TRUE(
            waitUntil([&] { return desktop->probe().activeWindow() != source->window(); }, 5s))
            << "the panel takes the keyboard";
    }

    bool clickAt(int x, int y, int button = 1) {
        return desktop->xdotool({"mousemove", QString::number(card->x + x),
                                 QString::number(card->y + y), "click", QString::number(button)});
    }
    bool rightClickFirstRow() { return clickAt(kRowX, kFirstRowY, 3); }

    // Typing "alpha" leaves one row, and Return pastes it: the proof that the
    // field took the letters.
    void typeAlphaAndPick() {
        ASSERT_TRUE(desktop->xdotool({"type", "--delay", "0", "alpha"}));
        ASSERT_TRUE(desktop->xdotool({"key", "--delay", "0", "Return"}));
        ASSERT_TRUE(waitUntil([&] { return !source->pasteLog().isEmpty(); }, 10s))
            << kelo->stderrText().toStdString();
        EXPECT_EQ(source->pasteLog().value(0), "paste active=1 text=alpha entry");
    }
};

// A row-menu action, and where its item lies below the pointer, where the menu opens.
struct MenuAction {
    const char* name;
    int itemY;
    bool pins; // else it copies
};
void PrintTo(const MenuAction& a, std::ostream* os) {
    *os << a.name;
}

class RowMenuActionE2E : public ClipboardPanelE2E,
                         public ::testing::WithParamInterface<MenuAction> {};

TEST_P(RowMenuActionE2E, LeavesTheSearchFieldTakingTyping) {
    openPanelWithTwoEntries();
    ASSERT_TRUE(rightClickFirstRow());
    ASSERT_TRUE(logSays(clipboard::logtext::kPopupOpened)); // the menu, under the pointer
    ASSERT_TRUE(desktop->xdotool(
        {"mousemove_relative", "--", "30", QString::number(GetParam().itemY), "click", "1"}));
    ASSERT_TRUE(logSays(clipboard::logtext::kPopupClosed));
    if (!GetParam().pins) {
        ASSERT_TRUE(waitUntil([&] { return desktop->clipboard() == "beta entry"; }, 5s))
            << "Copy wrote the entry";
    }
    typeAlphaAndPick();
    if (GetParam().pins) {
        ASSERT_TRUE(kelo->stop());
        store::Persistence persistence({storeFolder(), {}});
        auto items = persistence.context().fetchClipboardItems();
        ASSERT_EQ(items.size(), 2);
        EXPECT_EQ(items[0]->text(), std::optional<QString>("beta entry"));
        EXPECT_TRUE(items[0]->isPinned()) << "Pin pinned the row";
    }
}

INSTANTIATE_TEST_SUITE_P(Clipboard, RowMenuActionE2E,
                         ::testing::Values(MenuAction{"Pin", 15, true},
                                           MenuAction{"Copy", 55, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClipboardPanelE2E, EscapeWithTheRowMenuOpenClosesOnlyTheMenu) {
    openPanelWithTwoEntries();
    ASSERT_TRUE(rightClickFirstRow());
    ASSERT_TRUE(logSays(clipboard::logtext::kPopupOpened));
    ASSERT_TRUE(desktop->xdotool({"key", "--delay", "0", "Escape"}));
    ASSERT_TRUE(logSays(clipboard::logtext::kPopupClosed));
    typeAlphaAndPick();
    EXPECT_EQ(kelo->stderrText().count(clipboard::logtext::kHistoryHidden), 1)
        << "only the pick closed it";
}

TEST_F(ClipboardPanelE2E, ReturnInTheClearConfirmationAnswersItsDefaultButtonCancel) {
    openPanelWithTwoEntries();
    ASSERT_TRUE(clickAt(card->width - kClearFromRight, card->height - kClearFromBottom));
    ASSERT_TRUE(logSays(clipboard::logtext::kPopupOpened)); // the confirmation
    ASSERT_TRUE(desktop->xdotool({"key", "--delay", "0", "Return"}));
    ASSERT_TRUE(logSays(clipboard::logtext::kPopupClosed));
    EXPECT_EQ(kelo->stderrText().count(clipboard::logtext::kHistoryHidden), 0)
        << "Return picked the entry";
    // The panel is still there, with both entries and the field taking typing.
    typeAlphaAndPick();
    EXPECT_EQ(storedTexts().size(), 2u) << "Cancel deletes nothing";
}

TEST_F(ClipboardPanelE2E, APickPastesIntoATerminalWithItsOwnPasteKeys) {
    if (!QFile::exists(QStringLiteral("/usr/bin/xfce4-terminal")))
        GTEST_SKIP() << "xfce4-terminal is not installed";
    ASSERT_TRUE(desktop->setClipboard("echo pasted into a terminal"));
    ASSERT_TRUE(saved(1)) << describeSaved();

    auto terminal = startRecordingTerminal();
    ASSERT_TRUE(terminal) << "the terminal did not come up";

    ASSERT_TRUE(desktop->xdotool({"key", "--delay", "0", "alt+super+v"}));
    ASSERT_TRUE(awaitKeloWindow(*desktop, "Clipboard History"));
    ASSERT_TRUE(waitUntil([&] { return desktop->probe().activeWindow() != terminal->window; }, 5s));
    ASSERT_TRUE(desktop->xdotool({"key", "--delay", "0", "Return"}));
    auto typed = [&] { return terminal->typed(); };
    // The terminal may see the keys that opened the panel too (ESC v): what the
    // paste brings is the entry, once, and nothing after it.
    const QByteArray entry = "echo pasted into a terminal";
    EXPECT_TRUE(waitUntil([&] { return typed().endsWith(entry); }, 10s))
        << "the terminal received: " << typed().toHex().toStdString();
    EXPECT_TRUE(typed() == entry || typed() == "\x1bv" + entry) << typed().toHex().toStdString();
}

// With an accessibility bus: the history's list and its rows as a screen reader
// reads them, each row where it is on the screen and whether it is selected.
class ClipboardScrollE2E : public ClipboardE2E {
protected:
    std::unique_ptr<AccessibleUi> ui;

    DesktopOptions desktopOptions() const override {
        DesktopOptions o = ClipboardE2E::desktopOptions();
        o.accessibility = true;
        return o;
    }
    void SetUp() override {
        ClipboardE2E::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QString error;
        ui = AccessibleUi::connect(*desktop, &error);
        ASSERT_TRUE(ui) << qPrintable(error);
    }

    // 75 entries saved a minute apart, "entry 0" the oldest, with the one at
    // `tallRow` of the rows shown (newest first) a text of two lines; kelo
    // starts again over them.
    void fillHistory(int tallRow) {
        ASSERT_TRUE(kelo->stop());
        {
            store::Persistence persistence({storeFolder(), {}});
            auto& ctx = persistence.context();
            const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-3600 * 2);
            for (int i = 0; i < 75; ++i) {
                const int row = 74 - i;
                const QString text =
                    row == tallRow
                        ? QStringLiteral("entry %1 that is long enough to wrap onto a second "
                                         "line of the history's rows, which it does")
                              .arg(i)
                        : QStringLiteral("entry %1").arg(i);
                auto item = std::make_unique<store::ClipboardItem>(
                    store::ClipboardItem::Kind::Text, text, std::nullopt, QList<QByteArray>{},
                    std::nullopt, std::nullopt);
                item->setCreatedAt(start.addSecs(60 * i));
                ctx.insert(std::move(item));
            }
            ctx.save();
        }
        startKelo();
    }

    struct Seen {
        std::optional<AccessibleControl> list, selected;
        bool operator==(const Seen& o) const {
            auto same = [](const std::optional<AccessibleControl>& a,
                           const std::optional<AccessibleControl>& b) {
                return a.has_value() == b.has_value() &&
                       (!a || (a->name == b->name && a->extents == b->extents));
            };
            return same(list, o.list) && same(selected, o.selected);
        }
    };
    Seen look() {
        Seen s;
        for (const AccessibleControl& c : ui->controls("Clipboard History")) {
            if (c.role == "list")
                s.list = c;
            else if (c.role == "list item" && c.selected)
                s.selected = c;
        }
        return s;
    }
    // Waits until `row` is the selected row and the list has come to rest (two
    // looks alike); answers what was seen last.
    Seen settledOn(const QString& row) {
        Seen last, now;
        waitUntil(
            [&] {
                now = look();
                const bool rest = now.selected && now.selected->name == row && now == last;
                last = now;
                return rest;
            },
            10s);
        return now;
    }
    static std::string describe(const Seen& s) {
        auto d = [](const std::optional<AccessibleControl>& c) {
            return c ? c->name.toStdString() + " " + describeFrame(c->extents) : "none";
        };
        return "list " + d(s.list) + ", selected row " + d(s.selected);
    }
    static bool wholly(const Seen& s) {
        if (!s.list || !s.selected)
            return false;
        const XRect& l = s.list->extents;
        const XRect& r = s.selected->extents;
        return r.height > 0 && r.y >= l.y && r.y + r.height <= l.y + l.height;
    }
};

// One two-line entry among one-line ones: Up from the first row wraps to the
// last, which is then wholly in view, so Return pastes an entry the user sees;
// Down goes back to the first row, at the top of the list with no gap above it.
TEST_F(ClipboardScrollE2E, UpFromTheFirstRowShowsTheLastWhollyWhateverTheRowsHeights) {
    fillHistory(3);
    ASSERT_TRUE(desktop->activate(source->window()));
    ASSERT_TRUE(desktop->xdotool({"key", "alt+super+v"}));
    ASSERT_TRUE(awaitKeloWindow(*desktop, "Clipboard History")) << "the panel did not open";
    Seen first = settledOn("entry 74");
    ASSERT_TRUE(wholly(first)) << describe(first);

    ASSERT_TRUE(desktop->xdotool({"key", "Up"}));
    const Seen last = settledOn("entry 15"); // the 60th row
    EXPECT_TRUE(wholly(last)) << describe(last);

    ASSERT_TRUE(desktop->xdotool({"key", "Down"}));
    first = settledOn("entry 74");
    EXPECT_TRUE(wholly(first)) << describe(first);
    ASSERT_TRUE(first.list && first.selected);
    EXPECT_LE(first.selected->extents.y - first.list->extents.y, 1)
        << "a gap above the first row: " << describe(first);
}
