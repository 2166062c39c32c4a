import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic
import Kelo.Dashboard

// Saved window arrangements: one row per workspace (newest first) with its
// restore button and a Restore / Delete menu, and the save button that turns
// into the naming row.
MetricTile {
    id: tile
    objectName: "workspacesTile"
    property WorkspacesTileState tileState
    readonly property WorkspaceService service: tileState ? tileState.service : null
    readonly property var workspaces: service ? service.workspaces : []
    readonly property bool naming: tileState !== null && tileState.isNaming

    icon: "square.grid.2x2"
    title: "Workspaces"
    value: ""

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8

        Text {
            objectName: "workspacesEmpty"
            Layout.fillWidth: true
            visible: tile.workspaces.length === 0 && !tile.naming
            text: "Save your current window arrangement and bring it back with one click."
            wrapMode: Text.WordWrap
            font.pixelSize: 11
            color: DashboardColors.tertiaryLabel
        }

        Repeater {
            model: tile.workspaces
            delegate: Item {
                id: row
                objectName: "workspaceRow"
                required property Workspace modelData
                Layout.fillWidth: true
                implicitHeight: rowLayout.implicitHeight + 4

                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.RightButton
                    onClicked: function(mouse) { menu.popup(mouse.x, mouse.y) }
                }

                RowLayout {
                    id: rowLayout
                    y: 2
                    width: parent.width
                    spacing: 8
                    Item {
                        implicitWidth: 16
                        implicitHeight: 16
                        Symbol { anchors.centerIn: parent; name: row.modelData.symbolName; size: 11 }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 1
                        Text {
                            objectName: "workspaceName"
                            Layout.fillWidth: true
                            text: row.modelData.name
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.pixelSize: 12
                            font.weight: Font.Medium
                            color: DashboardColors.label
                        }
                        Text {
                            text: Dashboard.windowCount(row.modelData.windowCount)
                            font.pixelSize: 10
                            color: DashboardColors.tertiaryLabel
                        }
                    }
                    Rectangle {
                        objectName: "restoreButton"
                        implicitWidth: 15
                        implicitHeight: 15
                        radius: 7.5
                        color: restoreMouse.pressed ? Qt.darker(DashboardColors.accent, 1.2)
                                                    : DashboardColors.accent
                        Symbol { anchors.centerIn: parent; name: "arrow.counterclockwise.circle.fill"; size: 13 }
                        MouseArea {
                            id: restoreMouse
                            anchors.fill: parent
                            anchors.margins: -3
                            hoverEnabled: true
                            onClicked: tile.tileState.restore(row.modelData) // qmllint disable unqualified
                        }
                        ToolTip.visible: restoreMouse.containsMouse
                        ToolTip.delay: 600
                        ToolTip.text: "Restore this workspace"
                    }
                }

                Menu {
                    id: menu
                    MenuItem { text: "Restore"; onTriggered: tile.tileState.restore(row.modelData) } // qmllint disable unqualified
                    MenuSeparator {}
                    MenuItem {
                        text: "Delete"
                        palette.windowText: "#d70015"
                        onTriggered: tile.tileState.deleteWorkspace(row.modelData) // qmllint disable unqualified
                    }
                }
            }
        }

        // Save Current Layout
        Item {
            objectName: "saveLayoutButton"
            visible: !tile.naming
            implicitWidth: saveRow.implicitWidth
            implicitHeight: saveRow.implicitHeight
            Row {
                id: saveRow
                spacing: 5
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 12; height: 12; radius: 6
                    color: DashboardColors.accent
                    Symbol { anchors.centerIn: parent; name: "plus.circle"; size: 12 }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Save Current Layout"
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: DashboardColors.accent
                }
            }
            MouseArea {
                anchors.fill: parent
                anchors.margins: -3
                onClicked: tile.tileState.startNaming()
            }
        }

        // The naming row
        RowLayout {
            objectName: "namingRow"
            Layout.fillWidth: true
            visible: tile.naming
            spacing: 8
            TextField {
                id: nameField
                objectName: "workspaceNameField"
                Layout.fillWidth: true
                placeholderText: "Workspace name"
                text: tile.tileState ? tile.tileState.newName : ""
                onTextEdited: tile.tileState.newName = text
                onAccepted: tile.tileState.commitName()
                font.pixelSize: 12
                color: DashboardColors.label
                placeholderTextColor: DashboardColors.tertiaryLabel
                leftPadding: 8; rightPadding: 8; topPadding: 5; bottomPadding: 5
                background: Rectangle {
                    radius: 7
                    color: Qt.rgba(DashboardColors.primary.r, DashboardColors.primary.g,
                                   DashboardColors.primary.b, 0.06)
                }
                // The state asks for the focus once the row is open.
                Connections {
                    target: tile.tileState
                    function onNameFocusedChanged() {
                        if (tile.tileState.nameFocused) {
                            nameField.forceActiveFocus()
                            nameField.selectAll()
                            tile.tileState.nameFocused = false
                        }
                    }
                }
            }
            // A small standard push button.
            Button {
                id: saveButton
                objectName: "workspaceSaveButton"
                text: "Save"
                font.pixelSize: 11
                topPadding: 3
                bottomPadding: 3
                leftPadding: 10
                rightPadding: 10
                onClicked: tile.tileState.commitName()
                contentItem: Text {
                    text: saveButton.text
                    font: saveButton.font
                    color: DashboardColors.label
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    implicitWidth: 44
                    implicitHeight: 20
                    radius: 5
                    color: Qt.rgba(DashboardColors.primary.r, DashboardColors.primary.g,
                                   DashboardColors.primary.b, saveButton.down ? 0.16 : 0.08)
                    border.width: 0.5
                    border.color: Qt.rgba(DashboardColors.primary.r, DashboardColors.primary.g,
                                          DashboardColors.primary.b, 0.18)
                }
            }
            Item {
                objectName: "cancelNamingButton"
                implicitWidth: 14
                implicitHeight: 14
                Symbol { anchors.centerIn: parent; name: "xmark.circle.fill"; size: 13; opacity: 0.7 }
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -3
                    onClicked: tile.tileState.cancelNaming()
                }
            }
        }

        Text {
            objectName: "workspacesMessage"
            Layout.fillWidth: true
            visible: text.length > 0
            text: tile.tileState ? tile.tileState.message : ""
            wrapMode: Text.WordWrap
            font.pixelSize: 11
            color: DashboardColors.secondaryLabel
        }
    }
}
