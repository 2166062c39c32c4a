/*
 * Drops cached icons whose pid and start time match no running process, so a reused pid never gets
 * an old icon.
 */
#include "windows/AppIconCache.h"

#include <algorithm>

namespace kelo::windows {

void AppIconCache::keepOnly(const std::vector<platform::RunningApp>& running) {
    std::erase_if(icons_, [&](const auto& entry) {
        return std::none_of(running.begin(), running.end(), [&](const platform::RunningApp& a) {
            return a.pid == entry.first.first && a.startTime == entry.first.second;
        });
    });
}

} // namespace kelo::windows
