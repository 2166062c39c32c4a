// The command palette in the real kelo: six windows of three processes, two of
// them with the same title. Alt+Super+Space opens it; typing part of a title and
// Return raises exactly that window; the selected app's windows show pictures of
// their own pixels, also for a window that another covers.

#include "KeloDesktopTest.h"
#include "KeloWindows.h"

#include "switching/SwitchingLogText.h"

#include <QDir>

using namespace kelo::e2e;

namespace {

constexpr QRgb kCanvas = 0xd03080; // the covered window's own colour
constexpr QRgb kLedger = 0x2a6a40; // the window that covers it

namespace logtext = kelo::switching::logtext;

// What the palette logs, with kelo's own texts: a showing with its counts, a query
// with its matches, a picture taken of a window ("thumbnail of window 42:").
QString paletteShown(int groups, int windows) {
    return QString::fromLatin1(logtext::kPaletteShown) +
           QStringLiteral(" %1 groups, %2 windows;").arg(groups).arg(windows);
}
QString paletteQuery(const QString& query, int groups) {
    return QString::fromLatin1(logtext::kPaletteQuery) +
           QStringLiteral(" %1 matches %2 groups").arg(query).arg(groups);
}
QString thumbnailOf(WindowId window) {
    return QString::fromLatin1(logtext::kThumbnail) + QStringLiteral(" %1:").arg(window);
}

QString artifactPath(const QString& name) {
    QDir().mkpath(QStringLiteral(KELO_SWITCHING_ARTIFACTS));
    return QStringLiteral(KELO_SWITCHING_ARTIFACTS) + "/" + name;
}

bool near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3 &&
           std::abs(qBlue(a) - qBlue(b)) <= 3;
}

int pixelsOf(const QImage& image, QRgb rgb) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += near(image.pixel(x, y), rgb);
    return n;
}

class PaletteE2E : public KeloDesktopTest {
protected:
    struct Spec {
        const char* app;
        const char* title;
        int x, y, w, h;
        QRgb color;
    };
    // Each app is one process; its second window declares the first's process.
    // AppB's canvas lies entirely under AppC's ledger.
    static inline const Spec kWindows[] = {
        {"AppA", "Quarterly Report", 1000, 80, 400, 300, 0x3c78b4},
        {"AppA", "Quarterly Report", 1100, 160, 400, 300, 0x5a8fc8},
        {"AppB", "Canvas", 300, 300, 500, 350, kCanvas},
        {"AppB", "Sketches", 1000, 600, 400, 300, 0xc8a040},
        {"AppC", "Ledger 2026", 250, 250, 700, 500, kLedger},
        {"AppC", "Mailbox", 1450, 620, 400, 300, 0x808080},
    };
    std::vector<std::unique_ptr<TestClient>> clients;

    void SetUp() override {
        KeloDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (std::size_t i = 0; i < std::size(kWindows); ++i) {
            const Spec& s = kWindows[i];
            ClientOptions o;
            o.title = s.title;
            o.wmClass = s.app;
            o.position = std::pair{s.x, s.y};
            o.width = s.w;
            o.height = s.h;
            o.color = s.color;
            o.logKeys = true;
            if (i % 2 == 1)
                o.pid = clients.back()->pid();
            clients.push_back(openClient(o));
            ASSERT_TRUE(clients.back());
        }
        KeloOptions options;
        options.env["QT_LOGGING_RULES"] = "kelo.switching.debug=true";
        startKelo(options);
    }

    WindowId window(int i) const { return clients[std::size_t(i)]->window(); }
    void activate(int i) {
        ASSERT_TRUE(desktop->xdotool({"windowactivate", "--sync", QString::number(window(i))}));
        ASSERT_TRUE(waitUntil([&] { return desktop->probe().activeWindow() == window(i); }, 10s));
    }

    std::optional<WindowId> paletteWindow() {
        for (WindowId w : desktop->probe().clientList())
            if (desktop->probe().title(w) == QStringLiteral("Command Palette"))
                return w;
        return std::nullopt;
    }
    bool paletteMapped() {
        auto w = paletteWindow();
        return w && desktop->probe().isMapped(*w);
    }
    void openPalette(int times) {
        ASSERT_TRUE(desktop->xdotool({"key", "alt+super+space"}));
        ASSERT_TRUE(waitUntil([&] { return paletteMapped(); }, 10s))
            << kelo->stderrText().toStdString();
        ASSERT_TRUE(logged(paletteShown(3, 6), times)) << kelo->stderrText().toStdString();
    }
    // The topmost of the six windows in the server's stacking order.
    std::optional<WindowId> topmostClient() {
        auto stacking = desktop->probe().clientListStacking();
        for (auto it = stacking.rbegin(); it != stacking.rend(); ++it)
            for (const auto& c : clients)
                if (c->window() == *it)
                    return *it;
        return std::nullopt;
    }
    // Of the two same-titled windows, the one lower in the stacking order.
    WindowId lowerReport() {
        auto stacking = desktop->probe().clientListStacking();
        for (WindowId w : stacking)
            if (w == window(0) || w == window(1))
                return w;
        return 0;
    }
    void raisedExactly(WindowId expected) {
        EXPECT_TRUE(waitUntil([&] { return desktop->probe().activeWindow() == expected; }, 10s))
            << "active: " << desktop->probe().activeWindow().value_or(0) << ", wanted " << expected;
        EXPECT_TRUE(waitUntil([&] { return topmostClient() == expected; }, 10s));
        EXPECT_TRUE(waitUntil([&] { return !paletteMapped(); }, 10s));
    }
};

