// The app switcher in the real kelo: activations of real clients fill the recent
// list and the usage log, Ctrl+Alt+Super+Space opens the panel, typing filters it, Return
// splits the screen between the picked app and the one used before it.

#include "AccessibleUi.h"
#include "KeloDesktopTest.h"
#include "KeloWindows.h"
#include "StoreQuery.h"

#include "dashboard/DashboardLogText.h"
#include "store/StoreLogText.h"
#include "switching/SwitchingLogText.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <cmath>
#include <csignal>
#include <functional>

using namespace kelo::e2e;

namespace {

// 1920 x 1080 without docks and the default gap of 8: each half is 948 wide.
const XRect kLeft{8, 8, 948, 1064};
const XRect kRight{964, 8, 948, 1064};

namespace logtext = kelo::switching::logtext;

// What the switcher logs, with kelo's own texts: the recent list ("AppB, AppC, AppA"),
// a showing with its rows, a query.
QString recentApps(const QString& apps) {
    return QString::fromLatin1(logtext::kRecentApps) + ' ' + apps;
}
QString switcherShown(int rows = -1) {
    const QString shown = QString::fromLatin1(logtext::kSwitcherShown);
    return rows < 0 ? shown : shown + QStringLiteral(" %1 rows").arg(rows);
}
QString switcherQuery(const QString& query) {
    return QString::fromLatin1(logtext::kSwitcherQuery) + QStringLiteral(" \"") + query + '"';
}

QString artifactPath(const QString& name) {
    QDir().mkpath(QStringLiteral(KELO_SWITCHING_ARTIFACTS));
    return QStringLiteral(KELO_SWITCHING_ARTIFACTS) + "/" + name;
}

class SwitchingE2E : public KeloDesktopTest {
protected:
    std::vector<std::unique_ptr<TestClient>> clients;

    void SetUp() override {
        KeloDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Three apps, each its own process.
        int x = 100;
        for (const char* name : {"AppA", "AppB", "AppC"}) {
            ClientOptions o;
            o.title = QStringLiteral("%1 window").arg(name);
            o.wmClass = name;
            o.position = std::pair{x, 150};
            o.width = 400;
            o.height = 300;
            o.logKeys = true;
            clients.push_back(openClient(o));
            ASSERT_TRUE(clients.back());
            x += 300;
        }
        KeloOptions options;
        options.env["QT_LOGGING_RULES"] = "kelo.switching.debug=true\nkelo.dashboard.insights."
                                          "debug=true\nkelo.windows.debug=true";
        startKelo(options);
    }

    TestClient& client(int i) { return *clients[std::size_t(i)]; }

    void activate(int i) {
        ASSERT_TRUE(
            desktop->xdotool({"windowactivate", "--sync", QString::number(client(i).window())}));
        ASSERT_TRUE(
            waitUntil([&] { return desktop->probe().activeWindow() == client(i).window(); }, 10s));
    }

    // Kelo's switcher window, once openbox manages it.
    std::optional<WindowId> switcherWindow() {
        for (WindowId w : desktop->probe().clientList())
            if (desktop->probe().title(w) == QStringLiteral("App Switcher"))
                return w;
        return std::nullopt;
    }
    bool switcherMapped() {
        auto w = switcherWindow();
        return w && desktop->probe().isMapped(*w);
    }

    QString storeFile() const { return kelo->storeFile(); }
    // "bundle|previous" per usage event, oldest first.
    QStringList usageRows() {
        QString error;
        return queryStore(storeFile(),
                          "SELECT bundle_id, IFNULL(previous_bundle_id, '') FROM "
                          "app_usage_event ORDER BY id",
                          &error)
            .value_or(QStringList{error});
    }
};

} // namespace

