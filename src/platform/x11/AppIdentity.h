#pragma once

#include "platform/WindowSystem.h"
#include "platform/linux/DesktopEntries.h"
#include "platform/x11/ClientReader.h"

namespace kelo::platform::x11 {

// Who an X window belongs to, as a user would name the application.
struct AppIdentity {
    QString bundleId; // the desktop-file id, else the WM_CLASS class
    QString name;     // the entry's Name, else the WM_CLASS class, else /proc/PID/comm
    // The entry: by the window's application ids and WM_CLASS, else by the
    // process's executable (DesktopEntries::forWindow, forExecutable).
    const DesktopEntry* entry = nullptr;
};

class AppIdentityResolver {
public:
    AppIdentityResolver(DesktopEntries& entries, Pid ownPid);

    // Needs the Identity fields of the facts.
    AppIdentity resolve(const ClientFacts& facts) const;
    DesktopEntries& entries() { return entries_; }

    static QString processName(Pid pid);

private:
    DesktopEntries& entries_;
    Pid ownPid_;
};

} // namespace kelo::platform::x11
