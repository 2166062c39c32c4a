// The command palette in the real kelo: six windows of three processes, two of
// them with the same title. Alt+Super+Space opens it; typing part of a title and
// Return raises exactly that window; the selected app's windows show pictures of
// their own pixels, also for a window that another covers.

#include "DesktopTest.h"

#include <QDir>

using namespace kelo::e2e;

namespace {

constexpr QRgb kCanvas = 0xd03080; // the covered window's own colour
constexpr QRgb kLedger = 0x2a6a40; // the window that covers it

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

class PaletteE2E : public DesktopTest {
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
    std::unique_ptr<KeloApp> kelo;

    void SetUp() override {
        DesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (KeloApp::binaryPath().isEmpty())
            GTEST_SKIP() << "kelo is not built";
        for (std::size_t i = 0; i < std::size(kWindows); ++i) {
            const Spec& s = kWindows[i];
            ClientOptions o;
            o.title = s.title;
            o.wmClass = s.app;
            o.position = std::pair{s.x, s.y};
            o.width = s.w;
            o.height = s.h;
            o.color = s.color;
            if (i % 2 == 1)
                o.pid = clients.back()->pid();
            clients.push_back(openClient(o));
            ASSERT_TRUE(clients.back());
        }
        KeloOptions options;
        options.env["QT_LOGGING_RULES"] = "kelo.switching.debug=true";
        kelo = desktop->startKelo(options);
        ASSERT_TRUE(kelo);
        ASSERT_TRUE(kelo->waitUntilLaunched()) << kelo->stderrText().toStdString();
    }

    WindowId window(int i) const { return clients[std::size_t(i)]->window(); }

    bool logged(const QString& text, int times = 1) {
        return waitUntil([&] { return kelo->stderrText().count(text) >= times; }, 10s);
    }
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
        ASSERT_TRUE(logged("palette shown with 3 groups, 6 windows;", times))
            << kelo->stderrText().toStdString();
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
    ASSERT_TRUE(logged("palette query: ledg matches 1 groups")) << kelo->stderrText().toStdString();
    ASSERT_TRUE(desktop->xdotool({"key", "Return"}));
    raisedExactly(window(4));

    // Two windows share a title: the one chosen is the one raised, by its number.
    const WindowId behind = lowerReport();
    ASSERT_NE(behind, 0u);
    openPalette(2);
    ASSERT_TRUE(desktop->xdotool({"type", "--delay", "30", "quarterly"}));
    ASSERT_TRUE(logged("palette query: quarterly matches 1 groups"))
        << kelo->stderrText().toStdString();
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
            return kelo.stderrText().count(
                       QStringLiteral("thumbnail of window %1: 96x67").arg(canvas)) >= opening;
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
    const QString captured = QStringLiteral("thumbnail of window %1:").arg(window(2));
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