TEST_F(SwitchingE2E, ActivationsFillTheListAndReturnSplitsThePickedAndThePreviousApp) {
    activate(0);
    activate(2);
    activate(1);
    ASSERT_TRUE(logged(recentApps("AppB, AppC, AppA"))) << kelo->stderrText().toStdString();

    ASSERT_TRUE(desktop->xdotool({"key", "ctrl+alt+super+space"}));
    ASSERT_TRUE(waitUntil([&] { return switcherMapped(); }, 10s))
        << kelo->stderrText().toStdString();
    ASSERT_TRUE(logged(switcherShown(3))) << kelo->stderrText().toStdString();
    // The typing reaches the search field: the query narrows the list to AppA.
    ASSERT_TRUE(desktop->xdotool({"type", "--delay", "30", "appa"}));
    ASSERT_TRUE(logged(switcherQuery("appa"))) << kelo->stderrText().toStdString();
    desktop->saveScreenshot(artifactPath("switcher-filtered.png"));
    ASSERT_TRUE(desktop->xdotool({"key", "Return"}));

    EXPECT_TRUE(waitUntil([&] { return client(0).frame() == kLeft; }, 10s))
        << describeFrame(client(0).frame());
    EXPECT_TRUE(waitUntil([&] { return client(1).frame() == kRight; }, 10s))
        << describeFrame(client(1).frame());
    EXPECT_TRUE(waitUntil([&] { return !switcherMapped(); }, 10s));
    EXPECT_TRUE(waitUntil([&] { return desktop->probe().activeWindow() == client(0).window(); }))
        << "the picked app is in front";
    EXPECT_EQ(client(2).frame(), (XRect{700, 150, 402, 325}));

    // Escape closes it and moves nothing.
    ASSERT_TRUE(desktop->xdotool({"key", "ctrl+alt+super+space"}));
    ASSERT_TRUE(waitUntil([&] { return switcherMapped(); }, 10s));
    ASSERT_TRUE(desktop->xdotool({"key", "Escape"}));
    EXPECT_TRUE(waitUntil([&] { return !switcherMapped(); }, 10s));
    EXPECT_EQ(client(0).frame(), kLeft);
    EXPECT_EQ(client(1).frame(), kRight);

    ASSERT_EQ(kelo->stop(), 0) << kelo->stderrText().toStdString();
    // One event per change of app, chained to the one before; Kelo's own panel
    // never appears.
    QStringList rows = usageRows();
    ASSERT_GE(rows.size(), 4) << rows.join(' ').toStdString();
    EXPECT_EQ(rows.mid(0, 4), (QStringList{"AppA|", "AppC|AppA", "AppB|AppC", "AppA|AppB"}))
        << rows.join(' ').toStdString();
    for (const QString& row : rows)
        EXPECT_FALSE(row.startsWith("kelo")) << row.toStdString();
}

// Typed 10 ms apart, faster than anyone types, the query and Return after the switcher's key are on
// their way before its window exists: they still pick what was typed, and none
// reaches the app in front.
TEST_F(SwitchingE2E, KeysTypedRightAfterTheKeyPickWhatWasTypedAndNoneReachTheAppInFront) {
    activate(0);
    activate(2);
    activate(1);
    ASSERT_TRUE(logged(recentApps("AppB, AppC, AppA"))) << kelo->stderrText().toStdString();

    ASSERT_TRUE(desktop->xdotool(
        {"key", "--delay", "10", "ctrl+alt+super+space", "a", "p", "p", "a", "Return"}));
    EXPECT_TRUE(waitUntil([&] { return client(0).frame() == kLeft; }, 10s))
        << describeFrame(client(0).frame()) << kelo->stderrText().toStdString();
    EXPECT_TRUE(waitUntil([&] { return client(1).frame() == kRight; }, 10s))
        << describeFrame(client(1).frame());
    EXPECT_TRUE(logged(switcherQuery("appa"))) << kelo->stderrText().toStdString();
    EXPECT_TRUE(waitUntil([&] { return !switcherMapped(); }, 10s));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(client(i).typedKeys(), QStringList{}) << "app " << i;
}

TEST_F(SwitchingE2E, AClickIntoAnotherWindowGivesItTheKeyboardAtOnce) {
    activate(0);
    // The pointer already rests on the window the user will click, so the click
    // itself is all that happens.
    auto frame = client(2).frame();
    ASSERT_TRUE(frame);
    const QString x = QString::number(frame->x + frame->width / 2);
    const QString y = QString::number(frame->y + frame->height / 2);
    ASSERT_TRUE(desktop->xdotool({"mousemove", x, y}));
    ASSERT_TRUE(desktop->xdotool({"key", "ctrl+alt+super+space"}));
    ASSERT_TRUE(waitUntil([&] { return switcherMapped(); }, 10s))
        << kelo->stderrText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return !desktop->probe().keyboardIsFree(); }, 10s))
        << "the panel holds the keyboard while it is key";
    ASSERT_TRUE(waitUntil([&] { return desktop->probe().activeWindow() == switcherWindow(); }, 10s))
        << "the panel is the focused window";

    // The user clicks into another app's window: the switcher may stay on screen,
    // but the keys now go to that window, the first one too.
    ASSERT_TRUE(desktop->xdotool({"click", "1"}));
    ASSERT_TRUE(
        waitUntil([&] { return desktop->probe().activeWindow() == client(2).window(); }, 10s));
    EXPECT_TRUE(waitUntil([&] { return desktop->probe().keyboardIsFree(); }, 5s))
        << "kelo kept the keyboard after the user focused another window";
    const int before = client(2).keyPressCount();
    ASSERT_TRUE(desktop->xdotool({"type", "--delay", "50", "q"}));
    EXPECT_TRUE(waitUntil([&] { return client(2).keyPressCount() > before; }, 5s))
        << "the first key after the click never reached the window";
}

