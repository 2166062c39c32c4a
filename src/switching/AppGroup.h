#pragma once

#include "windows/WindowInfo.h"

#include <QImage>
#include <QString>

#include <vector>

namespace kelo::switching {

// One application's windows in the command palette.
struct AppGroup {
    platform::Pid id = 0; // the owning process; identifies the group in the view
    QString appName;      // the first window's owner name
    QImage icon;          // the application's icon, else the first window's
    std::vector<windows::WindowInfo> windows; // front to back; never empty
};

} // namespace kelo::switching
