// The real kelo on a private desktop with a tray: a workspace is saved through
// the dashboard's Workspace tab, windows are moved and resized, and a restore
// puts every frame back exactly, launching an app that quit from its desktop
// entry; the workspace outlives a restart.

#include "KeloDesktopTest.h"
#include "StoreQuery.h"

#include "dashboard/DashboardLogText.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>

using namespace kelo::e2e;

namespace kelo::e2e {
std::ostream& operator<<(std::ostream& os, const XRect& r) {
    return os << r.x << "," << r.y << " " << r.width << "x" << r.height;
}
} // namespace kelo::e2e

namespace {

// Where the dashboard draws, in its own coordinates (380 × 600).
constexpr int kSegmentY = 76;
constexpr int kSegmentX[] = {75, 190, 305};
// The save button's plus and the first row's restore button, by column.
constexpr int kSaveColumn = 36;
constexpr int kRestoreColumn = 342;
constexpr int kTilesTop = 100, kTilesBottom = 420;

bool isAccent(QColor c) {
    return c.blue() > c.red() + 60 && c.blue() > c.green() + 20;
}

struct AppWindow {
    const char* title;
    const char* wmClass;
    int x, y, width, height;
};
// Two windows of Alpha, one of Beta, clear of the popover at the top right.
constexpr AppWindow kWindows[] = {{"Alpha One", "AlphaApp", 40, 60, 420, 300},
                                  {"Alpha Two", "AlphaApp", 500, 80, 380, 260},
                                  {"Beta Main", "BetaApp", 120, 480, 460, 320}};

QByteArray desktopEntry(const char* name, const char* wmClass, const char* title) {
    // Beta's entry opens its window elsewhere: where it lands is the restore's doing.
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\n"
                          "Exec=%2 --class %3 --title \"%4\" --geometry 300x200+1000+700\n"
                          "StartupWMClass=%3\n")
        .arg(QString::fromUtf8(name), Desktop::testClientPath(), QString::fromUtf8(wmClass),
             QString::fromUtf8(title))
        .toUtf8();
}

class WorkspacesE2E : public TrayDesktopTest {
protected:
    std::vector<std::unique_ptr<TestClient>> clients;
    std::vector<pid_t> launched;
    QTemporaryDir links;

    void SetUp() override {
        TrayDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const auto& w : kWindows) {
            ClientOptions o;
            o.title = QString::fromUtf8(w.title);
            o.wmClass = QString::fromUtf8(w.wmClass);
            o.position = {{w.x, w.y}};
            o.width = w.width;
            o.height = w.height;
            auto c = openClient(o);
            ASSERT_TRUE(c);
            clients.push_back(std::move(c));
        }
        KeloOptions options;
        options.env["QT_LOGGING_RULES"] =
            "kelo.dashboard.workspaces.info=true;kelo.dashboard.debug=true;"
            "kelo.dashboard.insights.debug=true";
        // Tests start on the Workspace tab.
        options.configIni = "[General]\npopoverTab=productivity\n";
        options.dataFiles["applications/org.kelo.Alpha.desktop"] =
            desktopEntry("Alpha", "AlphaApp", "Alpha One");
        options.dataFiles["applications/org.kelo.Beta.desktop"] =
            desktopEntry("Beta", "BetaApp", "Beta Main");
        // Entries whose ids are not their windows' classes, as most are: one
        // runs a program named as its window's class (a calculator of class
        // "gnome-calculator" in org.gnome.Calculator.desktop), one runs the
        // test client alone (under a name of its own, a link), so only the
        // process's executable names it, and one runs a program that is not there.
        const QString client = Desktop::testClientPath();
        ASSERT_TRUE(QFile::link(client, links.filePath("kelo-plain")));
        options.dataFiles["applications/org.kelo.Sums.desktop"] =
            QStringLiteral("[Desktop Entry]\nType=Application\nName=Sums\nExec=%1 --class %2 "
                           "--title Sums --geometry 300x200+200+850\n")
                .arg(client, QFileInfo(client).fileName())
                .toUtf8();
        options.dataFiles["applications/org.kelo.Plain.desktop"] =
            QStringLiteral("[Desktop Entry]\nType=Application\nName=Plain\nExec=%1\n")
                .arg(links.filePath("kelo-plain"))
                .toUtf8();
        options.dataFiles["applications/org.kelo.Gone.desktop"] =
            "[Desktop Entry]\nType=Application\nName=Gone App\nExec=/nonexistent/kelo-gone\n"
            "StartupWMClass=KeloGone\n";
        startKelo(options);
    }

    void TearDown() override {
        for (pid_t pid : launched)
            ::kill(pid, SIGTERM);
        TrayDesktopTest::TearDown();
    }

    // Below the windows, so that the click activates none of them.
    bool closePopover() { return dashboard().close(1200, 1000); }

    // The first accent pixel of a column in the tiles' band: the button drawn there.
    std::optional<int> accentIn(const XRect& r, int column) {
        QImage image = popoverImage(r);
        for (int y = kTilesTop; y < kTilesBottom; ++y)
            if (isAccent(image.pixelColor(column, y)))
                return y;
        return std::nullopt;
    }
    // Waits for the button and clicks its middle (a few pixels below its top);
    // answers where it clicked.
    std::optional<int> clickAccent(const XRect& r, int column) {
        std::optional<int> top;
        if (!waitUntil([&] { return (top = accentIn(r, column)).has_value(); }, 5s))
            return std::nullopt;
        if (!click(r, column, *top + 5))
            return std::nullopt;
        return *top + 5;
    }

    std::vector<XRect> frames() {
        std::vector<XRect> out;
        for (auto& c : clients)
            out.push_back(c->frame().value_or(XRect{}));
        return out;
    }

    QStringList query(const QString& sql) {
        QString error;
        return queryStore(kelo->storeFile(), sql, &error).value_or(QStringList{error});
    }

    // The window of a title that none of our clients owns: one kelo launched.
    std::optional<WindowId> launchedWindow(const QString& title) {
        for (WindowId w : desktop->probe().clientList()) {
            bool ours = std::any_of(clients.begin(), clients.end(),
                                    [&](const auto& c) { return c && c->window() == w; });
            if (!ours && desktop->probe().title(w) == title)
                return w;
        }
        return std::nullopt;
    }

    void saveScreenshot(const XRect& r, const QString& name) {
        popoverImage(r).save(Desktop::artifactsDir() + "/" + name);
    }
};

} // namespace

