/*
 * Holds the workspaces tile's browsing and naming state and turns its buttons into
 * WorkspaceService calls. Saving goes through commitName, while restoring and deleting pass
 * straight to the service. The message property reports what a save or restore could not do.
 */
#include "dashboard/WorkspacesTileState.h"

#include "dashboard/DashboardLog.h"
#include "dashboard/DashboardLogText.h"
#include "store/Workspace.h"

#include <QPointer>

namespace kelo::dashboard {

namespace {
// Spaces and tabs only: a line break in a name is the user's own.
QString trimSpacesAndTabs(const QString& s) {
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype begin = 0, end = s.size();
    // Example: "\t My work \n " becomes "My work \n": the leading tab and space and the trailing
    // space go, and the line break stops the scan from the end.
    while (begin < end && blank(s[begin]))
        ++begin;
    while (end > begin && blank(s[end - 1]))
        --end;
    return s.mid(begin, end - begin);
}
} // namespace

WorkspacesTileState::WorkspacesTileState(WorkspaceService& service, platform::Scheduler& scheduler,
                                         QObject* parent)
    : QObject(parent), service_(service), scheduler_(scheduler) {}

void WorkspacesTileState::setNewName(const QString& name) {
    if (name == newName_)
        return;
    newName_ = name;
    emit newNameChanged();
    // Any edit clears the message, so a "No windows to save" note goes away as the user types.
    setMessage({});
}

void WorkspacesTileState::setNameFocused(bool focused) {
    if (focused == nameFocused_)
        return;
    nameFocused_ = focused;
    emit nameFocusedChanged();
}

void WorkspacesTileState::setNaming(bool naming) {
    if (naming == isNaming_)
        return;
    isNaming_ = naming;
    emit isNamingChanged();
}

void WorkspacesTileState::setMessage(const QString& message) {
    if (message == message_)
        return;
    message_ = message;
    emit messageChanged();
}

void WorkspacesTileState::startNaming() {
    setNaming(true);
    // With two workspaces saved, the suggestion is "Workspace 3".
    setNewName(QStringLiteral("Workspace %1").arg(service_.count() + 1));
    // Cleared again because setNewName clears the message only when the name actually changes.
    setMessage({});
    QPointer<WorkspacesTileState> self(this);
    // The QPointer drops the posted call if the state is destroyed before it runs.
    scheduler_.post([self] {
        if (self)
            self->setNameFocused(true);
    });
}

void WorkspacesTileState::commitName() {
    const QString name = trimSpacesAndTabs(newName_);
    if (name.isEmpty())
        return;
    if (!service_.saveCurrentLayout(name)) {
        setMessage(kNothingToSave);
        return;
    }
    // Only a save that stored something closes the row and empties the name.
    setNaming(false);
    setNewName({});
}

void WorkspacesTileState::cancelNaming() {
    setNaming(false);
    setMessage({});
}

void WorkspacesTileState::deleteWorkspace(QObject* workspace) {
    service_.remove(workspace);
}

QString WorkspacesTileState::couldNotStart(const QStringList& names) {
    if (names.isEmpty())
        return {};
    QString list = names.back();
    // The last name stands alone and the rest are joined by commas in front of it, so a single
    // name gets no "and".
    if (names.size() > 1)
        list = names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
               list;
    return QStringLiteral("Couldn't start ") + list;
}

void WorkspacesTileState::restore(QObject* workspace) {
    auto* w = qobject_cast<store::Workspace*>(workspace);
    if (!w)
        return;
    // An empty list gives an empty message, which also clears one left from an earlier save or
    // restore.
    setMessage(couldNotStart(service_.restore(*w).notStarted));
    if (!message_.isEmpty())
        qCDebug(lcDashboard).noquote() << logtext::kWorkspacesTile << message_;
}

} // namespace kelo::dashboard