class PaletteCompositedE2E : public PaletteE2E {
protected:
    DesktopOptions desktopOptions() const override {
        DesktopOptions o;
        o.compositor = true;
        return o;
    }
};

} // namespace

TEST_F(PaletteE2E, TypingPartOfATitleAndReturnRaisesExactlyThatWindow) {
    activate(3);
    openPalette(1);
    ASSERT_TRUE(desktop->xdotool({"type", "--delay", "30", "ledg"}));
    ASSERT_TRUE(desktop->xdotool({"key", "Return"}));
    raisedExactly(window(4));

    // Two windows share a title: the one chosen is the one raised, by its number.
    const WindowId behind = lowerReport();
    ASSERT_NE(behind, 0u);
    openPalette(2);
    ASSERT_TRUE(desktop->xdotool({"type", "--delay", "30", "quarterly"}));
    ASSERT_TRUE(desktop->xdotool({"key", "Down", "Return"}));
    raisedExactly(behind);

    // Escape closes it and raises nothing.
    openPalette(3);
    ASSERT_TRUE(desktop->xdotool({"key", "Escape"}));
    EXPECT_TRUE(waitUntil([&] { return !paletteMapped(); }, 10s));
    // openbox names the window it gives the focus back to a moment after the unmap.
    EXPECT_TRUE(waitUntil([&] { return desktop->probe().activeWindow() == behind; }, 5s))
        << "active: " << desktop->probe().activeWindow().value_or(0) << ", wanted " << behind;
}

// Typed 10 ms apart, faster than anyone types, the letters after the palette's key are
// on their way before the palette's window exists: they still land in its field, in
// order, and none reaches the window behind.
TEST_F(PaletteE2E, KeysTypedRightAfterTheKeyLandInTheFieldAndNoneInTheWindowBehind) {
    activate(3);
    ASSERT_TRUE(desktop->xdotool(
        {"key", "--delay", "10", "alt+super+space", "l", "e", "d", "g", "Return"}));
    raisedExactly(window(4));
    EXPECT_TRUE(logged(paletteQuery("ledg", 1))) << kelo->stderrText().toStdString();
    EXPECT_EQ(clients[3]->typedKeys(), QStringList{})
        << clients[3]->keyLog().join('\n').toStdString();

    // Escape typed ahead closes it before it ever showed, and the keyboard is free.
    activate(3);
    ASSERT_TRUE(desktop->xdotool({"key", "--delay", "10", "alt+super+space", "Escape"}));
    ASSERT_TRUE(
        waitUntil([&] { return !paletteMapped() && desktop->probe().keyboardIsFree(); }, 10s));
    ASSERT_TRUE(waitUntil([&] { return desktop->probe().activeWindow() == window(3); }, 5s));
    ASSERT_TRUE(desktop->xdotool({"key", "--delay", "0", "z"}));
    EXPECT_TRUE(waitUntil([&] { return clients[3]->keyLog().join('\n').contains("keycode=52 "); }))
        << clients[3]->keyLog().join('\n').toStdString();
}

// The covered canvas shows nowhere on screen until the palette draws its picture
// (the `opening`th one of this run).
void coveredWindowShowsItsOwnColour(Desktop& desktop, KeloApp& kelo, WindowId canvas,
                                    const QString& artifact, int opening,
                                    const std::function<void()>& open) {
    EXPECT_TRUE(waitUntil([&] { return pixelsOf(desktop.screenshot(), kCanvas) == 0; }, 10s))
        << "the canvas is covered";
    open();
    ASSERT_TRUE(waitUntil(
        [&] {
            return kelo.stderrText().count(thumbnailOf(canvas) + QStringLiteral(" 96x67")) >=
                   opening;
        },
        10s))
        << kelo.stderrText().toStdString();
    // The 24-point picture of the canvas, drawn in the palette's row.
    int seen = 0;
    waitUntil(
        [&] {
            seen = pixelsOf(desktop.screenshot(), kCanvas);
            return seen >= 24 * 20;
        },
        10s);
    desktop.saveScreenshot(artifact);
    EXPECT_GE(seen, 24 * 20) << "canvas-coloured pixels on screen";
    EXPECT_LE(seen, 24 * 24 + 24);
}

