import QtQuick

// The "Align next to…" list shown beside the cursor during a Super-move. It only
// draws the picker state; keys reach the state through the drag controller.
Item {
    id: root
    property QtObject pickerState
    property bool translucent: true

    readonly property var rows: pickerState ? pickerState.visibleRows : []
    readonly property string query: pickerState ? pickerState.searchText : ""

    SystemPalette { id: palette }
    readonly property bool dark: palette.window.hslLightness < 0.5
    readonly property color primaryText: palette.windowText
    readonly property color secondaryText: Qt.rgba(primaryText.r, primaryText.g, primaryText.b, 0.62)
    readonly property color tertiaryText: Qt.rgba(primaryText.r, primaryText.g, primaryText.b, 0.42)
    readonly property color fieldFill: dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.05)
    readonly property color hintFill: dark ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(0, 0, 0, 0.08)
    readonly property color selectionFill: Qt.rgba(palette.highlight.r, palette.highlight.g,
                                                   palette.highlight.b, 0.22)
    readonly property color selectionStroke: Qt.rgba(palette.highlight.r, palette.highlight.g,
                                                     palette.highlight.b, 0.75)

    implicitWidth: 280
    implicitHeight: column.implicitHeight + 20
    width: implicitWidth
    height: implicitHeight

    Rectangle {
        anchors.fill: parent
        radius: root.translucent ? 18 : 0
        color: root.dark ? Qt.rgba(0.16, 0.16, 0.18, root.translucent ? 0.92 : 1)
                         : Qt.rgba(0.97, 0.97, 0.98, root.translucent ? 0.92 : 1)
        border.width: 1
        border.color: root.dark ? Qt.rgba(1, 1, 1, 0.10) : Qt.rgba(0, 0, 0, 0.10)
    }

    Column {
        id: column
        x: 10
        y: 10
        width: parent.width - 20
        spacing: 6

        Rectangle {
            objectName: "header"
            width: parent.width
            height: headerRow.implicitHeight + 12
            radius: 10
            color: root.fieldFill

            Row {
                id: headerRow
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 16
                spacing: 7

                // Two side-by-side tiles.
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 1
                    Repeater {
                        model: 2
                        Rectangle {
                            width: 5; height: 9; radius: 1
                            color: "transparent"
                            border.width: 1.2
                            border.color: root.secondaryText
                        }
                    }
                }
                Text {
                    objectName: "headerText"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 11 - 7 - 7 - hint.width
                    text: root.query.length === 0 ? "Align next to…" : root.query
                    color: root.query.length === 0 ? root.tertiaryText : root.primaryText
                    font.pixelSize: 12
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Rectangle {
                    id: hint
                    anchors.verticalCenter: parent.verticalCenter
                    width: hintText.implicitWidth + 10
                    height: hintText.implicitHeight + 4
                    radius: 4
                    color: root.hintFill
                    Text {
                        id: hintText
                        anchors.centerIn: parent
                        text: "Tab"
                        color: root.secondaryText
                        font.pixelSize: 9
                        font.weight: Font.Medium
                        font.family: "monospace"
                    }
                }
            }
        }

        Text {
            objectName: "emptyText"
            visible: root.rows.length === 0
            topPadding: 4
            bottomPadding: 4
            text: "No matching windows"
            color: root.secondaryText
            font.pixelSize: 12
        }

        Repeater {
            objectName: "rows"
            model: root.rows
            delegate: Rectangle {
                required property var modelData
                width: column.width
                height: rowContent.implicitHeight + 10
                radius: 9
                color: modelData.selected ? root.selectionFill : "transparent"
                border.width: 1.5
                border.color: modelData.selected ? root.selectionStroke : "transparent"

                Row {
                    id: rowContent
                    x: 7
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8

                    Item {
                        width: 20; height: 20
                        anchors.verticalCenter: parent.verticalCenter
                        Rectangle {
                            anchors.fill: parent
                            radius: 5
                            color: Qt.rgba(root.primaryText.r, root.primaryText.g,
                                           root.primaryText.b, 0.06)
                            visible: icon.status !== Image.Ready
                        }
                        Image {
                            id: icon
                            anchors.fill: parent
                            sourceSize: Qt.size(40, 40)
                            source: "image://dragsnapicon/" + modelData.pid
                            smooth: true
                            cache: false
                        }
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: column.width - 14 - 28
                        Text {
                            width: parent.width
                            text: modelData.appName
                            color: root.primaryText
                            font.pixelSize: 12
                            font.weight: Font.Medium
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        Text {
                            width: parent.width
                            text: modelData.title
                            color: root.secondaryText
                            font.pixelSize: 10
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                }
            }
        }
    }
}
