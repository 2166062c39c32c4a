// The real kelo on a private desktop with a tray panel and a private
// PulseAudio server: the tray icon opens the dashboard, its figures and
// controls are live, and nothing runs while it is closed.

#include "KeloDesktopTest.h"

#include "PulseServer.h"
#include "dashboard/DashboardLogText.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <cmath>

#include <sys/statvfs.h>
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
// The grey of a ring's or a bar's unfilled track.
bool isTrack(QColor c) {
    return !isAccent(c) && c.lightness() > 180 && c.lightness() < 222;
}

// The root volume as df counts it, read here, apart from kelo.
struct RootSpace {
    double used = 0, available = 0, total = 0;
    double share() const { return used / (used + available); }
};
std::optional<RootSpace> rootSpace() {
    struct statvfs s {};
    if (::statvfs("/", &s) != 0)
        return std::nullopt;
    const double block = double(s.f_frsize);
    return RootSpace{double(s.f_blocks - s.f_bfree) * block, double(s.f_bavail) * block,
                     double(s.f_blocks) * block};
}

// df's own figures for "/": used and available bytes and its Use%.
struct DfLine {
    double used = 0, available = 0;
    int percent = -1;
};
std::optional<DfLine> df() {
    QProcess p;
    p.start("df", {"-B1", "--output=used,avail,pcent", "/"});
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return std::nullopt;
    QStringList lines =
        QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    if (lines.size() < 2)
        return std::nullopt;
    QStringList f = lines[1].simplified().split(' ');
    if (f.size() < 3)
        return std::nullopt;
    return DfLine{f[0].toDouble(), f[1].toDouble(), f[2].remove('%').toInt()};
}

// The share a ring's accent arc covers, clockwise from the top, in the card
// whose columns are [left, right) in the band [top, bottom) of the image.
std::optional<double> ringShare(const QImage& image, int left, int right, int top, int bottom) {
    const int cx = (left + right) / 2;
    auto ringAt = [&](int y) {
        QColor c = image.pixelColor(cx, y);
        return isAccent(c) || isTrack(c);
    };
    int first = -1, last = -1;
    for (int y = top; y < bottom; ++y)
        if (ringAt(y)) {
            first = y;
            break;
        }
    if (first < 0)
        return std::nullopt;
    // The gauge is 74 pt high: the title under it is not part of the circle.
    for (int y = first; y < std::min(bottom, first + 78); ++y)
        if (ringAt(y))
            last = y;
    const double cy = (first + last) / 2.0;
    const double radius = (last - first) / 2.0 - 2.5; // the middle of the 5 pt stroke
    if (radius < 20)
        return std::nullopt;
    auto accentAt = [&](double degrees) {
        double a = degrees * M_PI / 180;
        return isAccent(image.pixelColor(int(std::lround(cx + radius * std::sin(a))),
                                         int(std::lround(cy - radius * std::cos(a)))));
    };
    if (!accentAt(1))
        return 0.0;
    double end = 0;
    for (double d = 0; d < 360 && accentAt(d); d += 0.5)
        end = d;
    // The round end reaches half the stroke past the arc's end.
    const double cap = 2.5 / radius * 180 / M_PI;
    return std::clamp((end - cap) / 360, 0.0, 1.0);
}