// The switcher opened over the palette or the clipboard history, then closed
// with Escape: the panel under it takes the keyboard back, so what the user types
// next goes into it, never into the app behind a panel that looks active. Its own
// Escape then closes it, and the keys reach the app again.
TEST_F(SwitchingE2E, APanelUnderTheSwitcherTakesTheKeyboardBackWhenTheSwitcherCloses) {
    struct Case {
        const char* keys;
        const char* title;
    } cases[] = {{"alt+super+space", "Command Palette"}, {"alt+super+v", "Clipboard History"}};
    activate(1);
    activate(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const auto typed = client(0).typedKeys().size();
        auto mapped = [&] { return mappedKeloWindowRect(*desktop, c.title).has_value(); };
        ASSERT_TRUE(desktop->xdotool({"key", c.keys}));
        ASSERT_TRUE(waitUntil(mapped, 10s)) << kelo->stderrText().toStdString();
        ASSERT_TRUE(
            waitUntil([&] { return desktop->probe().activeWindow() != client(0).window(); }, 10s))
            << "the panel takes the keyboard";
        ASSERT_TRUE(desktop->xdotool({"key", "ctrl+alt+super+space"}));
        ASSERT_TRUE(waitUntil([&] { return switcherMapped(); }, 10s));
        ASSERT_TRUE(desktop->xdotool({"key", "Escape"}));
        ASSERT_TRUE(waitUntil([&] { return !switcherMapped(); }, 10s));

        ASSERT_TRUE(desktop->xdotool({"type", "--delay", "30", "zq"}));
        if (QString(c.title) == "Command Palette") {
            EXPECT_TRUE(logged(QString::fromLatin1(logtext::kPaletteQuery) + " zq "))
                << "the palette's field took the typing\n"
                << kelo->stderrText().toStdString();
        }
        EXPECT_TRUE(mapped()) << "the panel under the switcher is still open";
        EXPECT_FALSE(desktop->probe().keyboardIsFree()) << "and holds the keyboard";
        // Its own Escape reaches it and closes it.
        ASSERT_TRUE(desktop->xdotool({"key", "Escape"}));
        EXPECT_TRUE(waitUntil([&] { return !mapped(); }, 10s))
            << "the panel did not get its Escape";
        EXPECT_EQ(client(0).typedKeys().size(), typed)
            << "typing reached the app behind: " << client(0).typedKeys().join(' ').toStdString();

        // The control: with no panel left, the keys reach the app.
        ASSERT_TRUE(
            waitUntil([&] { return desktop->probe().activeWindow() == client(0).window(); }, 10s));
        ASSERT_TRUE(desktop->xdotool({"type", "--delay", "30", "k"}));
        EXPECT_TRUE(waitUntil([&] { return client(0).typedKeys().size() == typed + 1; }, 5s))
            << client(0).typedKeys().join(' ').toStdString();
    }
}

// Picking an app in the switcher over the palette goes on to that app: the
// palette closes with the switcher instead of staying on screen without the keys.
TEST_F(SwitchingE2E, PickingAnAppInTheSwitcherOverThePaletteClosesBoth) {
    activate(1);
    activate(0);
    auto paletteMapped = [&] {
        return mappedKeloWindowRect(*desktop, "Command Palette").has_value();
    };
    ASSERT_TRUE(desktop->xdotool({"key", "alt+super+space"}));
    ASSERT_TRUE(waitUntil(paletteMapped, 10s)) << kelo->stderrText().toStdString();
    ASSERT_TRUE(desktop->xdotool({"key", "ctrl+alt+super+space"}));
    ASSERT_TRUE(waitUntil([&] { return switcherMapped(); }, 10s));
    ASSERT_TRUE(desktop->xdotool({"key", "Return"}));
    EXPECT_TRUE(waitUntil([&] { return client(0).frame() == kLeft; }, 10s))
        << describeFrame(client(0).frame());
    EXPECT_TRUE(waitUntil([&] { return !switcherMapped() && !paletteMapped(); }, 10s));
    EXPECT_TRUE(waitUntil([&] { return desktop->probe().activeWindow() == client(0).window(); }))
        << "the picked app is in front";
    EXPECT_TRUE(waitUntil([&] { return desktop->probe().keyboardIsFree(); }, 5s));
}

