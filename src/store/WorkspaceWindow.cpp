#include "store/WorkspaceWindow.h"

namespace kelo::store {

WorkspaceWindow::WorkspaceWindow() = default;

WorkspaceWindow::WorkspaceWindow(QString bundleID, QString appName, std::optional<QString> title,
                                 Rect frame)
    : bundleID_(std::move(bundleID)), appName_(std::move(appName)), title_(std::move(title)) {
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

void WorkspaceWindow::setCoordinate(double& field, double v) {
    assignStored(field, v, &WorkspaceWindow::frameChanged);
}

void WorkspaceWindow::setX(double v) {
    setCoordinate(x_, v);
}
void WorkspaceWindow::setY(double v) {
    setCoordinate(y_, v);
}
void WorkspaceWindow::setWidth(double v) {
    setCoordinate(width_, v);
}
void WorkspaceWindow::setHeight(double v) {
    setCoordinate(height_, v);
}

} // namespace kelo::store
