#pragma once

#include "platform/Scheduler.h"

#include <memory>

namespace kelo::dragsnap {

// Cancels and drops a timer without destroying it inside its own callback: the
// object lives on until the scheduler's next turn.
inline void retireTimer(platform::Scheduler& scheduler, std::unique_ptr<platform::Timer>& timer) {
    if (!timer)
        return;
    timer->cancel();
    std::shared_ptr<platform::Timer> spent(std::move(timer));
    scheduler.post([spent] {});
}

} // namespace kelo::dragsnap
