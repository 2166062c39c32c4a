// The sound and backlight adapters against real servers of the test's own: a
// private PulseAudio with a null sink, and a private D-Bus with a stand-in
// for the login manager's session.

#include "Desktop.h"
#include "FixtureTree.h"
#include "PulseServer.h"
#include "Wait.h"

#include "platform/linux/LogindBrightness.h"
#include "platform/linux/PulseAudioOutput.h"
#include "platform/linux/SysfsBacklight.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

using namespace kelo;
using namespace kelo::e2e;

namespace {

struct Sound : ::testing::Test {
    std::unique_ptr<PulseServer> server;
    std::unique_ptr<ScopedEnv> env;
    void SetUp() override {
        if (auto missing = PulseServer::missingPrerequisite())
            GTEST_SKIP() << qPrintable(*missing);
        QString error;
        server = PulseServer::start(&error);
        ASSERT_TRUE(server) << qPrintable(error);
        env = std::make_unique<ScopedEnv>(
            std::map<QString, std::optional<QString>>{{"PULSE_SERVER", server->address()}});
    }
    // Follows `out`, counting its notices, once the first one has come: the
    // subscription is made on a connection of its own, and changes made before
    // it stands are not announced, so the volume is changed until one is.
    bool follow(platform::PulseAudioOutput& out, int& notices) {
        ensureCoreApplication();
        out.followChanges([&notices] { ++notices; });
        int step = 0;
        return waitUntil([&] {
            server->pactl({"set-sink-volume", PulseServer::kSink,
                           QStringLiteral("%1%").arg(40 + (step++ % 2))});
            return notices > 0;
        });
    }
};

TEST_F(Sound, ReadsAndWritesTheDefaultSinksVolumeAndMute) {
    platform::PulseAudioOutput out;
    auto state = out.defaultOutput();
    ASSERT_TRUE(state);
    EXPECT_NEAR(state->volume, 1.0, 0.001);
    EXPECT_FALSE(state->muted);

    ASSERT_TRUE(out.setVolume(0.25));
    EXPECT_NEAR(*server->sinkVolume(), 0.25, 0.001);
    ASSERT_TRUE(out.setMuted(true));
    EXPECT_EQ(server->sinkMuted(), true);
    EXPECT_TRUE(out.defaultOutput()->muted);

    // Set from outside: the next read sees it, above 100 % too.
    ASSERT_TRUE(server->pactl({"set-sink-volume", PulseServer::kSink, "130%"}).ok());
    EXPECT_NEAR(out.defaultOutput()->volume, 1.3, 0.001);
}

TEST_F(Sound, ScalingKeepsTheBalance) {
    ASSERT_TRUE(server->pactl({"set-sink-volume", PulseServer::kSink, "40%", "80%"}).ok());
    platform::PulseAudioOutput out;
    EXPECT_NEAR(out.defaultOutput()->volume, 0.8, 0.001);
    ASSERT_TRUE(out.setVolume(0.4));
    auto r = server->pactl({"get-sink-volume", PulseServer::kSink});
    EXPECT_TRUE(r.out.contains("20%") && r.out.contains("40%")) << r.out.constData();
}

TEST_F(Sound, AServerThatWentAwayIsNoOutputAndNoWait) {
    platform::PulseAudioOutput out;
    ASSERT_TRUE(out.defaultOutput());
    server.reset();
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(out.defaultOutput());
    EXPECT_FALSE(out.setVolume(0.5));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

TEST_F(Sound, FollowingTellsOfChangesMadeElsewhereAndOfNothingElse) {
    ensureCoreApplication();
    platform::PulseAudioOutput out;
    int notices = 0;
    ASSERT_TRUE(follow(out, notices));
    // The one notice a burst gives is taken on the main thread, where the
    // volume reads as set.
    ASSERT_TRUE(server->pactl({"set-sink-volume", PulseServer::kSink, "25%"}).ok());
    notices = 0;
    ASSERT_TRUE(waitUntil([&] { return notices > 0; }));
    EXPECT_NEAR(out.defaultOutput()->volume, 0.25, 0.001);
    ASSERT_TRUE(server->pactl({"set-sink-mute", PulseServer::kSink, "1"}).ok());
    notices = 0;
    ASSERT_TRUE(waitUntil([&] { return notices > 0; }));
    EXPECT_TRUE(out.defaultOutput()->muted);

    // A quiet server says nothing (once what the last change said has come).
    pumpFor(300ms);
    notices = 0;
    pumpFor(1s);
    EXPECT_EQ(notices, 0);

    // Stopped: nothing more, whatever changes.
    out.stopFollowing();
    ASSERT_TRUE(server->pactl({"set-sink-volume", PulseServer::kSink, "60%"}).ok());
    pumpFor(500ms);
    EXPECT_EQ(notices, 0);
}

TEST_F(Sound, FollowingSaysSoWhenTheServerGoesAway) {
    ensureCoreApplication();
    platform::PulseAudioOutput out;
    int notices = 0;
    ASSERT_TRUE(follow(out, notices));
    notices = 0;
    server.reset();
    EXPECT_TRUE(waitUntil([&] { return notices > 0; }));
    EXPECT_FALSE(out.defaultOutput());
}

TEST(SoundWithoutServer, NoServerIsNoOutput) {
    QTemporaryDir dir;
    ScopedEnv env({{"PULSE_SERVER", "unix:" + dir.filePath("none")}});
    platform::PulseAudioOutput out;
    EXPECT_FALSE(out.defaultOutput());
    EXPECT_FALSE(out.setMuted(true));
    // Nothing to follow: no notice, and stopping is quiet.
    ensureCoreApplication();
    int notices = 0;
    out.followChanges([&] { ++notices; });
    pumpFor(300ms);
    out.stopFollowing();
    EXPECT_EQ(notices, 0);
}

// A private session bus and the stand-in on it.
struct Logind : ::testing::Test {
    std::unique_ptr<Process> bus, service;
    QTemporaryDir dir;
    QString address;
    std::optional<QDBusConnection> connection;

    void SetUp() override {
        if (!haveProgram("dbus-daemon"))
            GTEST_SKIP() << "dbus-daemon is not installed";
        ensureCoreApplication();
        Process::Spec b;
        b.program = "dbus-daemon";
        b.args = {"--session", "--nofork", "--nopidfile", "--print-address=1"};
        b.env = {{"PATH", qEnvironmentVariable("PATH")}, {"HOME", dir.path()}};
        b.stdoutPath = dir.filePath("bus.out");
        bus = Process::start(b);
        ASSERT_TRUE(bus);
        ASSERT_TRUE(waitUntil([&] {
            address = QString::fromUtf8(bus->readStdout()).trimmed();
            return !address.isEmpty();
        }));
        connection = QDBusConnection::connectToBus(address, "kelo-test-private-bus");
        ASSERT_TRUE(connection->isConnected());
    }
    void TearDown() override {
        if (connection)
            QDBusConnection::disconnectFromBus("kelo-test-private-bus");
    }
    void startService() {
        Process::Spec s;
        s.program = KELO_TEST_LOGIND;
        s.env = {{"PATH", qEnvironmentVariable("PATH")},
                 {"HOME", dir.path()},
                 {"DBUS_SESSION_BUS_ADDRESS", address}};
        s.stdoutPath = dir.filePath("service.out");
        s.stderrPath = dir.filePath("service.err");
        service = Process::start(s);
        ASSERT_TRUE(service);
        ASSERT_TRUE(waitUntil([&] { return service->readStdout().contains("ready"); }))
            << service->readStderr().constData();
    }
};

TEST_F(Logind, SetBrightnessReachesTheSessionAndARefusalIsFalse) {
    startService();
    platform::LogindBrightness logind(*connection);
    EXPECT_TRUE(logind.set("backlight", "intel_backlight", 42));
    EXPECT_TRUE(service->readStdout().contains("SetBrightness backlight intel_backlight 42"));
    EXPECT_FALSE(logind.set("backlight", "refuse", 1));
}

TEST_F(Logind, NoSessionOnTheBusIsFalse) {
    platform::LogindBrightness logind(*connection);
    EXPECT_FALSE(logind.set("backlight", "intel_backlight", 42));
}

TEST_F(Logind, TheBacklightWritesThroughTheSessionThenTheFile) {
    startService();
    test::FixtureTree tree;
    tree.write("sys/class/backlight/intel_backlight/type", "raw\n");
    tree.write("sys/class/backlight/intel_backlight/max_brightness", "1000\n");
    tree.write("sys/class/backlight/intel_backlight/brightness", "500\n");
    platform::LogindBrightness logind(*connection);
    platform::SysfsBacklight backlight(tree.root(), [&](const QString& device, std::uint32_t raw) {
        return logind.set("backlight", device, raw);
    });
    ASSERT_TRUE(backlight.setBrightness(0));
    EXPECT_TRUE(service->readStdout().contains("SetBrightness backlight intel_backlight 1"));
    EXPECT_EQ(tree.read("sys/class/backlight/intel_backlight/brightness"), "500\n");

    // The session went away: the file, which this user may write here, is used.
    service.reset();
    ASSERT_TRUE(waitUntil([&] { return !logind.set("backlight", "x", 1); }));
    ASSERT_TRUE(backlight.setBrightness(0.25));
    EXPECT_EQ(tree.read("sys/class/backlight/intel_backlight/brightness"), "250\n");
}

} // namespace
