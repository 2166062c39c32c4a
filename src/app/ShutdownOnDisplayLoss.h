#pragma once

class QCoreApplication;

namespace kelo::app {

// When the X server goes away, Qt ends the process from inside the event loop:
// it warns "The X11 connection broke" and exits with code 1, past aboutToQuit and
// so past the shutdown and the store's checkpoint. While one of these lives, that
// warning first runs the shutdown, the same one a quit runs, while everything it
// needs still exists; Qt's exit follows as before.
class ShutdownOnDisplayLoss {
public:
    explicit ShutdownOnDisplayLoss(QCoreApplication& app);
    ~ShutdownOnDisplayLoss();
    ShutdownOnDisplayLoss(const ShutdownOnDisplayLoss&) = delete;
    ShutdownOnDisplayLoss& operator=(const ShutdownOnDisplayLoss&) = delete;
};

} // namespace kelo::app
