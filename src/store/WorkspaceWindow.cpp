/*
 * Keeps one saved window's app, title and frame; the four coordinate setters share setCoordinate
 * and the single frameChanged signal.
 */
#include "store/WorkspaceWindow.h"

#include <cmath>

namespace kelo::store {

WorkspaceWindow::WorkspaceWindow() = default;

WorkspaceWindow::WorkspaceWindow(QString bundleID, QString appName, std::optional<QString> title,
                                 Rect frame)
    : bundleID_(std::move(bundleID)), appName_(std::move(appName)), title_(std::move(title)) {
    // Standardising moves the origin to the opposite edge: x 50 with width -100 becomes x -50 with
    // width 100. A NaN size fails the test and is kept as given.
    if (frame.width < 0) {
        frame.x += frame.width;
        frame.width = -frame.width;
    }
    if (frame.height < 0) {
        frame.y += frame.height;
        frame.height = -frame.height;
    }
    x_ = frame.x;
    y_ = frame.y;
    width_ = frame.width;
    height_ = frame.height;
}

void WorkspaceWindow::setBundleID(const QString& id) {
    assignStored(bundleID_, id, &WorkspaceWindow::bundleIDChanged);
}

void WorkspaceWindow::setAppName(const QString& name) {
    assignStored(appName_, name, &WorkspaceWindow::appNameChanged);
}

void WorkspaceWindow::setTitle(const std::optional<QString>& title) {
    assignStored(title_, title, &WorkspaceWindow::titleChanged);
}

// Workspace::appendWindow refuses a window for which this is false.
bool WorkspaceWindow::hasFiniteFrame() const {
    return std::isfinite(x_) && std::isfinite(y_) && std::isfinite(width_) &&
           std::isfinite(height_);
}

bool WorkspaceWindow::setCoordinate(double& field, double v) {
    // Checked before assignStored is reached, so a refused value leaves the field and its signal
    // untouched.
    if (!std::isfinite(v))
        return false;
    assignStored(field, v, &WorkspaceWindow::frameChanged);
    return true;
}

bool WorkspaceWindow::setX(double v) {
    return setCoordinate(x_, v);
}
bool WorkspaceWindow::setY(double v) {
    return setCoordinate(y_, v);
}
bool WorkspaceWindow::setWidth(double v) {
    return setCoordinate(width_, v);
}
bool WorkspaceWindow::setHeight(double v) {
    return setCoordinate(height_, v);
}

} // namespace kelo::store