TEST_F(WorkspacesE2E, ASavedLayoutComesBackExactlyAndAQuitAppIsLaunchedIntoItsFrame) {
    const std::vector<XRect> saved = frames();

    // Save through the tile: its button, then Return on the default name.
    auto r = openPopover();
    ASSERT_TRUE(r);
    auto save = clickAccent(*r, kSaveColumn);
    ASSERT_TRUE(save) << "no Save Current Layout button";
    // The naming row replaces the button, its field focused with the default name.
    ASSERT_TRUE(
        waitUntil([&] { return !isAccent(popoverImage(*r).pixelColor(kSaveColumn, *save)); }, 5s))
        << "no naming row";
    ASSERT_TRUE(desktop->xdotool({"key", "Return"}));
    ASSERT_TRUE(waitUntil(
        [&] { return query("SELECT name FROM workspace") == QStringList{"Workspace 1"}; }, 5s))
        << query("SELECT name FROM workspace").join(';').toStdString();
    // Three windows of two apps, stored from the bottom-left of the 1080 px screen.
    QStringList rows = query("SELECT bundle_id || '|' || title || '|' || x || ',' || y || ',' "
                             "|| width || ',' || height FROM workspace_window ORDER BY title");
    ASSERT_EQ(rows.size(), 3) << rows.join('\n').toStdString();
    const XRect& one = saved[0];
    EXPECT_EQ(rows[0], QStringLiteral("org.kelo.Alpha|Alpha One|%1.0,%2.0,%3.0,%4.0")
                           .arg(one.x)
                           .arg(1080 - one.y - one.height)
                           .arg(one.width)
                           .arg(one.height));
    EXPECT_TRUE(rows[2].startsWith("org.kelo.Beta|Beta Main|")) << rows[2].toStdString();
    ASSERT_TRUE(waitUntil([&] { return accentIn(*r, kRestoreColumn).has_value(); }, 5s));
    saveScreenshot(*r, "workspaces-e2e-saved.png");
    ASSERT_TRUE(closePopover());

    // Move and resize every window.
    for (std::size_t i = 0; i < clients.size(); ++i) {
        QString id = QString::number(clients[i]->window());
        ASSERT_TRUE(desktop->xdotool({"windowsize", id, "300", "220"}));
        ASSERT_TRUE(desktop->xdotool({"windowmove", id, QString::number(900 + 60 * int(i)),
                                      QString::number(300 + 90 * int(i))}));
    }
    ASSERT_TRUE(waitUntil([&] { return frames()[2].x != saved[2].x; }, 5s));

    r = openPopover();
    ASSERT_TRUE(r);
    ASSERT_TRUE(clickAccent(*r, kRestoreColumn).has_value()) << "no restore button";
    EXPECT_TRUE(waitUntil([&] { return frames() == saved; }, 10s))
        << frames()[0] << " / " << frames()[1] << " / " << frames()[2];
    ASSERT_TRUE(closePopover());
    EXPECT_FALSE(query("SELECT last_used_at FROM workspace").value(0).isEmpty());

    // Beta quits and Alpha moves; the restore launches Beta from its entry. Beta's
    // window must be gone first: a kill only starts its end, and a restore that still
    // sees the window moves it instead of launching Beta.
    const WindowId betaWindow = clients[2]->window();
    clients[2]->kill();
    clients[2].reset();
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto list = desktop->probe().clientList();
            return std::find(list.begin(), list.end(), betaWindow) == list.end();
        },
        5s))
        << "Beta's window outlived its program";
    ASSERT_TRUE(
        desktop->xdotool({"windowmove", QString::number(clients[0]->window()), "700", "500"}));
    ASSERT_TRUE(waitUntil([&] { return clients[0]->frame()->x != saved[0].x; }, 5s));
    r = openPopover();
    ASSERT_TRUE(r);
    ASSERT_TRUE(clickAccent(*r, kRestoreColumn).has_value());
    EXPECT_TRUE(waitUntil([&] { return clients[0]->frame() == saved[0]; }, 10s));
    std::optional<WindowId> beta;
    ASSERT_TRUE(waitUntil([&] { return (beta = launchedWindow("Beta Main")).has_value(); }, 10s))
        << kelo->stderrText().toStdString();
    if (auto pid = desktop->probe().property32(*beta, "_NET_WM_PID"); pid && !pid->empty())
        launched.push_back(pid_t((*pid)[0]));
    EXPECT_TRUE(waitUntil([&] { return desktop->probe().frameOf(*beta) == saved[2]; }, 10s))
        << desktop->probe().frameOf(*beta).value_or(XRect{}) << " want " << saved[2];
    ASSERT_TRUE(closePopover());

    // After a restart the workspace is still listed.
    ASSERT_TRUE(kelo->stop().has_value());
    startKelo();
    r = openPopover();
    ASSERT_TRUE(r);
    EXPECT_TRUE(waitUntil([&] { return accentIn(*r, kRestoreColumn).has_value(); }, 5s))
        << "no workspace row after the restart";
    saveScreenshot(*r, "workspaces-e2e-after-restart.png");
}