// With a compositing manager the panel fades; hiding and at once showing it again
// leaves it on screen, opaque, although the first fade-out's end passes.
class SwitchingCompositedE2E : public SwitchingE2E {
protected:
    DesktopOptions desktopOptions() const override {
        DesktopOptions o;
        o.compositor = true;
        return o;
    }
    std::optional<double> switcherOpacity() {
        auto w = switcherWindow();
        if (!w)
            return std::nullopt;
        // Qt sets the opacity on the client window; the value is a fraction of 2^32 - 1.
        auto v = desktop->probe().property32(*w, "_NET_WM_WINDOW_OPACITY");
        if (!v || v->empty())
            return 1.0;
        return double(v->front()) / 0xffffffffu;
    }
};

TEST_F(SwitchingCompositedE2E, AShowDuringTheFadeOutKeepsThePanel) {
    activate(0);
    ASSERT_TRUE(desktop->xdotool({"key", "ctrl+alt+super+space"}));
    ASSERT_TRUE(waitUntil([&] { return switcherMapped(); }, 10s));
    ASSERT_TRUE(waitUntil([&] { return switcherOpacity() > 0.99; }, 10s));
    desktop->saveScreenshot(artifactPath("switcher-composited.png"));
    ASSERT_TRUE(desktop->xdotool({"key", "Escape", "ctrl+alt+super+space"}));
    ASSERT_TRUE(logged(switcherShown(), 2)) << kelo->stderrText().toStdString();
    pumpFor(600ms); // well past the first fade-out's end
    EXPECT_TRUE(switcherMapped());
    EXPECT_TRUE(waitUntil([&] { return switcherOpacity() > 0.99; }, 10s));
    ASSERT_TRUE(desktop->xdotool({"key", "Escape"}));
    EXPECT_TRUE(waitUntil([&] { return !switcherMapped(); }, 10s));
}

