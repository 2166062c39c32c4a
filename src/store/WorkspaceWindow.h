#pragma once

#include "store/StoreObject.h"

#include "platform/Geometry.h"

#include <QString>

#include <optional>

namespace kelo::store {

class Workspace;

// One saved window of a workspace. The frame is in the bottom-left-origin space
// (y grows upwards) of the primary screen.
class WorkspaceWindow final : public StoreObject {
    Q_OBJECT
    Q_PROPERTY(QString bundleID READ bundleID WRITE setBundleID NOTIFY bundleIDChanged)
    Q_PROPERTY(QString appName READ appName WRITE setAppName NOTIFY appNameChanged)
    Q_PROPERTY(QString title READ titleOrEmpty NOTIFY titleChanged)
    Q_PROPERTY(double x READ x WRITE setX NOTIFY frameChanged)
    Q_PROPERTY(double y READ y WRITE setY NOTIFY frameChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY frameChanged)
    Q_PROPERTY(double height READ height WRITE setHeight NOTIFY frameChanged)
public:
    WorkspaceWindow();
    // The frame is standardised first: a negative width or height is turned into
    // the same area with a positive size. A frame that is not finite is kept as
    // given, but such a window is refused by Workspace::appendWindow.
    WorkspaceWindow(QString bundleID, QString appName, std::optional<QString> title, Rect frame);

    QString bundleID() const { return bundleID_; }
    void setBundleID(const QString& id);
    QString appName() const { return appName_; }
    void setAppName(const QString& name);
    const std::optional<QString>& title() const { return title_; }
    void setTitle(const std::optional<QString>& title);

    double x() const { return x_; }
    double y() const { return y_; }
    double width() const { return width_; }
    double height() const { return height_; }
    // A coordinate that is NaN or infinite is refused (false, nothing changes): the
    // store keeps only numbers it can write and read back.
    bool setX(double v);
    bool setY(double v);
    bool setWidth(double v);
    bool setHeight(double v);
    Rect frame() const { return Rect{x_, y_, width_, height_}; }
    bool hasFiniteFrame() const;

    // The inverse side of Workspace::windows; set by Workspace::appendWindow.
    Workspace* workspace() const { return workspace_; }

signals:
    void bundleIDChanged();
    void appNameChanged();
    void titleChanged();
    void frameChanged();

private:
    friend class Workspace;
    friend class StoreContext;
    QString titleOrEmpty() const { return title_.value_or(QString()); }
    bool setCoordinate(double& field, double v);

    QString bundleID_;
    QString appName_;
    std::optional<QString> title_;
    double x_ = 0;
    double y_ = 0;
    double width_ = 0;
    double height_ = 0;
    Workspace* workspace_ = nullptr;
};

} // namespace kelo::store
