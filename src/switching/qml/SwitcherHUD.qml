import QtQuick
import Kelo.Ui
import Kelo.Switching

// The app switcher: a search field over the recent apps and a footer of key
// hints, on a card in the middle of a larger transparent panel. It only draws
// the switcher's state; Return, Escape and the arrows are handled before the
// field sees them.
Item {
    id: root
    required property HUDState hud
    property bool translucent: true
    signal picked(int pid)

    readonly property var rows: hud ? hud.visibleRows : []

    // The window is the card, with room for the card's shadow around it when
    // see-through (none without a compositing manager).
    implicitWidth: card.width + 2 * card.shadowMargin
    implicitHeight: card.height + 2 * card.shadowMargin

    Connections {
        target: root.hud
        function onFocusSearchChanged() {
            if (!root.hud.focusSearch)
                return
            field.input.forceActiveFocus()
            field.focused = true
            root.hud.focusSearch = false
        }
    }

    PanelCard {
        id: card
        objectName: "card"
        anchors.centerIn: parent
        width: 460
        height: column.implicitHeight + 32
        shadow: root.translucent

        Column {
            id: column
            x: 16
            y: 16
            width: 460 - 32
            spacing: 12

            PanelSearchField {
                id: field
                objectName: "searchField"
                width: parent.width
                icon: "magnifyingglass"
                placeholder: "Search apps…"
                text: root.hud ? root.hud.searchText : ""
                onTextChanged: if (root.hud && root.hud.searchText !== text) root.hud.searchText = text
            }

            Column {
                width: parent.width
                spacing: 4

                Text {
                    visible: root.rows.length === 0
                    width: parent.width
                    topPadding: 18
                    bottomPadding: 18
                    horizontalAlignment: Text.AlignHCenter
                    text: "No matching apps"
                    font.pixelSize: 13
                    color: PanelColors.secondaryLabel
                }

                Repeater {
                    model: root.rows
                    Rectangle {
                        id: row
                        required property var modelData
                        readonly property string name: row.modelData.name.length > 0 ? row.modelData.name : "—"
                        readonly property string title: row.modelData.title
                        objectName: "row"
                        Accessible.role: Accessible.ListItem
                        Accessible.name: row.title.length > 0 ? row.name + " — " + row.title : row.name
                        Accessible.selected: row.modelData.selected
                        width: parent.width
                        height: 30 + 18
                        radius: 11
                        color: row.modelData.selected ? PanelColors.selectionFill : "transparent"
                        border.width: row.modelData.selected ? 1.5 : 0
                        border.color: PanelColors.selectionStroke

                        Row {
                            x: 11
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 22
                            spacing: 11
                            Image {
                                width: 30
                                height: 30
                                sourceSize.width: 60
                                sourceSize.height: 60
                                source: "image://appicon/" + row.modelData.pid
                                fillMode: Image.PreserveAspectFit
                                smooth: true
                            }
                            // The name, and where another row has the same name, the
                            // front window's title after it, cut to what is left.
                            Row {
                                id: texts
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - 30 - 11 - 11 - returnMark.width
                                spacing: 8
                                Text {
                                    id: nameText
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: titleText.visible
                                           ? Math.min(implicitWidth, texts.width * 0.6) : texts.width
                                    text: row.name
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font.pixelSize: 14
                                    font.weight: Font.Medium
                                    color: PanelColors.label
                                }
                                Text {
                                    id: titleText
                                    objectName: "rowTitle"
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: row.title.length > 0
                                    width: Math.max(0, texts.width - nameText.width - texts.spacing)
                                    text: row.title
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font.pixelSize: 12
                                    color: PanelColors.secondaryLabel
                                }
                            }
                            Text {
                                id: returnMark
                                anchors.verticalCenter: parent.verticalCenter
                                visible: row.modelData.selected
                                text: "↩"
                                font.pixelSize: 11
                                font.weight: Font.DemiBold
                                color: PanelColors.secondaryLabel
                            }
                        }

                        MouseArea {
                            anchors.fill: parent
                            // Qt 6.4's linter does not find the view's id from inside a
                            // delegate (the engine does): the line is left out of its check.
                            onClicked: root.picked(row.modelData.pid) // qmllint disable unqualified
                        }
                    }
                }
            }

            Row {
                x: 4
                spacing: 14
                KeyHint { key: "↑↓"; label: "Navigate" }
                KeyHint { key: "↩"; label: "Snap side by side" }
                KeyHint { key: "esc"; label: "Close" }
            }
        }
    }
}
