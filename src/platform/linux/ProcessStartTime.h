#pragma once

#include "platform/WindowSystem.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace kelo::platform::linux_proc {

// When a process started, in clock ticks since boot: field 22 of
// /proc/<pid>/stat. None when the process does not exist (any more), also when
// it has exited and only waits for its parent to reap it (state Z or X).
std::optional<std::uint64_t> processStartTime(Pid pid);

// The same from the text of a stat file. The process name (field 2) is in
// parentheses and may itself hold spaces and parentheses, so the fields are
// counted from the last ')'.
std::optional<std::uint64_t> parseStartTime(const QByteArray& stat);

} // namespace kelo::platform::linux_proc
