#pragma once

#include "store/Workspace.h"

#include <QObject>
#include <QtQml/qqml.h>

namespace kelo::dashboard {

// A saved workspace as the Workspaces tile's rows read it: the store's own
// object, named for the dashboard's views.
struct WorkspaceQmlType {
    Q_GADGET
    QML_FOREIGN(kelo::store::Workspace)
    QML_NAMED_ELEMENT(Workspace)
    QML_UNCREATABLE("The store makes workspaces")
};

} // namespace kelo::dashboard
