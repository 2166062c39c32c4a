#pragma once

#include "platform/Geometry.h"

#include <QObject>
#include <QString>

#include <cstdint>

namespace kelo::platform {

struct Modifiers {
    bool command = false; // Super
    bool option = false;  // Alt
    bool control = false;
    bool shift = false;
    friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

// One key press seen on the desktop. `keyCode` is Kelo's layout-independent key
// position code (the stored form of key combinations), translated from the X
// keycode through the XKB key names; keys without a position code report -1.
struct KeyEvent {
    std::int64_t keyCode = -1;
    Modifiers modifiers;     // the four modifiers held when the key went down
    bool autoRepeat = false; // a press of a key that was already down
    QString text;            // the characters the key types in the current layout, may be empty
    // The X keycode and the server's time of the press: the same press seen on two
    // paths (the listen-only monitor and a grab of Kelo's) has the same pair.
    std::uint32_t nativeKeyCode = 0;
    std::uint32_t serverTime = 0;
};

enum class MouseEventType { LeftDown, LeftUp, LeftDragged };

struct MouseEvent {
    MouseEventType type = MouseEventType::LeftDown;
    Point location; // root (top-left) coordinates
    Modifiers modifiers;
};

// A listen-only view of the desktop's keyboard and pointer. It never withholds an
// event: every key and click still reaches the application in front. Each owner
// (hotkeys, drag-to-snap) makes its own monitor through the Platform.
class InputMonitor : public QObject {
    Q_OBJECT
public:
    enum Kind { Keys = 1, Mouse = 2 };

    using QObject::QObject;
    ~InputMonitor() override = default;

    // Starts listening. False when this desktop cannot be watched (no X11
    // session, no XInput 2.2); the owner retries later.
    virtual bool start(int kinds) = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

signals:
    void keyDown(const kelo::platform::KeyEvent& event);
    void keyUp(const kelo::platform::KeyEvent& event);
    void mouseEvent(const kelo::platform::MouseEvent& event);
    void modifiersChanged(const kelo::platform::Modifiers& modifiers);
};

} // namespace kelo::platform
