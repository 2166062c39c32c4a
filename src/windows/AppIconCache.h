#pragma once

#include "platform/Applications.h"

#include <QImage>

#include <map>
#include <utility>
#include <vector>

namespace kelo::windows {

// Application icons kept from one listing to the next, for a caller that lists
// often (the command palette, at every opening): an icon lookup reads the whole
// window list again on X11. An entry belongs to one process (its pid and start
// time), so a new process that reuses a pid gets its own icon. Main thread only.
class AppIconCache {
public:
    // The cached icon of `app`, else `load()`'s answer, kept (also when null).
    template <class Load> QImage icon(const platform::RunningApp& app, Load&& load) {
        const Key key{app.pid, app.startTime};
        auto it = icons_.find(key);
        if (it == icons_.end())
            it = icons_.emplace(key, load()).first;
        return it->second;
    }
    // Forgets the processes that are no longer running.
    void keepOnly(const std::vector<platform::RunningApp>& running);
    std::size_t size() const { return icons_.size(); }

private:
    using Key = std::pair<platform::Pid, std::uint64_t>;
    std::map<Key, QImage> icons_;
};

} // namespace kelo::windows