// Under a compositor that draws a shadow around every window (xcompmgr -c) each
// panel's window is only its card with room for the card's own shadow, so the
// compositor draws nothing around the empty rest of the panel's frame: just outside
// that frame, where the window shrank, the desktop stays bare.
TEST_F(SwitchingE2E, TheCompositorDrawsNoShadowAroundAPanelsEmptyFrame) {
    struct Case {
        const char* keys;
        const char* title;
        double width, height, raise; // the panel's whole frame
        // Where the card leaves much of that frame empty (its window 40 or more
        // smaller): the history's card nearly fills its frame.
        bool sides, ends;
    } cases[] = {{"ctrl+alt+super+space", "App Switcher", 560, 560, 0.08, true, true},
                 {"alt+super+space", "Command Palette", 720, 480, 0.06, true, false},
                 {"alt+super+v", "Clipboard History", 552, 560, 0.06, false, false}};
    if (!haveProgram(QStringLiteral("xcompmgr")))
        GTEST_SKIP() << "xcompmgr is not installed";
    // Before the panels are first opened, so that they are made see-through.
    QProcess shadows;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : desktop->environment())
        env.insert(name, value);
    shadows.setProcessEnvironment(env);
    shadows.start(QStringLiteral("xcompmgr"), {QStringLiteral("-c")});
    ASSERT_TRUE(shadows.waitForStarted());
    ASSERT_TRUE(waitUntil(
        [&] { return desktop->probe().hasSelectionOwner(QStringLiteral("_NET_WM_CM_S0")); }, 15s));
    activate(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const double left = (1920 - c.width) / 2, right = left + c.width;
        const double top = (1080 - c.height) / 2 - c.raise * 1080, bottom = top + c.height;
        std::vector<QPoint> outside;
        if (c.sides)
            outside = {{int(left) - 8, int(top + c.height / 2)},
                       {int(right) + 8, int(top + c.height / 2)}};
        if (c.ends) {
            outside.push_back({960, int(top) - 8});
            outside.push_back({960, int(bottom) + 8});
        }
        const QImage bare = desktop->screenshot();
        ASSERT_TRUE(desktop->xdotool({"key", c.keys}));
        std::optional<XRect> rect;
        ASSERT_TRUE(waitUntil(
            [&] { return (rect = mappedKeloWindowRect(*desktop, c.title)).has_value(); }, 10s));
        // Past the fade-in (the window's opacity, a fraction of 2^32 - 1, at its
        // end), and the screen come to rest.
        auto opaque = [&] {
            for (WindowId w : desktop->probe().clientList())
                if (desktop->probe().title(w) == QString(c.title)) {
                    auto v = desktop->probe().property32(w, "_NET_WM_WINDOW_OPACITY");
                    return !v || v->empty() || v->front() == 0xffffffffu;
                }
            return false;
        };
        ASSERT_TRUE(waitUntil(opaque, 10s));
        const QPoint centre(rect->x + rect->width / 2, rect->y + rect->height / 2);
        QImage shot, previous;
        ASSERT_TRUE(waitUntil(
            [&] {
                previous = shot;
                shot = desktop->screenshot();
                return shot.pixel(centre) != bare.pixel(centre) && shot == previous;
            },
            10s));
        auto shadowAt = [&](const QPoint& p) {
            return std::abs(qGray(shot.pixel(p)) - qGray(bare.pixel(p))) > 4;
        };
        desktop->saveScreenshot(artifactPath(QStringLiteral("composited-%1.png").arg(c.title)));
        rect = mappedKeloWindowRect(*desktop, c.title);
        ASSERT_TRUE(rect);
        EXPECT_LE(rect->width, c.width);
        EXPECT_LE(rect->height, c.height);
        EXPECT_TRUE(rect->width < c.width || rect->height < c.height) << describeFrame(rect);
        if (c.sides) {
            EXPECT_LE(rect->width, c.width - 40) << describeFrame(rect);
        }
        if (c.ends) {
            EXPECT_LE(rect->height, c.height - 40) << describeFrame(rect);
        }
        for (const QPoint& p : outside)
            EXPECT_FALSE(shadowAt(p))
                << "a shadow at " << p.x() << "," << p.y() << " outside " << describeFrame(rect);
        ASSERT_TRUE(desktop->xdotool({"key", "Escape"}));
        ASSERT_TRUE(waitUntil([&] { return !mappedKeloWindowRect(*desktop, c.title); }, 10s));
        // Gone from the screen too, before the next bare look.
        ASSERT_TRUE(waitUntil(
            [&] { return desktop->screenshot().pixel(centre) == bare.pixel(centre); }, 10s));
    }
    shadows.terminate();
    shadows.waitForFinished(5000);
}

namespace {
// Whether the switcher's window is only its card, centred on the screen (1920 wide):
// what a window that cannot show transparent pixels must be, since they would draw
// black over the windows behind it.
bool onlyTheCard(const std::optional<XRect>& r) {
    return r && r->width < 500 && r->height < 500 && std::abs(r->x + r->width / 2 - 960) <= 2;
}

// Opens the switcher (the compositor's change is already visible to any client) and
// expects its window to be only its card.
void expectTheSwitcherIsOnlyItsCard(Desktop& desktop,
                                    const std::function<std::optional<WindowId>()>& window,
                                    const QString& screenshot) {
    ASSERT_TRUE(desktop.xdotool({"key", "ctrl+alt+super+space"}));
    std::optional<XRect> rect;
    EXPECT_TRUE(waitUntil(
        [&] {
            auto w = window();
            rect =
                w && desktop.probe().isMapped(*w) ? desktop.probe().clientRect(*w) : std::nullopt;
            return onlyTheCard(rect);
        },
        10s))
        << describeFrame(rect);
    desktop.saveScreenshot(artifactPath(screenshot));
}
} // namespace

TEST_F(SwitchingCompositedE2E, AfterTheCompositorQuitsThePanelIsOnlyItsCard) {
    activate(0);
    ASSERT_TRUE(desktop->stopCompositor());
    expectTheSwitcherIsOnlyItsCard(
        *desktop, [&] { return switcherWindow(); }, "switcher-compositor-gone.png");
}

TEST_F(SwitchingE2E, WithACompositorThatStartsLateThePanelIsOnlyItsCard) {
    activate(0);
    // The panel's window is made at its first opening, here before any compositor
    // runs, so without the alpha channel a see-through panel would need.
    ASSERT_TRUE(desktop->xdotool({"key", "ctrl+alt+super+space"}));
    ASSERT_TRUE(waitUntil([&] { return switcherMapped(); }, 10s));
    ASSERT_TRUE(desktop->xdotool({"key", "Escape"}));
    ASSERT_TRUE(waitUntil([&] { return !switcherMapped(); }, 10s));
    QString error;
    ASSERT_TRUE(desktop->startCompositor(&error)) << error.toStdString();
    expectTheSwitcherIsOnlyItsCard(
        *desktop, [&] { return switcherWindow(); }, "switcher-late-compositor.png");
}

