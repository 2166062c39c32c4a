#pragma once

#include "switching/HUDState.h"

#include "platform/Applications.h"

#include <QMetaObject>
#include <QObject>

#include <functional>

namespace kelo::switching {

// The launch-time fill of the recent apps: the running regular applications in
// the system's order, the frontmost moved to the front, Kelo itself left out,
// at most six.
void seedRecentApps(HUDState& state, platform::Applications& apps);

// Follows application activations: every activation of another application
// moves it to the front of the recent apps and is handed to the recorder (the
// usage log). Kelo's own activations, which happen whenever one of its panels
// takes the keyboard, touch nothing, so the first entry stays the app the user
// came from. Main thread only.
class AppActivationObserver final : public QObject {
    Q_OBJECT
public:
    using Recorder = std::function<void(const platform::RunningApp&)>;

    AppActivationObserver(platform::Applications& apps, HUDState& state, Recorder recorder,
                          QObject* parent = nullptr);
    ~AppActivationObserver() override;

    void start();
    void stop();
    bool isObserving() const { return bool(connection_); }

    void handleAppActivation(const platform::RunningApp& app);

private:
    platform::Applications& apps_;
    HUDState& state_;
    Recorder recorder_;
    QMetaObject::Connection connection_;
};

} // namespace kelo::switching