TEST_F(WorkspacesE2E, EachTabDraws) {
    auto r = openPopover();
    ASSERT_TRUE(r);
    const char* names[] = {"overview", "system", "workspace"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(click(*r, kSegmentX[i], kSegmentY));
        // The chosen segment is the light one.
        ASSERT_TRUE(waitUntil(
            [&] {
                return popoverImage(*r).pixelColor(kSegmentX[i], kSegmentY - 8).lightness() > 245;
            },
            5s));
        pumpFor(500ms); // the tab's fade-in
        saveScreenshot(*r, QStringLiteral("workspaces-e2e-tab-%1.png").arg(names[i]));
    }
    // The Workspace tab: the empty tile's save button and the gap tile's slider.
    EXPECT_TRUE(accentIn(*r, kSaveColumn).has_value());
}

TEST_F(WorkspacesE2E, AppsComeBackByTheProgramTheirEntriesRunAndOneThatCannotStartIsNamed) {
    // A window of class "kelo-test-client", one of the client's own default
    // class, and one of the app whose program has gone.
    struct More {
        QString title, wmClass;
        int x, y;
    };
    const QString programName = QFileInfo(Desktop::testClientPath()).fileName();
    const More more[] = {{"Sums", programName, 640, 640},
                         {"Plain Window", "KeloTestClient", 1000, 650},
                         {"Gone", "KeloGone", 1320, 700}};
    std::vector<std::unique_ptr<TestClient>> others;
    std::vector<XRect> saved;
    for (const auto& m : more) {
        ClientOptions o;
        o.title = m.title;
        o.wmClass = m.wmClass;
        o.position = {{m.x, m.y}};
        o.width = 300;
        o.height = 220;
        auto c = openClient(o);
        ASSERT_TRUE(c);
        saved.push_back(*c->frame());
        others.push_back(std::move(c));
    }
    // Each newly mapped window was activated: "Focus Today" names the apps as
    // their entries do.
    EXPECT_TRUE(waitUntil(
        [&] {
            return query("SELECT DISTINCT bundle_id || '|' || app_name FROM app_usage_event "
                         "WHERE bundle_id LIKE 'org.kelo.%' ORDER BY 1") ==
                   QStringList{"org.kelo.Gone|Gone App", "org.kelo.Plain|Plain",
                               "org.kelo.Sums|Sums"};
        },
        5s))
        << query("SELECT bundle_id || '|' || app_name FROM app_usage_event")
               .join(';')
               .toStdString();

    auto r = openPopover();
    ASSERT_TRUE(r);
    // What "Focus Today" is given at the opening: the entries' names, never a class.
    QString todays;
    EXPECT_TRUE(waitUntil(
        [&] {
            for (const QString& line : kelo->stderrText().split('\n'))
                if (auto at = line.indexOf("today's apps: "); at >= 0)
                    todays = line.mid(at + 14);
            const QStringList names = todays.split(", ");
            return names.contains("Sums") && names.contains("Plain") && names.contains("Gone App");
        },
        5s))
        << todays.toStdString();
    for (const QString& className :
         {programName, QStringLiteral("KeloTestClient"), QStringLiteral("KeloGone")})
        EXPECT_FALSE(todays.split(", ").contains(className)) << todays.toStdString();
    ASSERT_TRUE(clickAccent(*r, kSaveColumn)) << "no Save Current Layout button";
    ASSERT_TRUE(waitUntil(
        [&] {
            return !accentIn(*r, kSaveColumn).has_value() ||
                   query("SELECT count(*) FROM workspace") == QStringList{"0"};
        },
        5s));
    ASSERT_TRUE(desktop->xdotool({"key", "Return"}));
    ASSERT_TRUE(
        waitUntil([&] { return query("SELECT count(*) FROM workspace") == QStringList{"1"}; }, 5s));
    EXPECT_EQ(
        query("SELECT bundle_id || '|' || app_name FROM workspace_window "
              "WHERE bundle_id LIKE 'org.kelo.%' AND bundle_id NOT IN "
              "('org.kelo.Alpha', 'org.kelo.Beta') ORDER BY 1"),
        (QStringList{"org.kelo.Gone|Gone App", "org.kelo.Plain|Plain", "org.kelo.Sums|Sums"}));
    ASSERT_TRUE(waitUntil([&] { return accentIn(*r, kRestoreColumn).has_value(); }, 5s));
    ASSERT_TRUE(closePopover());

    // All three quit; the restore starts the two that can be started from
    // their entries, places their windows, and says which one it could not start.
    for (auto& c : others)
        c->kill();
    others.clear();
    ASSERT_TRUE(waitUntil([&] { return !launchedWindow("Sums") && !launchedWindow("Gone"); }, 5s));
    r = openPopover();
    ASSERT_TRUE(r);
    QImage before = popoverImage(*r);
    ASSERT_TRUE(clickAccent(*r, kRestoreColumn).has_value());
    std::optional<WindowId> sums, plain;
    ASSERT_TRUE(waitUntil(
        [&] {
            sums = launchedWindow("Sums");
            plain = launchedWindow("Kelo Test Client");
            return sums && plain;
        },
        10s))
        << kelo->stderrText().toStdString();
    for (WindowId w : {*sums, *plain})
        if (auto pid = desktop->probe().property32(w, "_NET_WM_PID"); pid && !pid->empty())
            launched.push_back(pid_t((*pid)[0]));
    EXPECT_TRUE(waitUntil([&] { return desktop->probe().frameOf(*sums) == saved[0]; }, 10s))
        << desktop->probe().frameOf(*sums).value_or(XRect{}) << " want " << saved[0];
    EXPECT_TRUE(waitUntil([&] { return desktop->probe().frameOf(*plain) == saved[1]; }, 10s))
        << desktop->probe().frameOf(*plain).value_or(XRect{}) << " want " << saved[1];
    EXPECT_TRUE(
        kelo->stderrText().contains(QLatin1String(kelo::dashboard::logtext::kWorkspacesTile) +
                                    QStringLiteral(" Couldn't start Gone App")))
        << kelo->stderrText().toStdString();
    // The tile shows it: a line of text under the save button that was not there.
    auto save = accentIn(*r, kSaveColumn);
    ASSERT_TRUE(save);
    auto textIn = [&](const QImage& image) {
        int dark = 0;
        for (int y = *save + 14; y < *save + 34; ++y)
            for (int x = 30; x < 250; ++x)
                if (image.pixelColor(x, y).lightness() < 160)
                    ++dark;
        return dark;
    };
    EXPECT_EQ(textIn(before), 0);
    EXPECT_TRUE(waitUntil([&] { return textIn(popoverImage(*r)) > 40; }, 5s));
    saveScreenshot(*r, "workspaces-e2e-not-started.png");
}
