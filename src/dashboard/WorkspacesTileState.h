#pragma once

#include "dashboard/WorkspaceService.h"

#include "platform/Scheduler.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kelo::dashboard {

// The workspaces tile's own state: browsing (the save button shows) or naming
// (the name field shows, with its Save and cancel buttons). Main thread only.
class WorkspacesTileState final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Kelo makes the tile's state")
    Q_PROPERTY(QString newName READ newName WRITE setNewName NOTIFY newNameChanged)
    Q_PROPERTY(bool isNaming READ isNaming NOTIFY isNamingChanged)
    // Set when the field should take the focus; the view clears it once it has.
    Q_PROPERTY(bool nameFocused READ nameFocused WRITE setNameFocused NOTIFY nameFocusedChanged)
    // Why the last save stored nothing, or which apps the last restore could
    // not start; empty otherwise.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(kelo::dashboard::WorkspaceService* service READ serviceObject CONSTANT)
public:
    static inline const QString kNothingToSave = QStringLiteral("No windows to save");
    // "Couldn't start Calculator", "… Calculator and Mail", "… A, B and C".
    static QString couldNotStart(const QStringList& appNames);

    WorkspacesTileState(WorkspaceService& service, platform::Scheduler& scheduler,
                        QObject* parent = nullptr);

    QString newName() const { return newName_; }
    void setNewName(const QString& name);
    bool isNaming() const { return isNaming_; }
    bool nameFocused() const { return nameFocused_; }
    void setNameFocused(bool focused);
    QString message() const { return message_; }
    WorkspaceService& service() const { return service_; }

    // Opens the naming row with "Workspace N+1" and focuses its field on the
    // next turn of the event loop.
    Q_INVOKABLE void startNaming();
    // Saves under the name trimmed of spaces and tabs; a blank name keeps the
    // row open. A layout with no window to save keeps it open too, saying so.
    Q_INVOKABLE void commitName();
    // Closes the row; the text stays until the next startNaming.
    Q_INVOKABLE void cancelNaming();
    Q_INVOKABLE void deleteWorkspace(QObject* workspace);
    // Restores and says which apps could not be started, if any.
    Q_INVOKABLE void restore(QObject* workspace);

signals:
    void newNameChanged();
    void isNamingChanged();
    void nameFocusedChanged();
    void messageChanged();

private:
    WorkspaceService* serviceObject() const { return &service_; }
    void setNaming(bool naming);
    void setMessage(const QString& message);

    WorkspaceService& service_;
    platform::Scheduler& scheduler_;
    QString newName_;
    bool isNaming_ = false;
    bool nameFocused_ = false;
    QString message_;
};

} // namespace kelo::dashboard
