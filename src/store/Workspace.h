#pragma once

#include "store/StoreObject.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace kelo::store {

class WorkspaceWindow;

// One saved window arrangement. It owns its windows: deleting it from the store
// deletes them with it.
class Workspace : public StoreObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString symbolName READ symbolName WRITE setSymbolName NOTIFY symbolNameChanged)
    Q_PROPERTY(QDateTime createdAt READ createdAt WRITE setCreatedAt NOTIFY createdAtChanged)
    Q_PROPERTY(QDateTime lastUsedAt READ lastUsedAtOrInvalid NOTIFY lastUsedAtChanged)
    Q_PROPERTY(int windowCount READ windowCount NOTIFY windowsChanged)
public:
    static inline const QString kDefaultSymbol = QStringLiteral("square.grid.2x2");

    Workspace();
    Workspace(QString name, QString symbolName);

    QString name() const { return name_; }
    void setName(const QString& name);
    QString symbolName() const { return symbolName_; }
    void setSymbolName(const QString& symbol);
    QDateTime createdAt() const { return createdAt_; }
    void setCreatedAt(const QDateTime& time);
    const std::optional<QDateTime>& lastUsedAt() const { return lastUsedAt_; }
    void setLastUsedAt(const std::optional<QDateTime>& time);

    // In the order the store returns them (insertion order). Read from the store
    // on first use.
    const QList<WorkspaceWindow*>& windows() const;
    int windowCount() const { return int(windows().size()); }
    // Sets both sides of the relationship; the workspace takes the window. On a
    // workspace already in a context the window is inserted with it. A window
    // whose frame is not finite is refused: null, and the window is discarded.
    WorkspaceWindow* appendWindow(std::unique_ptr<WorkspaceWindow> window);

signals:
    void nameChanged();
    void symbolNameChanged();
    void createdAtChanged();
    void lastUsedAtChanged();
    void windowsChanged();

private:
    friend class StoreContext;
    QDateTime lastUsedAtOrInvalid() const { return lastUsedAt_.value_or(QDateTime()); }

    QString name_;
    QString symbolName_ = kDefaultSymbol;
    QDateTime createdAt_;
    std::optional<QDateTime> lastUsedAt_;
    mutable QList<WorkspaceWindow*> windows_;
    mutable bool windowsLoaded_ = true;
};

} // namespace kelo::store