// The rows of the thin accent bars (6 to 8 pt) that start at the tiles' inner
// edge, top to bottom, with the share each one's accent covers.
struct Bar {
    int y;
    double share;
};
std::vector<Bar> accentBars(const QImage& image) {
    constexpr int left = 30, right = 350; // the tiles' content, 14 pt inside them
    std::vector<Bar> bars;
    int y = 90;
    while (y < image.height() - 40) {
        // A bar lies on its tile: above it is neither accent nor track (a
        // core bar's accent rises from its track).
        QColor above = image.pixelColor(left + 2, y - 2), end = image.pixelColor(right - 3, y);
        if (!isAccent(image.pixelColor(left + 2, y)) || isAccent(above) || isTrack(above) ||
            !(isAccent(end) || isTrack(end))) {
            ++y;
            continue;
        }
        int bottom = y;
        while (bottom < image.height() && isAccent(image.pixelColor(left + 2, bottom)))
            ++bottom;
        if (bottom - y > 10) { // anything taller is no thin bar
            y = bottom;
            continue;
        }
        const int row = (y + bottom) / 2;
        int lastAccent = left;
        for (int x = left; x < right; ++x)
            if (isAccent(image.pixelColor(x, row)))
                lastAccent = x;
        bars.push_back({row, double(lastAccent + 1 - left) / double(right - left)});
        y = bottom + 1;
    }
    return bars;
}

// os-release as the test reads it: the values of its keys, unquoted.
QHash<QString, QString> osRelease() {
    QHash<QString, QString> fields;
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QString& line : QString::fromUtf8(f.readAll()).split('\n')) {
            auto eq = line.indexOf('=');
            if (eq <= 0 || line.startsWith('#'))
                continue;
            QString v = line.mid(eq + 1).trimmed();
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\''))
                v = v.mid(1, v.size() - 2);
            fields.insert(line.left(eq).trimmed(), v);
        }
        break;
    }
    return fields;
}

class DashboardE2E : public TrayDesktopTest {
protected:
    std::unique_ptr<PulseServer> sound;
    QString configIni; // for the first start

    void SetUp() override {
        TrayDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (auto missing = PulseServer::missingPrerequisite())
            GTEST_SKIP() << qPrintable(*missing);
        QString error;
        sound = PulseServer::start(&error);
        ASSERT_TRUE(sound) << qPrintable(error);
        startKelo();
    }

    void startKelo() {
        KeloOptions options;
        options.env = sound->clientEnvironment();
        options.env["QT_LOGGING_RULES"] = "kelo.dashboard.debug=true";
        options.configIni = configIni;
        TrayDesktopTest::startKelo(options);
    }

    bool closePopover() { return dashboard().close(); }

    // The slider's filled share: where the accent on its track ends.
    double sliderShare(const QImage& image) {
        int lastAccent = kVolumeLeft;
        for (int x = kVolumeLeft; x <= kVolumeRight; ++x)
            if (isAccent(image.pixelColor(x, kVolumeY)))
                lastAccent = x;
        return double(lastAccent - kVolumeLeft) / double(kVolumeRight - kVolumeLeft);
    }

