#include "store/Workspace.h"

#include "store/StoreClock.h"
#include "store/StoreContext.h"
#include "store/WorkspaceWindow.h"

namespace kelo::store {

Workspace::Workspace() : createdAt_(storeNow()) {}

Workspace::Workspace(QString name, QString symbolName)
    : name_(std::move(name)), symbolName_(std::move(symbolName)), createdAt_(storeNow()) {}

void Workspace::setName(const QString& name) {
    if (name_ == name)
        return;
    name_ = name;
    storedPropertyChanged();
    emit nameChanged();
}

void Workspace::setSymbolName(const QString& symbol) {
    if (symbolName_ == symbol)
        return;
    symbolName_ = symbol;
    storedPropertyChanged();
    emit symbolNameChanged();
}

void Workspace::setCreatedAt(const QDateTime& time) {
    const QDateTime stored = fromStored(toStored(time));
    if (createdAt_ == stored)
        return;
    createdAt_ = stored;
    storedPropertyChanged();
    emit createdAtChanged();
}

void Workspace::setLastUsedAt(const std::optional<QDateTime>& time) {
    std::optional<QDateTime> stored;
    if (time)
        stored = fromStored(toStored(*time));
    if (lastUsedAt_ == stored)
        return;
    lastUsedAt_ = stored;
    storedPropertyChanged();
    emit lastUsedAtChanged();
}

const QList<WorkspaceWindow*>& Workspace::windows() const {
    if (!windowsLoaded_) {
        windowsLoaded_ = true;
        if (auto* context = storeContext())
            windows_ = context->loadWindows(const_cast<Workspace*>(this));
    }
    return windows_;
}

WorkspaceWindow* Workspace::appendWindow(std::unique_ptr<WorkspaceWindow> window) {
    windows();
    WorkspaceWindow* w = window.release();
    w->workspace_ = this;
    w->setParent(this);
    windows_.append(w);
    if (isInserted())
        storeContext()->insertWindowOf(this, w);
    emit windowsChanged();
    return w;
}

} // namespace kelo::store
