#pragma once

#include <QObject>

#include <type_traits>

namespace kelo::store {

class StoreContext;

// Common base of the stored entities. A context keeps exactly one object per
// stored row, so two pointers name the same record exactly when they are equal;
// `persistentId` is the row's identifier (0 until inserted) for views that key
// their rows by it. Identifiers are never handed out again after a delete.
class StoreObject : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 persistentId READ persistentId NOTIFY persistentIdChanged)
public:
    qint64 persistentId() const { return id_; }
    // Inserted into a context and not deleted from it.
    bool isInserted() const { return context_ != nullptr && !deleted_; }
    bool isDeleted() const { return deleted_; }
    StoreContext* storeContext() const { return context_; }

signals:
    void persistentIdChanged();

protected:
    explicit StoreObject(QObject* parent = nullptr) : QObject(parent) {}
    // A stored property changed: the context writes the row through.
    void storedPropertyChanged();

    // The change-only setter of every stored property: only a value that differs
    // is stored, written through and notified. Answers whether it changed.
    template <class Owner, class T>
    bool assignStored(T& field, const std::type_identity_t<T>& value, void (Owner::*changed)()) {
        if (field == value)
            return false;
        field = value;
        storedPropertyChanged();
        emit(static_cast<Owner*>(this)->*changed)();
        return true;
    }

private:
    friend class StoreContext;
    qint64 id_ = 0;
    StoreContext* context_ = nullptr;
    bool deleted_ = false;
    // Its row has been committed (by this context, or before it was fetched). Its
    // row missing later means another Kelo, sharing the store, deleted it.
    bool stored_ = false;
};

// Equal when both are the same stored record (or the same unsaved object).
inline bool sameRecord(const StoreObject* a, const StoreObject* b) {
    if (a == b)
        return true;
    return a && b && a->persistentId() != 0 && a->persistentId() == b->persistentId() &&
           a->metaObject() == b->metaObject();
}

} // namespace kelo::store
