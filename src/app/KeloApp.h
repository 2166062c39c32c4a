#pragma once

#include "app/AppDelegate.h"

#include "platform/Platform.h"
#include "platform/Settings.h"

#include <QObject>

#include <memory>

namespace kelo::app {

// The application: registers the settings that need defaults before anything
// reads them, makes the one AppDelegate, and runs its launch when the event
// loop starts and its shutdown when the loop ends.
class KeloApp : public QObject {
    Q_OBJECT
public:
    KeloApp(platform::Platform& platform, Settings& settings, AppDelegate::Services services = {},
            QObject* parent = nullptr);
    ~KeloApp() override;

    static void registerDefaults(Settings& settings);

    AppDelegate& delegate() { return *delegate_; }

private:
    std::unique_ptr<AppDelegate> delegate_;
};

} // namespace kelo::app
