#pragma once

#include "platform/Geometry.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace kelo::platform {

// One monitor. Both rectangles are in screen coordinates: origin at the
// bottom-left of the primary monitor, y growing upwards.
struct ScreenInfo {
    QString name;
    Rect frame;        // the whole monitor
    Rect visibleFrame; // the monitor less the docks' struts
    double devicePixelRatio = 1.0;
    friend bool operator==(const ScreenInfo&, const ScreenInfo&) = default;
};

class Screens : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Screens() override = default;

    // All monitors, the primary first. Empty when the server reports none.
    virtual std::vector<ScreenInfo> screens() = 0;

    // The screen the user is working on: the active window's, else the
    // pointer's, else the primary. None when there is no screen.
    virtual std::optional<ScreenInfo> mainScreen() = 0;

    // Whether a compositing manager runs, so that translucent windows show as
    // translucent (without one, transparent pixels draw black).
    virtual bool compositingActive() = 0;

signals:
    void screensChanged();
    void compositingChanged(bool active);
};

} // namespace kelo::platform
