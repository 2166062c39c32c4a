#pragma once

#include <QString>

namespace kelo::app {

// One Kelo per user and display: an flock'd file in the user's runtime folder.
// The kernel drops the lock when the process ends however it ends, so a killed
// Kelo never blocks the next start.
class SingleInstance {
public:
    // `display` as in $DISPLAY; `runtimeDir` empty: $XDG_RUNTIME_DIR, else a
    // private folder under the temporary folder.
    explicit SingleInstance(const QString& display, const QString& runtimeDir = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process now holds the lock; false when another holds it
    // (or the file cannot be made: then `error` says why).
    bool acquire();
    QString lockPath() const { return path_; }
    QString error() const { return error_; }

    // ":0.0", "unix:0" and ":0" name the same display.
    static QString displayKey(const QString& display);

private:
    QString path_;
    QString error_;
    int fd_ = -1;
};

} // namespace kelo::app
