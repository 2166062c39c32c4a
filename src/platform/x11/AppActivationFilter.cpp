/*
 * Reports a pid once until another resolved pid replaces it; pid 0 is never reported.
 */
#include "platform/x11/AppActivationFilter.h"

namespace kelo::platform::x11 {

std::optional<RunningApp> AppActivationFilter::activated(Pid pid, const Resolve& resolve) {
    if (pid == 0 || pid == reported_)
        return std::nullopt;
    std::optional<RunningApp> app = resolve(pid);
    if (app)
        reported_ = pid;
    return app;
}

} // namespace kelo::platform::x11