// A panel first opened once a compositor runs is made then, with an alpha channel:
// the see-through card with room for its shadow, as in a session that started with
// the compositor.
TEST_F(SwitchingE2E, APanelFirstOpenedAfterACompositorStartedIsSeeThrough) {
    activate(0);
    QString error;
    ASSERT_TRUE(desktop->startCompositor(&error)) << error.toStdString();
    ASSERT_TRUE(desktop->xdotool({"key", "ctrl+alt+super+space"}));
    std::optional<XRect> rect;
    EXPECT_TRUE(waitUntil(
        [&] {
            auto w = switcherWindow();
            rect =
                w && desktop->probe().isMapped(*w) ? desktop->probe().clientRect(*w) : std::nullopt;
            return rect && rect->width == 460 + 2 * 28;
        },
        10s))
        << describeFrame(rect) << " is not the 460 wide card with room for its shadow";
    desktop->saveScreenshot(artifactPath("switcher-first-opened-composited.png"));
}

TEST_F(SwitchingE2E, AKilledKeloKeepsTheUsageEventsItSaved) {
    activate(0);
    activate(1);
    // Saved as it came: the store holds it before anything ends kelo.
    ASSERT_TRUE(waitUntil([&] { return usageRows().size() == 2; }, 10s))
        << usageRows().join(' ').toStdString();
    ASSERT_EQ(::kill(kelo->pid(), SIGKILL), 0);
    ASSERT_TRUE(waitUntil([&] { return !kelo->isRunning(); }, 10s));
    EXPECT_EQ(usageRows(), (QStringList{"AppA|", "AppB|AppA"}));
}

TEST_F(SwitchingE2E, AnAppOpenedWhileKeloRunsIsListedOnceFocused) {
    activate(0);
    ASSERT_TRUE(logged(recentApps("AppA, "))) << kelo->stderrText().toStdString();
    ClientOptions o;
    o.title = "AppD window";
    o.wmClass = "AppD";
    o.position = std::pair{300, 500};
    clients.push_back(openClient(o));
    ASSERT_TRUE(clients.back());
    activate(3);
    EXPECT_TRUE(logged(recentApps("AppD, AppA"))) << kelo->stderrText().toStdString();
    activate(0);
    EXPECT_TRUE(logged(recentApps("AppA, AppD"))) << kelo->stderrText().toStdString();
}

TEST_F(SwitchingE2E, AStoreFileKeloCannotUseLeavesItRunningInMemoryAndTheFileUntouched) {
    ASSERT_EQ(kelo->stop(), 0);
    QDir().mkpath(kelo->dataHome() + "/Kelo");
    QFile file(storeFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QByteArray garbage(4096, 'x');
    file.write(garbage);
    file.close();

    startKelo();
    // Only its log says that it runs on a store in memory, and that the events still come.
    EXPECT_TRUE(kelo->runText().contains(QString::fromLatin1(kelo::store::logtext::kInMemory)))
        << kelo->stderrText().toStdString();
    activate(1);
    EXPECT_TRUE(logged(QString::fromLatin1(kelo::dashboard::logtext::kUsageEvent) + " AppB"))
        << kelo->stderrText().toStdString();
    EXPECT_TRUE(kelo->isRunning());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), garbage);
}

namespace {
// The centre of the switcher's row `i` in root coordinates. Without a compositor the
// window is only its card: 16 padding, the search field, 12 spacing, then rows of
// 48 with 4 between them.
// The switcher with its rows laid out, not only its search field.
bool tallerThanItsField(const XRect& r) {
    return r.height > 200;
}

std::pair<int, int> switcherRowCentre(const XRect& window, int i, int scale = 1) {
    const int fieldHeight = 42;
    return {window.x + window.width / 2, window.y + scale * (16 + fieldHeight + 12 + 24 + 52 * i)};
}
} // namespace

