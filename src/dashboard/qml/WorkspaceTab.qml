import QtQuick
import QtQuick.Layouts

// Saved arrangements, today's app usage and the window gap.
ColumnLayout {
    id: tab
    objectName: "workspaceTab"
    property QtObject view       // StatusPopoverView
    property QtObject workspaces // WorkspacesTileState
    property QtObject insights   // InsightsTileModel
    spacing: 12

    WorkspacesTile { Layout.fillWidth: true; tileState: tab.workspaces }
    InsightsTile { Layout.fillWidth: true; model: tab.insights }
    WindowGapTile { Layout.fillWidth: true; view: tab.view }
}
