#pragma once

#include "platform/WindowSystem.h"

#include <QString>

namespace kelo::platform::linux_proc {

// The file a process runs: the target of /proc/<pid>/exe. Empty when the
// process has gone or belongs to another user.
QString processExecutable(Pid pid);

} // namespace kelo::platform::linux_proc
