#pragma once

#include "platform/AudioOutput.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct pa_mainloop;
struct pa_context;
struct pa_operation;

namespace kelo::platform {

class PulseSinkWatch;

// Volume and mute of the default sink through libpulse: PulseAudio, or
// PipeWire through its pulse server. Runs its own main loop only inside a
// call, each wait bounded; changes are followed (while the dashboard is open)
// on a connection of their own (PulseSinkWatch), so nothing of it wakes while
// the dashboard is closed. Never starts a sound server of its own. Main
// thread only.
class PulseAudioOutput final : public AudioOutput {
public:
    PulseAudioOutput();
    ~PulseAudioOutput() override;
    PulseAudioOutput(const PulseAudioOutput&) = delete;
    PulseAudioOutput& operator=(const PulseAudioOutput&) = delete;

    std::optional<AudioOutputState> defaultOutput() override;
    bool setVolume(double volume) override;
    bool setMuted(bool muted) override;
    void followChanges(std::function<void()> changed) override;
    void stopFollowing() override;

private:
    struct Sink;
    bool connect();
    void disconnect();
    bool iterateUntil(const std::function<bool()>& done);
    bool finish(pa_operation* op);
    std::optional<Sink> defaultSink();

    pa_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    std::unique_ptr<PulseSinkWatch> watch_;
    static constexpr std::chrono::milliseconds kTimeout{1000};
};

} // namespace kelo::platform
