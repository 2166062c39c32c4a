#pragma once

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
};

} // namespace kelo::platform
