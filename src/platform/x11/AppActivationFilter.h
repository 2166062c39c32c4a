#pragma once

#include "platform/Applications.h"

#include <functional>
#include <optional>

namespace kelo::platform::x11 {

// Turns active-window changes into one report per change of application. The
// application is remembered only once it was reported: one that cannot be named
// yet (its window not listed, its process just gone) is reported at its next
// activation rather than taken for the one already in front.
class AppActivationFilter {
public:
    using Resolve = std::function<std::optional<RunningApp>(Pid)>;

    explicit AppActivationFilter(Pid frontmost = 0) : reported_(frontmost) {}

    // The application to report for a window of `pid` becoming active, or none.
    std::optional<RunningApp> activated(Pid pid, const Resolve& resolve);

private:
    Pid reported_;
};

} // namespace kelo::platform::x11
