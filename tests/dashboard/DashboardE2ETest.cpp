// The real kelo on a private desktop with a tray panel and a private
// PulseAudio server: the tray icon opens the dashboard, its figures and
// controls are live, and nothing runs while it is closed.

#include "DashboardPopover.h"
#include "DesktopTest.h"
#include "PulseServer.h"

#include <QFile>
#include <QImage>

#include <unistd.h>

using namespace kelo::e2e;

namespace {

// Where the dashboard draws, in its own coordinates (380 × 600).
constexpr int kSegmentY = 76;
constexpr int kOverviewSegmentX = 75;
constexpr int kSystemSegmentX = 190;
constexpr int kRingsTop = 102, kRingsBottom = 222;
constexpr int kVolumeY = 287, kVolumeLeft = 54, kVolumeRight = 350;
constexpr int kFooterY = 571, kCleaningButtonX = 247;

bool isAccent(QColor c) {
    return c.blue() > c.red() + 60 && c.blue() > c.green() + 20;
}

class DashboardE2E : public DesktopTest {
protected:
    std::unique_ptr<PulseServer> sound;
    std::unique_ptr<KeloApp> kelo;
    QString configIni; // for the first start

    DesktopOptions desktopOptions() const override {
        DesktopOptions o;
        o.tray = true;
        return o;
    }

    void SetUp() override {
        DesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (KeloApp::binaryPath().isEmpty())
            GTEST_SKIP() << "kelo is not built";
        if (auto missing = PulseServer::missingPrerequisite())
            GTEST_SKIP() << qPrintable(*missing);
        QString error;
        sound = PulseServer::start(&error);
        ASSERT_TRUE(sound) << qPrintable(error);
        startKelo();
    }

    void startKelo() {
        int runs = kelo ? int(kelo->stderrText().count("Kelo is running")) : 0;
        if (!kelo) {
            KeloOptions options;
            options.env = sound->clientEnvironment();
            options.env["QT_LOGGING_RULES"] = "kelo.app.debug=true";
            options.configIni = configIni;
            kelo = desktop->startKelo(options);
            ASSERT_TRUE(kelo);
        } else {
            ASSERT_TRUE(kelo->start());
        }
        // The log is appended to: this run's line follows the earlier ones.
        ASSERT_TRUE(
            waitUntil([&] { return kelo->stderrText().count("Kelo is running") > runs; }, 10s))
            << kelo->stderrText().toStdString();
    }

    std::optional<XRect> popover() { return dashboard().find(); }
    std::optional<XRect> openPopover() { return dashboard().open(); }
    bool closePopover() { return dashboard().close(); }
    QImage popoverImage(const XRect& r) { return dashboard().image(r); }
    bool click(const XRect& r, int x, int y) { return dashboard().click(r, x, y); }
    DashboardPopover dashboard() { return DashboardPopover(*desktop); }

    // The slider's filled share: where the accent on its track ends.
    double sliderShare(const QImage& image) {
        int lastAccent = kVolumeLeft;
        for (int x = kVolumeLeft; x <= kVolumeRight; ++x)
            if (isAccent(image.pixelColor(x, kVolumeY)))
                lastAccent = x;
        return double(lastAccent - kVolumeLeft) / double(kVolumeRight - kVolumeLeft);
    }

    std::uint64_t cpuTicks() {
        QFile f(QStringLiteral("/proc/%1/stat").arg(kelo->pid()));
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        QByteArray text = f.readAll();
        // Fields after the command's closing parenthesis: utime is the 12th, stime the 13th.
        QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        return fields.value(11).toULongLong() + fields.value(12).toULongLong();
    }
};

} // namespace

TEST_F(DashboardE2E, TheTrayIconOpensTheDashboardWithItsRingsUnderTheIcon) {
    auto r = openPopover();
    ASSERT_TRUE(r) << kelo->stderrText().toStdString();
    EXPECT_GE(r->y, 24);         // below the tray panel
    EXPECT_EQ(r->x + 380, 1920); // kept inside the screen
    // Live figures: the sampler's later samples have been drawn too.
    pumpFor(1500ms);
    QImage image = popoverImage(*r);
    ASSERT_FALSE(image.isNull());
    image.save(Desktop::artifactsDir() + "/dashboard-e2e-overview.png");
    // Three ring cards, each with its track drawn, and the memory and disk
    // rings (never 0 % on a running machine) with an accent arc: at 1 % that
    // is little more than its two round ends.
    for (int ring = 0; ring < 3; ++ring) {
        int left = 16 + ring * 120, right = left + 108;
        int track = 0, accent = 0;
        for (int y = kRingsTop; y < kRingsBottom; ++y)
            for (int x = left; x < right; ++x) {
                QColor c = image.pixelColor(x, y);
                if (isAccent(c))
                    ++accent;
                else if (c.lightness() < 225 && c.lightness() > 170)
                    ++track;
            }
        EXPECT_GT(track, 100) << "ring " << ring;
        if (ring > 0) {
            EXPECT_GT(accent, 15) << "ring " << ring;
        }
    }
    EXPECT_TRUE(closePopover());
    EXPECT_TRUE(kelo->isRunning());
}

