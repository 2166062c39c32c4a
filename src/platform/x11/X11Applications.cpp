#include "platform/x11/X11Applications.h"

#include "platform/linux/ProcessStartTime.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QProcess>

#include <unistd.h>

namespace kelo::platform::x11 {

X11Applications::X11Applications(X11WindowSystem& windows, AppIdentityResolver& identity,
                                 QObject* parent)
    : Applications(parent), windows_(windows), identity_(identity) {
    if (auto active = windows_.activeWindow())
        activations_ = AppActivationFilter(windows_.pidOf(*active).value_or(0));
    connect(&windows_, &WindowSystem::activeWindowChanged, this,
            &X11Applications::onActiveWindowChanged);
}

std::vector<X11Applications::Found> X11Applications::collect(std::optional<Pid> only) {
    identity_.entries().refreshIfChanged();
    // Front to back, so an app's first window is its topmost.
    const std::vector<ClientFacts> facts = windows_.frontToBackFacts();
    std::vector<Found> out;
    for (const ClientFacts& f : facts) {
        if (!f.exists || !f.pid || (only && *f.pid != *only))
            continue;
        auto it = std::find_if(out.begin(), out.end(),
                               [&](const Found& a) { return a.app.pid == *f.pid; });
        bool normal = f.kind == WindowKind::Normal || f.kind == WindowKind::Dialog;
        if (it == out.end()) {
            Found a;
            X11WindowSystem::Owner owner = windows_.ownerOf(f);
            a.identity = std::move(owner.identity);
            a.app.pid = *f.pid;
            a.app.bundleId = a.identity.bundleId;
            a.app.name = a.identity.name;
            a.app.isRegular = normal;
            a.app.startTime = owner.startTime;
            a.windows.push_back(f.window);
            out.push_back(std::move(a));
        } else {
            it->app.isRegular = it->app.isRegular || normal;
            it->windows.push_back(f.window);
        }
    }
    return out;
}

std::vector<RunningApp> X11Applications::runningApps() {
    std::vector<RunningApp> out;
    for (Found& f : collect())
        out.push_back(f.app);
    return out;
}

std::optional<RunningApp> X11Applications::app(Pid pid) {
    // On the path of every snap key (the front app): the other apps' identities
    // and start times would only delay the window's move.
    for (Found& f : collect(pid))
        return f.app;
    return std::nullopt;
}

std::optional<RunningApp> X11Applications::frontmostApp() {
    auto active = windows_.activeWindow();
    if (!active)
        return std::nullopt;
    auto pid = windows_.pidOf(*active);
    if (!pid)
        return std::nullopt;
    return app(*pid);
}

std::optional<Pid> X11Applications::frontmostAppPid() {
    // The desktop entries, the identity and the start time are what the app's
    // name needs, not its process.
    auto active = windows_.activeWindow();
    if (!active)
        return std::nullopt;
    return windows_.pidOf(*active);
}

QImage X11Applications::icon(Pid pid, int preferredSize) {
    if (preferredSize <= 0)
        return {};
    for (Found& f : collect(pid)) {
        // Theme icons need the GUI application (pixmaps are GUI objects).
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && f.identity.entry &&
            !f.identity.entry->icon.isEmpty()) {
            const QString& name = f.identity.entry->icon;
            QIcon icon = QFileInfo(name).isAbsolute() ? QIcon(name) : QIcon::fromTheme(name);
            if (!icon.isNull()) {
                QImage img = icon.pixmap(preferredSize, preferredSize).toImage();
                if (!img.isNull())
                    return img;
            }
        }
        for (xcb_window_t w : f.windows) {
            QImage img = windows_.icon(w, preferredSize);
            if (!img.isNull())
                return img;
        }
        return {};
    }
    return {};
}

bool X11Applications::activate(Pid pid) {
    for (Found& f : collect(pid))
        if (!f.windows.empty())
            return windows_.raise(f.windows.front());
    return false;
}

bool X11Applications::launch(const QString& bundleId) {
    identity_.entries().refreshIfChanged();
    const DesktopEntry* e = identity_.entries().forAppId(bundleId);
    if (!e)
        return false;
    auto argv = DesktopEntries::launchArguments(*e);
    if (!argv)
        return false;
    QString program = argv->takeFirst();
    return QProcess::startDetached(program, *argv, e->workingDirectory);
}

QString X11Applications::currentAppId(const QString& savedAppId) {
    identity_.entries().refreshIfChanged();
    const DesktopEntry* e = identity_.entries().forAppId(savedAppId);
    return e ? e->id : savedAppId;
}

Pid X11Applications::ownPid() {
    return Pid(::getpid());
}

bool X11Applications::isTerminated(const RunningApp& app) {
    auto started = linux_proc::processStartTime(app.pid);
    if (!started)
        return true;
    // A different start time: the pid was reused by a new process.
    return app.startTime != 0 && *started != app.startTime;
}

void X11Applications::onActiveWindowChanged(WindowId window) {
    if (window == 0)
        return;
    // Focusing the desktop or a panel is no change of application.
    if (auto facts = windows_.reader().readOne(window, ClientReader::State))
        if (facts->kind == WindowKind::Desktop || facts->kind == WindowKind::Dock)
            return;
    auto pid = windows_.pidOf(window);
    if (!pid)
        return;
    // Kelo's own panel taking the focus (each time one opens) is named without
    // listing the desktop's windows: nothing keeps Kelo's own activations, and
    // the listing would grow every opening with the number of windows.
    auto resolve = [this](Pid p) -> std::optional<RunningApp> {
        if (p != ownPid())
            return app(p);
        RunningApp self;
        self.pid = p;
        self.bundleId = QStringLiteral("kelo");
        self.name = QStringLiteral("Kelo");
        self.startTime = linux_proc::processStartTime(p).value_or(0);
        return self;
    };
    if (auto a = activations_.activated(*pid, resolve))
        emit activated(*a);
}

} // namespace kelo::platform::x11
