/*
 * Checks MonitorControlService against the fake audio output and backlight. Each test sets the
 * fakes' state, builds the service through make(), then compares what the service reports with
 * what the fakes recorded as written. The fakes can refuse writes or report nothing, which
 * separates the values shown from the values stored. changeFromOutside stands for a change made by
 * another program.
 */
#include "FakePlatform.h"

#include "dashboard/MonitorControlService.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kelo;
using dashboard::MonitorControlService;
using platform::AudioOutputState;

namespace {

struct Controls : ::testing::Test {
    test::FakePlatform p;
    std::unique_ptr<MonitorControlService> service;
    // The service reads both devices when it is constructed, so tests set the fakes before calling
    // make().
    void make() { service = std::make_unique<MonitorControlService>(p.audio, p.backlightDevice); }
};

TEST_F(Controls, ReadsAtCreationAndClampsWhatItShows) {
    p.audio.state = AudioOutputState{1.5, false, true};
    p.backlightDevice.level = 0.4;
    make();
    EXPECT_TRUE(service->volumeAvailable());
    EXPECT_EQ(service->volume(), 1.0);         // above 100 %: shown full ...
    EXPECT_TRUE(p.audio.volumeWrites.empty()); // ... and not written back
    EXPECT_TRUE(service->brightnessAvailable());
    EXPECT_DOUBLE_EQ(service->brightness(), 0.4);
}

TEST_F(Controls, NoOutputAndNoBacklightHideBothRowsAndAFailedReadKeepsValues) {
    p.audio.state.reset();
    make();
    EXPECT_FALSE(service->volumeAvailable());
    EXPECT_FALSE(service->brightnessAvailable());
    p.audio.state = AudioOutputState{0.3, true, true};
    service->refreshVolume();
    EXPECT_TRUE(service->volumeAvailable());
    EXPECT_TRUE(service->isMuted());
    // A read that returns nothing hides the row but keeps the last volume of 0.3 and the muted
    // flag.
    p.audio.state.reset();
    service->refreshVolume();
    EXPECT_FALSE(service->volumeAvailable());
    EXPECT_DOUBLE_EQ(service->volume(), 0.3);
    EXPECT_TRUE(service->isMuted());
}

TEST_F(Controls, VolumeWritesAreLimitedAndUnmuteWhenRaised) {
    p.audio.state = AudioOutputState{0.5, true, true};
    make();
    struct {
        double in;
        double written;
        bool mutedAfter;
    } cases[] = {{0.0, 0.0, true}, {0.7, 0.7, false}, {-0.5, 0.0, false}, {3.0, 1.0, false}};
    // The cases run in order on one service, so each mutedAfter depends on the case before.
    // Writing 0 while muted keeps it muted, 0.7 unmutes, -0.5 clamps to 0 without muting again,
    // and 3 clamps to 1.
    for (const auto& c : cases) {
        p.audio.volumeWrites.clear();
        service->setVolume(c.in);
        ASSERT_EQ(p.audio.volumeWrites.size(), 1u) << c.in;
        EXPECT_DOUBLE_EQ(p.audio.volumeWrites[0], c.written);
        EXPECT_DOUBLE_EQ(service->volume(), c.written);
        EXPECT_EQ(service->isMuted(), c.mutedAfter) << c.in;
    }
    p.audio.volumeWrites.clear();
    // NaN is dropped before it reaches the device, so no write is recorded.
    service->setVolume(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(p.audio.volumeWrites.empty());
}

TEST_F(Controls, RefusedWritesChangeNothing) {
    p.audio.state = AudioOutputState{0.5, false, true};
    p.backlightDevice.level = 0.5;
    make();
    p.audio.writesSucceed = false;
    p.backlightDevice.writesSucceed = false;
    service->setVolume(0.9);
    service->setMuted(true);
    service->setBrightness(0.1);
    EXPECT_DOUBLE_EQ(service->volume(), 0.5);
    EXPECT_FALSE(service->isMuted());
    EXPECT_DOUBLE_EQ(service->brightness(), 0.5);
}

// The third state field being false makes muteAvailable false, yet setMuted still reaches the
// device while the shown state stays unmuted.
TEST_F(Controls, ASinkWithoutMuteDisablesTheButtonAndKeepsItsState) {
    p.audio.state = AudioOutputState{0.5, false, false};
    make();
    EXPECT_TRUE(service->volumeAvailable());
    EXPECT_FALSE(service->muteAvailable());
    service->setMuted(true);
    EXPECT_EQ(p.audio.muteWrites, std::vector<bool>{true});
    EXPECT_FALSE(service->isMuted());
}

TEST_F(Controls, BrightnessIsLimitedAndNotifiesOnlyOnChange) {
    p.backlightDevice.level = 0.5;
    make();
    int changes = 0;
    QObject::connect(service.get(), &MonitorControlService::brightnessChanged, [&] { ++changes; });
    service->setBrightness(1.4);
    service->setBrightness(-1);
    service->setBrightness(0);
    // 1.4 and -1 clamp to 1 and 0. The third write of 0 still reaches the device, but it equals
    // the current level and emits no brightnessChanged, hence two changes.
    EXPECT_EQ(p.backlightDevice.writes, (std::vector<double>{1.0, 0.0, 0.0}));
    EXPECT_EQ(changes, 2);
    p.backlightDevice.level.reset();
    service->refreshBrightness();
    EXPECT_FALSE(service->brightnessAvailable());
}

TEST_F(Controls, WhileFollowingAChangeFromOutsideIsReadAgain) {
    make();
    EXPECT_FALSE(p.audio.following);
    p.audio.changeFromOutside(AudioOutputState{0.7, false, true});
    EXPECT_DOUBLE_EQ(service->volume(), 0.5); // not followed: read at the next refresh

    service->startFollowing();
    service->startFollowing(); // once
    p.audio.changeFromOutside(AudioOutputState{0.2, true, true});
    EXPECT_DOUBLE_EQ(service->volume(), 0.2);
    EXPECT_TRUE(service->isMuted());
    // The server went away: the row goes.
    p.audio.changeFromOutside(std::nullopt);
    EXPECT_FALSE(service->volumeAvailable());

    // Stopping clears the fake's following flag, so later outside changes are no longer read.
    service->stopFollowing();
    EXPECT_FALSE(p.audio.following);
    EXPECT_FALSE(service->isFollowing());
}

} // namespace
