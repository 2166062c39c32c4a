import QtQuick
import QtQuick.Layouts

// Saved arrangements, today's app usage and the window gap: their tiles
// join this column as they are built.
ColumnLayout {
    id: tab
    objectName: "workspaceTab"
    spacing: 12
}
