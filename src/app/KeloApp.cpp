#include "app/KeloApp.h"

#include "platform/SettingKeys.h"

#include <QCoreApplication>
#include <QTimer>

namespace kelo::app {

void KeloApp::registerDefaults(Settings& settings) {
    // Their readers use plain typed reads, whose answer for a missing key
    // (0, false) is not what a fresh user should get.
    registerTableDefaults(settings);
}

KeloApp::KeloApp(platform::Platform& platform, Settings& settings, AppDelegate::Services services,
                 QObject* parent)
    : QObject(parent) {
    registerDefaults(settings);
    delegate_ = std::make_unique<AppDelegate>(platform, std::move(services));
    AppDelegate* d = delegate_.get();
    QTimer::singleShot(0, d, [d] { d->applicationDidFinishLaunching(); });
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, d, [d] { d->applicationWillTerminate(); });
}

KeloApp::~KeloApp() = default;

} // namespace kelo::app
