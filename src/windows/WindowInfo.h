#pragma once

#include "platform/Geometry.h"
#include "platform/WindowSystem.h"

#include <QHashFunctions>
#include <QImage>
#include <QString>
#include <QUuid>

namespace kelo::windows {

// One window of another application as listed at one moment. Equal and hashed
// by the window number alone, so a record from an older listing equals the
// fresh record of the same window.
struct WindowInfo {
    QUuid id;                        // fresh for every record of every listing
    platform::WindowId windowID = 0; // the client window; stable while it lives
    QString appName;                 // the owner's name
    QString windowTitle;             // the title, or the owner's name when untitled
    platform::Pid pid = 0;
    QImage icon; // the application's icon; null when none was found
    Rect bounds; // outer frame, top-left (window-server) coordinates

    friend bool operator==(const WindowInfo& a, const WindowInfo& b) {
        return a.windowID == b.windowID;
    }
};

inline size_t qHash(const WindowInfo& w, size_t seed = 0) noexcept {
    return ::qHash(w.windowID, seed);
}

} // namespace kelo::windows

template <> struct std::hash<kelo::windows::WindowInfo> {
    size_t operator()(const kelo::windows::WindowInfo& w) const noexcept {
        return std::hash<kelo::platform::WindowId>{}(w.windowID);
    }
};