TEST_F(PaletteE2E, ACoveredWindowsPictureHasItsOwnColour) {
    activate(4); // the ledger over the canvas
    activate(3); // AppB's other window: AppB comes first, opened
    ASSERT_TRUE(waitUntil(
        [&] { return desktop->probe().pixel(550, 475).rgb() == (0xff000000u | kLedger); }, 10s));
    coveredWindowShowsItsOwnColour(*desktop, *kelo, window(2),
                                   artifactPath("palette-thumbnails.png"), 1,
                                   [&] { openPalette(1); });

    // Every opening takes a new picture, once.
    const QString captured = thumbnailOf(window(2));
    ASSERT_TRUE(logged(captured));
    ASSERT_TRUE(desktop->xdotool({"key", "Escape"}));
    ASSERT_TRUE(waitUntil([&] { return !paletteMapped(); }, 10s));
    EXPECT_TRUE(waitUntil([&] { return pixelsOf(desktop->screenshot(), kCanvas) == 0; }, 10s))
        << "covered again once closed";
    coveredWindowShowsItsOwnColour(*desktop, *kelo, window(2),
                                   artifactPath("palette-thumbnails-again.png"), 2,
                                   [&] { openPalette(2); });
    EXPECT_TRUE(logged(captured, 2));
    EXPECT_EQ(kelo->stderrText().count(captured), 2) << "one capture a window and opening";
}

TEST_F(PaletteCompositedE2E, ACoveredWindowsPictureHasItsOwnColourUnderACompositor) {
    activate(4);
    activate(3);
    ASSERT_TRUE(waitUntil(
        [&] { return desktop->probe().pixel(550, 475).rgb() == (0xff000000u | kLedger); }, 10s));
    coveredWindowShowsItsOwnColour(*desktop, *kelo, window(2),
                                   artifactPath("palette-thumbnails-composited.png"), 1,
                                   [&] { openPalette(1); });
}

namespace {
// Row centres in the palette's window when it is only its card (no compositor),
// from its top: the list starts at 72; an opened group is its header (30) and a
// row of 40 per window, a closed group one row of 47, all 3 apart.
constexpr int kListTop = 72, kHeader = 30, kWindowRow = 40, kGroupRow = 47, kGap = 3;
int windowRowY(int openedGroup, int row) {
    return kListTop + openedGroup * (kGroupRow + kGap) + kHeader + kGap +
           row * (kWindowRow + kGap) + kWindowRow / 2;
}
int closedGroupRowY(int openedGroup, int group) {
    const int opened = kHeader + 2 * (kWindowRow + kGap); // two windows an app
    int top = kListTop + group * (kGroupRow + kGap);
    if (group > openedGroup)
        top += opened - kGroupRow;
    return top + kGroupRow / 2;
}
} // namespace

TEST_F(PaletteE2E, ClickingRowsAgainAndAgainRaisesEachClickedWindow) {
    activate(3);
    auto indexOf = [&](std::optional<WindowId> w) {
        for (std::size_t i = 0; i < clients.size(); ++i)
            if (w && clients[i]->window() == *w)
                return int(i);
        return -1;
    };
    auto click = [&](const XRect& card, int y) {
        ASSERT_TRUE(desktop->xdotool(
            {"mousemove", QString::number(card.x + card.width / 2), QString::number(card.y + y)}));
        ASSERT_TRUE(desktop->xdotool({"click", "1"}));
    };
    for (int round = 0; round < 8; ++round) {
        const int before = indexOf(desktop->probe().activeWindow());
        ASSERT_GE(before, 0) << "round " << round;
        openPalette(round + 1);
        auto card = mappedKeloWindowRect(*desktop, "Command Palette");
        ASSERT_TRUE(card);
        if (round % 2 == 0) {
            // The app the user came from is open first: its other window.
            click(*card, windowRowY(0, 1));
            EXPECT_TRUE(waitUntil(
                [&] {
                    const int now = indexOf(desktop->probe().activeWindow());
                    return !kelo->isRunning() ||
                           (now >= 0 && now != before && now / 2 == before / 2 && !paletteMapped());
                },
                10s))
                << "round " << round;
        } else {
            // Another app's group opens on a click, then its first window is raised.
            click(*card, closedGroupRowY(0, 1));
            pumpFor(300ms); // only to see that the click raised nothing yet
            ASSERT_TRUE(kelo->isRunning()) << "round " << round << ": kelo died\n"
                                           << kelo->stderrText().toStdString();
            EXPECT_TRUE(paletteMapped()) << "round " << round;
            click(*card, windowRowY(1, 0));
            EXPECT_TRUE(waitUntil(
                [&] {
                    const int now = indexOf(desktop->probe().activeWindow());
                    return !kelo->isRunning() ||
                           (now >= 0 && now / 2 != before / 2 && !paletteMapped());
                },
                10s))
                << "round " << round;
        }
        ASSERT_TRUE(kelo->isRunning()) << "round " << round << ": kelo died\n"
                                       << kelo->stderrText().toStdString();
    }
}

