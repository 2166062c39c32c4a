import QtQuick
import QtQuick.Layouts
import Kelo.Dashboard

// Saved arrangements, today's app usage and the window gap.
ColumnLayout {
    id: tab
    objectName: "workspaceTab"
    property StatusPopoverState view
    property WorkspacesTileState workspaces
    property InsightsTileModel insights
    spacing: 12

    WorkspacesTile { Layout.fillWidth: true; tileState: tab.workspaces }
    InsightsTile { Layout.fillWidth: true; model: tab.insights }
    WindowGapTile { Layout.fillWidth: true; view: tab.view }
}