TEST_F(SwitchingE2E, ClickingRowsAgainAndAgainPicksEachClickedApp) {
    activate(2);
    activate(1);
    activate(0);
    ASSERT_TRUE(logged(recentApps("AppA, AppB, AppC"))) << kelo->stderrText().toStdString();
    std::vector<int> recent{0, 1, 2}; // most recent first, as the rows show them
    for (int round = 0; round < 10; ++round) {
        const int row = 1 + round % 2;
        ASSERT_TRUE(desktop->xdotool({"key", "--delay", "0", "ctrl+alt+super+space"}));
        auto rect = awaitKeloWindow(*desktop, "App Switcher", tallerThanItsField);
        ASSERT_TRUE(rect) << "round " << round << ": " << kelo->stderrText().toStdString();
        auto [x, y] = switcherRowCentre(*rect, row);
        ASSERT_TRUE(desktop->xdotool({"mousemove", QString::number(x), QString::number(y)}));
        ASSERT_TRUE(desktop->xdotool({"click", "1"}));
        const int picked = recent[std::size_t(row)];
        const int previous = recent.front();
        EXPECT_TRUE(waitUntil(
            [&] {
                return !kelo->isRunning() ||
                       (desktop->probe().activeWindow() == client(picked).window() &&
                        client(picked).frame() == kLeft && !switcherMapped());
            },
            10s))
            << "round " << round << ": " << describeFrame(client(picked).frame());
        ASSERT_TRUE(kelo->isRunning()) << "round " << round << ": kelo died\n"
                                       << kelo->stderrText().toStdString();
        EXPECT_TRUE(waitUntil([&] { return client(previous).frame() == kRight; }, 10s))
            << "round " << round << ": " << describeFrame(client(previous).frame());
        recent.erase(recent.begin() + row);
        recent.insert(recent.begin(), picked);
    }
}

// An app that quits while the switcher shows loses its row, also while its
// process is a zombie nobody has reaped yet; Return then picks the row shown
// selected in its place.
TEST_F(SwitchingE2E, AnAppThatQuitsWhileTheSwitcherShowsLosesItsRow) {
    activate(2);
    activate(1);
    activate(0);
    ASSERT_TRUE(logged(recentApps("AppA, AppB, AppC"))) << kelo->stderrText().toStdString();
    ASSERT_TRUE(desktop->xdotool({"key", "--delay", "0", "ctrl+alt+super+space"}));
    auto shown = awaitKeloWindow(*desktop, "App Switcher", tallerThanItsField);
    ASSERT_TRUE(shown);
    ASSERT_TRUE(logged(switcherShown(3)));
    ASSERT_TRUE(desktop->xdotool({"key", "--delay", "0", "Down"}));

    // AppB ends; this test, its parent, does not reap it: it stays a zombie.
    const pid_t ended = client(1).pid();
    ASSERT_EQ(::kill(ended, SIGKILL), 0);
    QString state;
    ASSERT_TRUE(waitUntil(
        [&] {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(ended));
            if (stat.open(QIODevice::ReadOnly))
                state = QString::fromLatin1(stat.readAll()).section(')', -1).trimmed().left(1);
            return state == "Z";
        },
        10s))
        << "state " << state.toStdString();
    // One row of 48 and its spacing of 4 fewer, the card still centred.
    std::optional<XRect> after;
    EXPECT_TRUE(waitUntil(
        [&] {
            auto w = switcherWindow();
            after = w ? desktop->probe().clientRect(*w) : std::nullopt;
            return after && after->height == shown->height - 52;
        },
        10s))
        << describeFrame(shown) << " then " << describeFrame(after);
    ASSERT_TRUE(desktop->xdotool({"key", "--delay", "0", "Return"}));
    EXPECT_TRUE(waitUntil([&] { return client(2).frame() == kLeft; }, 10s))
        << describeFrame(client(2).frame());
    EXPECT_TRUE(waitUntil([&] { return client(0).frame() == kRight; }, 10s))
        << describeFrame(client(0).frame());
}

