// Kelo: snaps and finds windows on an X11 desktop.

#include "app/CommandLine.h"
#include "app/KeloApp.h"
#include "app/KeyablePanel.h"
#include "app/PanelWindow.h"
#include "app/QuitOnSignals.h"
#include "app/ShutdownOnDisplayLoss.h"

#include "platform/Platform.h"
#include "platform/Settings.h"
#include "platform/x11/LinuxPlatform.h"
#include "platform/x11/X11DisplayClaim.h"
#include "platform/x11/X11KeyboardLayout.h"
#include "platform/x11/X11PanelHints.h"
#include "settings/SettingsWindowFactory.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

QtMessageHandler defaultHandler = nullptr;

// Qt ends the process with a long plugin message when the X server cannot be
// reached; say it plainly instead, and exit instead of aborting.
void startupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& msg) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "kelo: cannot open the X display %s: Kelo needs an X11 session\n",
                     qgetenv("DISPLAY").constData());
        std::_Exit(1);
    }
    if (defaultHandler)
        defaultHandler(type, context, msg);
}

} // namespace

int main(int argc, char** argv) {
    {
        QStringList args;
        for (int i = 1; i < argc; ++i)
            args << QString::fromLocal8Bit(argv[i]);
        // The help names the keys as the keyboard's layout labels them, when there is
        // a display to ask.
        std::unique_ptr<kelo::platform::KeyboardLayoutTable> layout;
        if (kelo::app::asksForHelp(args) && !qEnvironmentVariableIsEmpty("DISPLAY"))
            layout = kelo::platform::x11::X11KeyboardLayout::readOnce();
        auto answer =
            kelo::app::answerCommandLine(args, QStringLiteral(KELO_VERSION), layout.get());
        if (!answer.run) {
            std::fputs(answer.out.toLocal8Bit().constData(), stdout);
            std::fputs(answer.err.toLocal8Bit().constData(), stderr);
            return answer.exitCode;
        }
    }

    // Before any thread exists: a write to a reader that went away fails, and
    // ends nothing.
    kelo::app::dropBrokenPipeSignals();

    // Kelo works on X11 windows through its own X connection; under a Wayland
    // session Qt would otherwise pick Wayland and its panels would not be X
    // windows. An explicit QT_QPA_PLATFORM (tests use offscreen) wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // Kelo's surfaces are small flat panels. The software scene graph draws
    // them faster at start and with a third of the memory of OpenGL on
    // llvmpipe, and never trips over a missing or broken GPU driver.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");

    const QString display = qEnvironmentVariable("DISPLAY");
    if (qgetenv("QT_QPA_PLATFORM") == "xcb" && display.isEmpty()) {
        std::fprintf(stderr,
                     "kelo: no X display ($DISPLAY is not set): Kelo needs an X11 session\n");
        return 1;
    }

    // One Kelo per display, whatever its environment: the display itself holds the claim.
    using Claim = kelo::platform::x11::X11DisplayClaim;
    Claim::Outcome outcome = Claim::Outcome::NoDisplay;
    std::optional<qint64> holder;
    auto claim = Claim::claim(display.toLocal8Bit(), &outcome, &holder);
    if (outcome == Claim::Outcome::HeldByAnother) {
        std::fprintf(stderr, "kelo: Kelo is already running on display %s%s\n", qPrintable(display),
                     holder ? qPrintable(QStringLiteral(" (process %1)").arg(*holder)) : "");
        return 1;
    }
    if (!claim) {
        std::fprintf(stderr, "kelo: cannot open the X display %s: Kelo needs an X11 session\n",
                     qPrintable(display));
        return 1;
    }

    defaultHandler = qInstallMessageHandler(startupMessageHandler);
    QApplication app(argc, argv);
    qInstallMessageHandler(defaultHandler);
    // As early as a socket notifier can exist: a SIGTERM from here on ends the
    // loop as soon as it runs, with the shutdown. A lost display runs it too.
    kelo::app::QuitOnSignals quitOnSignals;
    kelo::app::ShutdownOnDisplayLoss shutdownOnDisplayLoss(app);
    QApplication::setApplicationName(QStringLiteral("Kelo"));
    QApplication::setDesktopFileName(QStringLiteral("kelo"));
    QApplication::setQuitOnLastWindowClosed(false);

    auto platform = kelo::platform::makeLinuxPlatform();
    if (!platform) {
        std::fprintf(stderr, "kelo: cannot open the X display %s: Kelo needs an X11 session\n",
                     qPrintable(display));
        return 1;
    }
    kelo::platform::Platform::setCurrent(platform.get());
    kelo::Settings settings(platform->settingsBackend());
    kelo::Settings::setShared(&settings);

    kelo::app::KeyablePanel::setDesktopHints(
        [](WId window) { return kelo::platform::x11::markAsPanel(std::uint32_t(window)); });
    kelo::app::PanelWindow::setRequestFlush([] { kelo::platform::x11::sendToolkitRequests(); });

    int code = 0;
    {
        kelo::app::AppDelegate::Services services;
        services.settingsWindow = kelo::settings::settingsWindowFactory();
        kelo::app::KeloApp kelo(*platform, settings, std::move(services));
        code = app.exec();
    }
    kelo::Settings::setShared(nullptr);
    kelo::platform::Platform::setCurrent(nullptr);
    return code;
}
