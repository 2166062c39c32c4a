/*
 * Holds one workspace's fields and its windows. Each setter goes through assignStored with that
 * property's change signal. The window list is read from the store context only while
 * windowsLoaded_ is false, and is kept in windows_ after that.
 */
#include "store/Workspace.h"

#include "store/StoreClock.h"
#include "store/StoreContext.h"
#include "store/WorkspaceWindow.h"

namespace kelo::store {

Workspace::Workspace() : createdAt_(storeNow()) {}

Workspace::Workspace(QString name, QString symbolName)
    : name_(std::move(name)), symbolName_(std::move(symbolName)), createdAt_(storeNow()) {}

void Workspace::setName(const QString& name) {
    assignStored(name_, name, &Workspace::nameChanged);
}

void Workspace::setSymbolName(const QString& symbol) {
    assignStored(symbolName_, symbol, &Workspace::symbolNameChanged);
}

void Workspace::setCreatedAt(const QDateTime& time) {
    // Round-trips the time through its stored form, so the value kept in memory is the one the
    // store would read back.
    const QDateTime stored = fromStored(toStored(time));
    assignStored(createdAt_, stored, &Workspace::createdAtChanged);
}

void Workspace::setLastUsedAt(const std::optional<QDateTime>& time) {
    std::optional<QDateTime> stored;
    if (time)
        stored = fromStored(toStored(*time));
    assignStored(lastUsedAt_, stored, &Workspace::lastUsedAtChanged);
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
    if (!window || !window->hasFiniteFrame())
        return nullptr;
    // Any pending load runs first; otherwise a later load would replace windows_ and lose this
    // window.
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