// An app whose only window is on another desktop, or minimized, is picked: its
// window comes to this desktop, restored, and takes the left half beside the app
// used before.
TEST_F(SwitchingE2E, APickedAppsWindowFromAnotherDesktopOrMinimizedComesHereAndSnaps) {
    activate(2);
    activate(1);
    activate(0);
    ASSERT_TRUE(logged(recentApps("AppA, AppB, AppC"))) << kelo->stderrText().toStdString();
    auto pick = [&](const QString& query, int times) {
        ASSERT_TRUE(desktop->xdotool({"key", "--delay", "0", "ctrl+alt+super+space"}));
        ASSERT_TRUE(waitUntil([&] { return switcherMapped(); }, 10s));
        ASSERT_TRUE(logged(switcherShown(), times));
        ASSERT_TRUE(desktop->xdotool({"type", "--delay", "30", query}));
        ASSERT_TRUE(logged(switcherQuery(query)));
        ASSERT_TRUE(desktop->xdotool({"key", "--delay", "0", "Return"}));
    };

    const WindowId away = client(2).window();
    ASSERT_TRUE(desktop->xdotool({"set_desktop_for_window", QString::number(away), "1"}));
    ASSERT_TRUE(waitUntil([&] { return !desktop->probe().isMapped(away); }, 10s));
    pick("appc", 1);
    EXPECT_TRUE(waitUntil(
        [&] { return desktop->probe().isMapped(away) && client(2).frame() == kLeft; }, 10s))
        << describeFrame(client(2).frame()) << "\n"
        << kelo->stderrText().toStdString();
    EXPECT_TRUE(waitUntil([&] { return client(0).frame() == kRight; }, 10s))
        << describeFrame(client(0).frame());
    auto onDesktop = desktop->probe().property32(away, "_NET_WM_DESKTOP");
    ASSERT_TRUE(onDesktop && !onDesktop->empty());
    EXPECT_EQ(onDesktop->front(), 0u);

    const WindowId minimized = client(1).window();
    ASSERT_TRUE(desktop->xdotool({"windowminimize", "--sync", QString::number(minimized)}));
    ASSERT_TRUE(waitUntil([&] { return !desktop->probe().isMapped(minimized); }, 10s));
    pick("appb", 2);
    EXPECT_TRUE(waitUntil(
        [&] { return desktop->probe().isMapped(minimized) && client(1).frame() == kLeft; }, 10s))
        << describeFrame(client(1).frame()) << "\n"
        << kelo->stderrText().toStdString();
    EXPECT_TRUE(waitUntil([&] { return client(2).frame() == kRight; }, 10s))
        << describeFrame(client(2).frame());
}

// Two processes of one program, as two xterms are: the same class, so the same
// name. With an accessibility bus, the switcher's rows as a screen reader reads them.
class SwitchingTwinsE2E : public KeloDesktopTest {
protected:
    std::vector<std::unique_ptr<TestClient>> clients;
    std::unique_ptr<AccessibleUi> ui;

    DesktopOptions desktopOptions() const override {
        DesktopOptions o = KeloDesktopTest::desktopOptions();
        o.accessibility = true;
        return o;
    }
    void SetUp() override {
        KeloDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        int x = 100;
        for (const char* title : {"~/src — vim", "mail — mutt", "Other window"}) {
            ClientOptions o;
            o.title = QString::fromUtf8(title);
            o.wmClass = QString(title) == "Other window" ? "Other" : "XTerm";
            o.position = std::pair{x, 150};
            clients.push_back(openClient(o));
            ASSERT_TRUE(clients.back());
            x += 300;
        }
        QString error;
        ui = AccessibleUi::connect(*desktop, &error);
        ASSERT_TRUE(ui) << qPrintable(error);
        KeloOptions options;
        options.env["QT_LOGGING_RULES"] = "kelo.switching.debug=true";
        startKelo(options);
    }
    // The names of the switcher's rows, top to bottom.
    QStringList rowNames() {
        QStringList names;
        for (const AccessibleControl& c : ui->controls("App Switcher"))
            if (c.role == "list item")
                names << c.name;
        return names;
    }
};

TEST_F(SwitchingTwinsE2E, TwoProcessesOfOneProgramAreTwoRowsThatReadDifferently) {
    for (int i : {2, 1, 0})
        ASSERT_TRUE(desktop->activate(clients[std::size_t(i)]->window()));
    ASSERT_TRUE(logged(recentApps("XTerm, XTerm, Other"))) << kelo->stderrText().toStdString();
    ASSERT_TRUE(desktop->xdotool({"key", "ctrl+alt+super+space"}));
    ASSERT_TRUE(logged(switcherShown(3))) << kelo->stderrText().toStdString();
    QStringList names;
    EXPECT_TRUE(waitUntil([&] { return (names = rowNames()).size() == 3; }, 10s))
        << names.join(" | ").toStdString();
    ASSERT_EQ(names.size(), 3) << "one row per app";
    EXPECT_EQ(names[0], QString::fromUtf8("XTerm — ~/src — vim"));
    EXPECT_EQ(names[1], QString::fromUtf8("XTerm — mail — mutt"));
    EXPECT_EQ(names[2], "Other") << "a name of its own needs no title";
    desktop->saveScreenshot(artifactPath("switcher-two-xterms.png"));
}
