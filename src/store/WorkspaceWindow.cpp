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
    if (bundleID_ == id)
        return;
    bundleID_ = id;
    storedPropertyChanged();
    emit bundleIDChanged();
}

void WorkspaceWindow::setAppName(const QString& name) {
    if (appName_ == name)
        return;
    appName_ = name;
    storedPropertyChanged();
    emit appNameChanged();
}

void WorkspaceWindow::setTitle(const std::optional<QString>& title) {
    if (title_ == title)
        return;
    title_ = title;
    storedPropertyChanged();
    emit titleChanged();
}

void WorkspaceWindow::setCoordinate(double& field, double v) {
    if (field == v)
        return;
    field = v;
    storedPropertyChanged();
    emit frameChanged();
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
