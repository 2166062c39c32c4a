#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace kelo::platform {

// The display server's millisecond clock (the time its events carry) as seen from
// this process's steady clock. The server's clock starts where the server likes and
// wraps after 49 days, so it is never compared with this machine's clock directly:
// a round trip gives the pair of readings, and an event can only move the estimate
// forward (no event is made after "now").
class ServerClock {
public:
    using Steady = std::chrono::steady_clock::time_point;

    // A round trip sent at `sent` answered with the server's time `serverTime`,
    // read at `answered`: the server made it about halfway.
    void sample(std::uint32_t serverTime, Steady sent, Steady answered) {
        serverAt_ = serverTime;
        steadyAt_ = sent + (answered - sent) / 2;
        known_ = true;
    }
    // An event of the server's read at `readAt`: the server's clock was at least
    // this far then.
    void sawEvent(std::uint32_t serverTime, Steady readAt) {
        if (!known_ || std::int32_t(serverTime - serverNow(readAt)) > 0) {
            serverAt_ = serverTime;
            steadyAt_ = readAt;
            known_ = true;
        }
    }
    bool isKnown() const { return known_; }
    // How long before `now` the server made an event of `serverTime`; none until
    // the clock is known. Never negative.
    std::optional<std::chrono::milliseconds> ageOf(std::uint32_t serverTime, Steady now) const {
        if (!known_)
            return std::nullopt;
        const auto age = std::int32_t(serverNow(now) - serverTime);
        return std::chrono::milliseconds(age > 0 ? age : 0);
    }

private:
    std::uint32_t serverNow(Steady now) const {
        const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(now - steadyAt_);
        return serverAt_ + std::uint32_t(std::int64_t(since.count()));
    }

    bool known_ = false;
    std::uint32_t serverAt_ = 0;
    Steady steadyAt_{};
};

} // namespace kelo::platform