TEST_F(DashboardE2E, TheChosenTabIsBackAfterARestart) {
    auto r = openPopover();
    ASSERT_TRUE(r);
    // The picker's raised segment is white; the others lie on the track.
    auto raised = [&](const XRect& at, int x) {
        return popoverImage(at).pixelColor(x, kSegmentY - 8).lightness() > 245;
    };
    EXPECT_TRUE(waitUntil([&] { return raised(*r, kOverviewSegmentX); }));
    ASSERT_TRUE(click(*r, kSystemSegmentX, kSegmentY));
    EXPECT_TRUE(
        waitUntil([&] { return raised(*r, kSystemSegmentX) && !raised(*r, kOverviewSegmentX); }));
    ASSERT_TRUE(closePopover());
    EXPECT_TRUE(QFile(kelo->configFile()).open(QIODevice::ReadOnly));
    EXPECT_EQ(kelo->stop(), 0);

    startKelo();
    r = openPopover();
    ASSERT_TRUE(r) << kelo->stderrText().toStdString();
    EXPECT_TRUE(
        waitUntil([&] { return raised(*r, kSystemSegmentX) && !raised(*r, kOverviewSegmentX); }));
    popoverImage(*r).save(Desktop::artifactsDir() + "/dashboard-e2e-system.png");
}

TEST_F(DashboardE2E, TheCleaningButtonClosesTheDashboardAndLocksTheKeyboardSoonAfter) {
    ASSERT_TRUE(kelo->stop().has_value());
    // 5 s stored: the lock still lasts the shortest 15 s.
    configIni = "[General]\ncleaningDuration=5\n";
    kelo.reset();
    startKelo();
    auto r = openPopover();
    ASSERT_TRUE(r);
    auto veils = [&] {
        return desktop->probe().mappedOverrideRedirectWindows("Kelo cleaning mode").size();
    };
    ASSERT_TRUE(click(*r, kCleaningButtonX, kFooterY));
    EXPECT_TRUE(waitUntil([&] { return !popover(); }));
    ASSERT_TRUE(waitUntil([&] { return veils() == 1; }, 10s)) << kelo->stderrText().toStdString();
    EXPECT_FALSE(desktop->probe().keyboardIsFree());
    pumpFor(5500ms); // longer than the stored 5 s
    EXPECT_EQ(veils(), 1u);
    ASSERT_TRUE(desktop->xdotool({"key", "super+alt+Escape"}));
    EXPECT_TRUE(waitUntil([&] { return veils() == 0; }, 5s));
    EXPECT_TRUE(kelo->isRunning());
}

TEST_F(DashboardE2E, ControlQQuits) {
    ASSERT_TRUE(openPopover());
    ASSERT_TRUE(desktop->xdotool({"key", "ctrl+q"}));
    ASSERT_TRUE(waitUntil([&] { return !kelo->isRunning(); }, 10s));
    EXPECT_EQ(kelo->exitCode(), 0);
}

TEST_F(DashboardE2E, TheVolumeSliderAndTheSinkFollowEachOther) {
    auto r = openPopover();
    ASSERT_TRUE(r);
    // The null sink starts at 100 %: the slider is full.
    EXPECT_TRUE(waitUntil([&] { return sliderShare(popoverImage(*r)) > 0.9; }));
    // A click a quarter along the track sets the sink there.
    int x = kVolumeLeft + 7 + int(0.25 * (kVolumeRight - kVolumeLeft - 14));
    ASSERT_TRUE(click(*r, x, kVolumeY));
    EXPECT_TRUE(waitUntil([&] {
        auto v = sound->sinkVolume();
        return v && std::abs(*v - 0.25) < 0.05;
    })) << sound->sinkVolume().value_or(-1);
    ASSERT_TRUE(closePopover());

    // Set from outside: shown at the next opening.
    ASSERT_TRUE(sound->pactl({"set-sink-volume", PulseServer::kSink, "70%"}).ok());
    r = openPopover();
    ASSERT_TRUE(r);
    EXPECT_TRUE(waitUntil([&] {
        double share = sliderShare(popoverImage(*r));
        return share > 0.6 && share < 0.8;
    })) << sliderShare(popoverImage(*r));
}

TEST_F(DashboardE2E, NothingRunsWhileTheDashboardIsClosed) {
    // Opened and closed once, so the sampler and the sound client have run.
    ASSERT_TRUE(openPopover());
    pumpFor(2500ms);
    ASSERT_TRUE(closePopover());
    pumpFor(500ms); // the last reading and the fade settle
    std::uint64_t before = cpuTicks();
    pumpFor(10s);
    std::uint64_t used = cpuTicks() - before;
    std::printf("kelo used %llu clock ticks in 10 s with the dashboard closed\n",
                (unsigned long long)used);
    // One tick (10 ms) is the measurement's own grain.
    EXPECT_LE(used, 1u);
    EXPECT_TRUE(kelo->isRunning());
}
