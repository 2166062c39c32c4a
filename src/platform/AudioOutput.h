#pragma once

#include <functional>
#include <optional>

namespace kelo::platform {

struct AudioOutputState {
    // The loudest channel over the normal volume: 1 is 100 %, above 1 amplifies.
    double volume = 0;
    bool muted = false;
    bool hasMute = true;
};

// The default output device's volume and mute. Calls are synchronous and
// bounded; a failure is an answer, never a wait.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // None when there is no sound server or no default output.
    virtual std::optional<AudioOutputState> defaultOutput() = 0;
    // Scales every channel so the loudest is at `volume` (0…1 of normal), which
    // keeps the balance. False when nothing was written.
    virtual bool setVolume(double volume) = 0;
    virtual bool setMuted(bool muted) = 0;
    // Calls `changed` on the main thread whenever the default output may have
    // changed (its volume, its mute, or which device it is), also from outside
    // the program, until stopFollowing(). Costs nothing while nothing changes.
    virtual void followChanges(std::function<void()> changed) = 0;
    virtual void stopFollowing() = 0;
};

} // namespace kelo::platform