namespace {
constexpr QRgb kFirstRow = 0x20b0b0; // the frontmost window: the first row
constexpr QRgb kLastRow = 0xe0a000;  // the backmost: the tenth row

// Ten windows of one app, left of where the palette shows, so that their colours
// inside the palette's rectangle come from its pictures alone.
class PaletteScrollE2E : public KeloDesktopTest {
protected:
    std::vector<std::unique_ptr<TestClient>> clients;

    void SetUp() override {
        KeloDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (int i = 0; i < 10; ++i) {
            ClientOptions o;
            o.title = QStringLiteral("Note %1").arg(i);
            o.wmClass = "Notes";
            o.position = std::pair{20 + 20 * i, 80 + 60 * i};
            o.width = 300;
            o.height = 200;
            o.color = i == 0 ? kLastRow : i == 9 ? kFirstRow : 0x808080;
            if (i > 0)
                o.pid = clients.front()->pid();
            clients.push_back(openClient(o));
            ASSERT_TRUE(clients.back());
        }
        KeloOptions options;
        options.env["QT_LOGGING_RULES"] = "kelo.switching.debug=true";
        startKelo(options);
    }

    std::optional<XRect> openPalette() {
        if (!desktop->xdotool({"key", "--delay", "0", "alt+super+space"}))
            return std::nullopt;
        return awaitKeloWindow(*desktop, "Command Palette",
                               [](const XRect& r) { return r.height > 200; });
    }
    void close() {
        ASSERT_TRUE(desktop->xdotool({"key", "Escape"}));
        ASSERT_TRUE(
            waitUntil([&] { return !mappedKeloWindowRect(*desktop, "Command Palette"); }, 10s));
    }
    // Whether the row whose window has this colour shows its picture in the palette.
    bool rowShows(const XRect& palette, QRgb colour) {
        return waitUntil(
            [&] {
                const QImage shot =
                    desktop->screenshot().copy(palette.x, palette.y, palette.width, palette.height);
                return pixelsOf(shot, colour) >= 24 * 20;
            },
            5s);
    }
    bool rowHidden(const XRect& palette, QRgb colour) {
        const QImage shot =
            desktop->screenshot().copy(palette.x, palette.y, palette.width, palette.height);
        return pixelsOf(shot, colour) == 0;
    }
};
} // namespace

// The list follows the selection: Down past the rows that fit, and Up from the
// first row to the last, bring the selected row into view; a wheel offset is
// gone at the next opening.
TEST_F(PaletteScrollE2E, TheListScrollsToTheSelectionAndEachOpeningStartsAtTheTop) {
    auto palette = openPalette();
    ASSERT_TRUE(palette) << kelo->stderrText().toStdString();
    ASSERT_TRUE(rowShows(*palette, kFirstRow));
    EXPECT_TRUE(rowHidden(*palette, kLastRow)) << "ten rows fit in the list";
    QStringList downs{"key", "--delay", "0"};
    for (int i = 0; i < 9; ++i)
        downs << "Down";
    ASSERT_TRUE(desktop->xdotool(downs));
    EXPECT_TRUE(rowShows(*palette, kLastRow)) << "Down to the tenth row";
    close();

    palette = openPalette();
    ASSERT_TRUE(palette);
    ASSERT_TRUE(rowShows(*palette, kFirstRow));
    ASSERT_TRUE(desktop->xdotool({"key", "--delay", "0", "Up"}));
    EXPECT_TRUE(rowShows(*palette, kLastRow)) << "Up from the first row to the last";
    close();

    // The wheel scrolls the list down; the next opening starts at the top again.
    palette = openPalette();
    ASSERT_TRUE(palette);
    ASSERT_TRUE(desktop->xdotool({"mousemove", QString::number(palette->x + palette->width / 2),
                                  QString::number(palette->y + palette->height / 2)}));
    ASSERT_TRUE(desktop->xdotool({"click", "--repeat", "12", "--delay", "30", "5"}));
    ASSERT_TRUE(rowShows(*palette, kLastRow)) << "the wheel scrolls";
    close();
    palette = openPalette();
    ASSERT_TRUE(palette);
    EXPECT_TRUE(rowShows(*palette, kFirstRow)) << "the next opening starts at the top";
    EXPECT_TRUE(rowHidden(*palette, kLastRow));
}