    // The last line kelo logged that starts with `prefix`, after it.
    QString lastLog(const QString& prefix) {
        QString found;
        for (const QString& line : kelo->stderrText().split('\n')) {
            auto at = line.indexOf(prefix);
            if (at >= 0)
                found = line.mid(at + prefix.size()).trimmed();
        }
        return found;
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

    // Set from outside while it is open: the slider follows.
    ASSERT_TRUE(sound->pactl({"set-sink-volume", PulseServer::kSink, "50%"}).ok());
    EXPECT_TRUE(waitUntil([&] {
        double share = sliderShare(popoverImage(*r));
        return share > 0.4 && share < 0.6;
    })) << sliderShare(popoverImage(*r));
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

TEST_F(DashboardE2E, TheDiskRingAndTheStorageTileShowTheRootVolumeAsDfDoes) {
    auto space = rootSpace();
    auto dfLine = df();
    ASSERT_TRUE(space && dfLine);
    // Our reading of statvfs is df's (the volume may change a little between them).
    EXPECT_NEAR(space->used, dfLine->used, 1e9);
    EXPECT_NEAR(space->share() * 100, dfLine->percent, 1.5) << "df says " << dfLine->percent << "%";
    std::printf("df: %.0f bytes used, %.0f available, %d%%\n", dfLine->used, dfLine->available,
                dfLine->percent);

    auto r = openPopover();
    ASSERT_TRUE(r);
    // The ring as drawn: its arc covers the share df gives.
    std::optional<double> drawn;
    EXPECT_TRUE(waitUntil(
        [&] {
            drawn = ringShare(popoverImage(*r), 256, 364, kRingsTop, kRingsBottom);
            return drawn && std::abs(*drawn - rootSpace()->share()) < 0.03;
        },
        5s))
        << "the disk ring covers " << drawn.value_or(-1) << ", df's share is " << space->share();
    popoverImage(*r).save(Desktop::artifactsDir() + "/dashboard-e2e-disk-ring.png");

    // The Storage tile's bar, the third bar of the System tab (after the
    // processor's and the memory's).
    ASSERT_TRUE(click(*r, kSystemSegmentX, kSegmentY));
    std::vector<Bar> bars;
    EXPECT_TRUE(waitUntil(
        [&] {
            bars = accentBars(popoverImage(*r));
            return bars.size() >= 3 && std::abs(bars[2].share - rootSpace()->share()) < 0.03;
        },
        5s))
        << bars.size() << " bars; the Storage bar covers "
        << (bars.size() >= 3 ? bars[2].share : -1) << ", df's share is " << space->share();
    popoverImage(*r).save(Desktop::artifactsDir() + "/dashboard-e2e-storage.png");

    // The figures of a sample drawn with the popover open.
    const QLatin1String sampled(kelo::dashboard::logtext::kSample);
    int before = int(kelo->stderrText().count(sampled));
    ASSERT_TRUE(waitUntil([&] { return kelo->stderrText().count(sampled) > before; }, 10s));
    const QString sample = lastLog(sampled);
    static const QRegularExpression figures("Disk (\\d+)%, Storage ([0-9.]+) GB / ([0-9.]+) GB");
    auto m = figures.match(sample);
    ASSERT_TRUE(m.hasMatch()) << sample.toStdString();
    space = rootSpace();
    ASSERT_TRUE(space);
    const double GiB = 1073741824.0;
    EXPECT_NEAR(m.captured(1).toDouble(), space->share() * 100, 1.0) << sample.toStdString();
    EXPECT_NEAR(m.captured(2).toDouble(), space->used / GiB, 1.0) << sample.toStdString();
    EXPECT_NEAR(m.captured(3).toDouble(), space->total / GiB, 0.6) << sample.toStdString();
}

TEST_F(DashboardE2E, TheSystemChipNamesTheSystemAndItsVersion) {
    const auto os = osRelease();
    const QString pretty = os.value("PRETTY_NAME"), name = os.value("NAME"),
                  version = os.value("VERSION_ID");
    if (version.isEmpty() || name.isEmpty())
        GTEST_SKIP() << "this system's os-release names no version";
    auto r = openPopover();
    ASSERT_TRUE(r);
    const QLatin1String chipLine(kelo::dashboard::logtext::kSystemChip);
    ASSERT_TRUE(waitUntil([&] { return !lastLog(chipLine).isEmpty(); }, 10s))
        << kelo->stderrText().toStdString();
    const QString chip = lastLog(chipLine);
    // The whole name, the name and version, or the name cut short before the
    // version; never the version cut away.
    const QString cutMark = QString::fromUtf8("\u2026 ") + version;
    const bool whole = chip == pretty || chip == name + " " + version;
    const bool cut = chip.endsWith(cutMark) && name.startsWith(chip.chopped(cutMark.size()));
    EXPECT_TRUE(whole || cut) << chip.toStdString();
    EXPECT_TRUE(chip.endsWith(version) || chip == pretty) << chip.toStdString();

    // Drawn inside its chip: between the chip and the cleaning button there is
    // only the popover's background.
    QImage image = popoverImage(*r);
    const QColor background = image.pixelColor(190, 596);
    int gap = 0;
    for (int x = kCleaningButtonX - 16; x > 100; --x) {
        if (image.pixelColor(x, kFooterY) != background)
            break;
        ++gap;
    }
    EXPECT_GE(gap, 4) << "the system chip runs into the buttons";
    image.save(Desktop::artifactsDir() + "/dashboard-e2e-footer.png");
}

// The uptime chip follows the system's uptime while the dashboard stays open:
// within a minute and a bit of its first text, it shows the next minute's, the
// same as /proc/uptime says then.
TEST_F(DashboardE2E, TheUptimeChipMovesOnWhileTheDashboardIsOpen) {
    auto uptime = [] {
        QFile f("/proc/uptime");
        if (!f.open(QIODevice::ReadOnly))
            return -1.0;
        return QString::fromLatin1(f.readAll()).split(' ').value(0).toDouble();
    };
    // The chip's text for s seconds, under a day.
    auto text = [](double seconds) {
        const int s = int(seconds);
        return QString::asprintf("%dh %02dm", s / 3600, (s % 3600) / 60);
    };
    if (uptime() < 0 || uptime() > 86400 - 200)
        GTEST_SKIP() << "no uptime under a day to follow";
    auto r = openPopover();
    ASSERT_TRUE(r);
    const QLatin1String chipLine(kelo::dashboard::logtext::kUptimeChip);
    ASSERT_TRUE(waitUntil([&] { return !lastLog(chipLine).isEmpty(); }, 10s))
        << kelo->stderrText().toStdString();
    const QString first = lastLog(chipLine);
    EXPECT_TRUE(first == text(uptime()) || first == text(uptime() - 5)) << first.toStdString();
    // The minute turns within 60 s; the samples come every 2 s.
    EXPECT_TRUE(waitUntil([&] { return lastLog(chipLine) != first; }, 75s))
        << "the chip still says " << first.toStdString() << " at " << uptime() << " s";
    const QString next = lastLog(chipLine);
    EXPECT_TRUE(next == text(uptime()) || next == text(uptime() - 5)) << next.toStdString();
    EXPECT_TRUE(popover()) << "the dashboard stayed open";
}

TEST_F(DashboardE2E, TheMuteButtonsHelpShowsUnderItLeavingTheTitleBare) {
    auto r = openPopover();
    ASSERT_TRUE(r);
    ASSERT_TRUE(waitUntil([&] { return sliderShare(popoverImage(*r)) > 0.9; }));
    // The tile's header: its symbol and "Display & Sound", once the tab's
    // fade-in has ended (the same for half a second).
    const QRect title(30, kVolumeY - 40, 200, 22);
    QImage before;
    auto since = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitUntil(
        [&] {
            QImage now = popoverImage(*r).copy(title);
            if (now.isNull() || now != before) {
                before = now;
                since = std::chrono::steady_clock::now();
                return false;
            }
            return std::chrono::steady_clock::now() - since >= 500ms;
        },
        10s));
    auto bubbleBelow = [&] {
        QImage image = popoverImage(*r);
        int white = 0;
        for (int y = kVolumeY + 10; y < kVolumeY + 40; ++y)
            for (int x = 16; x < 140; ++x)
                if (image.pixelColor(x, y) == QColor(Qt::white))
                    ++white;
        return white;
    };
    EXPECT_LT(bubbleBelow(), 20);
    ASSERT_TRUE(desktop->xdotool(
        {"mousemove", QString::number(r->x + 37), QString::number(r->y + kVolumeY)}));
    EXPECT_TRUE(waitUntil([&] { return bubbleBelow() > 200; }, 5s)) << bubbleBelow();
    const QImage after = popoverImage(*r).copy(title);
    EXPECT_EQ(after, before) << "the help covers the tile's title";
    if (after != before) {
        before.save(Desktop::artifactsDir() + "/dashboard-e2e-mute-help-title-before.png");
        after.save(Desktop::artifactsDir() + "/dashboard-e2e-mute-help-title-after.png");
    }
    popoverImage(*r).save(Desktop::artifactsDir() + "/dashboard-e2e-mute-help.png");
}
