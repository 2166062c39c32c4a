import QtQuick
import Kelo.Ui
import Kelo.DragSnap

// The "Align next to…" list shown beside the cursor during a Super-move. It only
// draws the picker state; keys reach the state through the drag controller.
Item {
    id: root
    required property DragTargetPickerState pickerState
    property bool translucent: true

    readonly property var rows: pickerState ? pickerState.visibleRows : []
    readonly property string query: pickerState ? pickerState.searchText : ""

    // The content's height, computed from font metrics rather than read from the
    // column, so that it is right before the first frame is laid out.
    FontMetrics { id: headerMetrics; font.pixelSize: 12 }
    FontMetrics { id: nameMetrics; font.pixelSize: 12; font.weight: Font.Medium }
    FontMetrics { id: titleMetrics; font.pixelSize: 10 }
    readonly property real headerHeight: headerMetrics.height + 12
    readonly property real rowHeight: Math.max(20, nameMetrics.height + titleMetrics.height) + 10
    readonly property real listHeight: rows.length === 0
                                       ? headerMetrics.height + 8
                                       : rows.length * rowHeight + (rows.length - 1) * column.spacing

    implicitWidth: 280
    implicitHeight: 10 + headerHeight + column.spacing + listHeight + 10
    width: implicitWidth
    height: implicitHeight

    Rectangle {
        anchors.fill: parent
        radius: root.translucent ? 18 : 0
        color: root.translucent ? PanelColors.cardFill
                          : Qt.rgba(PanelColors.cardFill.r, PanelColors.cardFill.g,
                                    PanelColors.cardFill.b, 1)
        border.width: 1
        border.color: PanelColors.cardStroke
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
            height: root.headerHeight
            radius: 10
            color: PanelColors.fieldFill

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
                            border.color: PanelColors.secondaryLabel
                        }
                    }
                }
                Text {
                    objectName: "headerText"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 11 - 7 - 7 - hint.width
                    text: root.query.length === 0 ? "Align next to…" : root.query
                    color: root.query.length === 0 ? PanelColors.tertiaryLabel : PanelColors.label
                    font.pixelSize: 12
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                KeyHint {
                    id: hint
                    anchors.verticalCenter: parent.verticalCenter
                    key: "Tab"
                    spacing: 0
                }
            }
        }

        Text {
            objectName: "emptyText"
            visible: root.rows.length === 0
            topPadding: 4
            bottomPadding: 4
            text: "No matching windows"
            color: PanelColors.secondaryLabel
            font.pixelSize: 12
        }

        Repeater {
            objectName: "rows"
            model: root.rows
            delegate: Rectangle {
                id: row
                required property var modelData
                // Qt 6.4's linter does not find the view's ids from inside a
                // delegate (the engine does): these lines are left out of its check.
                width: column.width // qmllint disable unqualified
                height: root.rowHeight // qmllint disable unqualified
                radius: 9
                color: row.modelData.selected ? PanelColors.selectionFill : "transparent"
                border.width: 1.5
                border.color: row.modelData.selected ? PanelColors.selectionStroke : "transparent"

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
                            color: Qt.rgba(PanelColors.primary.r, PanelColors.primary.g,
                                           PanelColors.primary.b, 0.06)
                            // No icon: the provider answers an empty 1 x 1 image.
                            visible: icon.status !== Image.Ready || icon.implicitWidth <= 1
                        }
                        Image {
                            id: icon
                            anchors.fill: parent
                            sourceSize.width: 40
                            sourceSize.height: 40
                            source: "image://dragsnapicon/" + row.modelData.pid
                            smooth: true
                            cache: false
                        }
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: row.width - 14 - 28
                        Text {
                            width: parent.width
                            text: row.modelData.appName
                            color: PanelColors.label
                            font.pixelSize: 12
                            font.weight: Font.Medium
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        Text {
                            width: parent.width
                            text: row.modelData.title
                            color: PanelColors.secondaryLabel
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
