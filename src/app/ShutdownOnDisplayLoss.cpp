#include "app/ShutdownOnDisplayLoss.h"

#include "app/AppLog.h"
#include "app/AppLogText.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <atomic>

namespace kelo::app {

namespace {

// The application whose shutdown has not run yet.
std::atomic<QCoreApplication*> pending{nullptr};
QtMessageHandler previous = nullptr;

void watchForDisplayLoss(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (previous)
        previous(type, context, text);
    if (type != QtWarningMsg || !text.startsWith(QLatin1String("The X11 connection broke")))
        return;
    QCoreApplication* app = pending.load();
    if (!app || QThread::currentThread() != app->thread() || !pending.exchange(nullptr))
        return;
    qCWarning(lcApp) << logtext::kDisplayGone;
    // aboutToQuit is the application's own signal; invoked by name it reaches every
    // part of the shutdown that is connected to it, as a quit does.
    QMetaObject::invokeMethod(app, "aboutToQuit", Qt::DirectConnection);
}

} // namespace

ShutdownOnDisplayLoss::ShutdownOnDisplayLoss(QCoreApplication& app) {
    pending = &app;
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [] { pending = nullptr; });
    previous = qInstallMessageHandler(watchForDisplayLoss);
}

ShutdownOnDisplayLoss::~ShutdownOnDisplayLoss() {
    pending = nullptr;
    qInstallMessageHandler(previous);
}

} // namespace kelo::app
