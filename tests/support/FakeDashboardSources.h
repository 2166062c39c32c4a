/*
 * Fakes for the dashboard's sources (system counters, host details, the sound server and the
 * backlight) whose answers are public fields the test sets. Getters return those fields, so an
 * empty optional plays a failed reading. Each write is appended to its vector before the success
 * checks, so refused writes are recorded too, and a refused write leaves the state unchanged. The
 * audio fake keeps one change callback, which changeFromOutside() calls after replacing the state.
 */
#pragma once

#include "platform/AudioOutput.h"
#include "platform/Backlight.h"
#include "platform/HostInfo.h"
#include "platform/SystemCounters.h"

#include <vector>

namespace kelo::test {

// Counters the test sets directly; a reading left empty fails.
class FakeSystemCounters final : public platform::SystemCounters {
public:
    std::optional<platform::CpuReading> cpuReading;
    std::optional<platform::MemoryReading> memoryReading;
    std::uint64_t physical = 0;
    std::optional<platform::DiskSpace> space;
    std::optional<platform::DeviceTotals> disks;
    std::optional<platform::DeviceTotals> nets;
    std::optional<platform::BatteryReading> batteryReading;
    // Only cpu() increments this; the memory, disk, network and battery getters never touch it.
    int reads = 0; // whole samples: counted at every processor reading

    std::optional<platform::CpuReading> cpu() override {
        ++reads;
        return cpuReading;
    }
    std::optional<platform::MemoryReading> memory() override { return memoryReading; }
    std::uint64_t physicalMemory() override { return physical; }
    std::optional<platform::DiskSpace> rootDiskSpace() override { return space; }
    std::optional<platform::DeviceTotals> diskTotals() override { return disks; }
    std::optional<platform::DeviceTotals> networkTotals() override { return nets; }
    std::optional<platform::BatteryReading> battery() override { return batteryReading; }
};

class FakeHostInfo final : public platform::HostInfo {
public:
    QString host = QStringLiteral("studio.local");
    platform::OsRelease os{QStringLiteral("Debian GNU/Linux 12 (bookworm)"),
                           QStringLiteral("Debian GNU/Linux"), QStringLiteral("12")};
    // 3725 seconds is 1 h 2 min 5 s (3600 + 120 + 5).
    double uptime = 3725;
    QString hostName() override { return host; }
    platform::OsRelease osRelease() override { return os; }
    double uptimeSeconds() override { return uptime; }
};

// A sound server whose answers the test scripts, recording every write.
class FakeAudioOutput final : public platform::AudioOutput {
public:
    // A state is present from the start, so defaultOutput() succeeds until a test clears it.
    std::optional<platform::AudioOutputState> state = platform::AudioOutputState{0.5, false, true};
    bool writesSucceed = true;
    std::vector<double> volumeWrites;
    std::vector<bool> muteWrites;
    int reads = 0;

    std::optional<platform::AudioOutputState> defaultOutput() override {
        ++reads;
        return state;
    }
    bool setVolume(double v) override {
        // The value is stored as given, with no clamping to any range.
        volumeWrites.push_back(v);
        if (!state || !writesSucceed)
            return false;
        state->volume = v;
        return true;
    }
    bool setMuted(bool m) override {
        muteWrites.push_back(m);
        // Muting fails when there is no output, writes are refused, or the output has no mute
        // control.
        if (!state || !writesSucceed || !state->hasMute)
            return false;
        state->muted = m;
        return true;
    }
    // Set while someone follows the output's changes.
    std::function<void()> following;
    // A single callback is kept, so a second call replaces the first follower.
    void followChanges(std::function<void()> changed) override { following = std::move(changed); }
    void stopFollowing() override { following = nullptr; }
    // The server changed outside the program: the follower is told.
    void changeFromOutside(std::optional<platform::AudioOutputState> s) {
        // The state is replaced before the follower runs, so a defaultOutput() inside the callback
        // sees the new value; passing nullopt makes later reads and writes fail.
        state = s;
        if (following)
            following();
    }
};

class FakeBacklight final : public platform::Backlight {
public:
    std::optional<double> level; // none: no backlight
    bool writesSucceed = true;
    std::vector<double> writes;
    std::optional<double> brightness() override { return level; }
    bool setBrightness(double f) override {
        writes.push_back(f);
        // With no level, a write fails and never creates a backlight.
        if (!level || !writesSucceed)
            return false;
        level = f;
        return true;
    }
};

} // namespace kelo::test
