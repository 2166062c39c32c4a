import QtQuick
import QtQuick.Layouts

// A tile: a header of symbol, title and value, an optional accent bar, and
// the tile's own content below.
TileCard {
    id: tile
    property string icon
    property string title
    property string value
    // undefined: no bar.
    property var progress: undefined
    default property alias detail: detailColumn.data

    implicitHeight: column.implicitHeight + 28
    Layout.fillWidth: true

    ColumnLayout {
        id: column
        x: 14
        y: 14
        width: tile.width - 28
        spacing: 11

        RowLayout {
            Layout.fillWidth: true
            spacing: 9
            Item {
                implicitWidth: 18
                implicitHeight: 16
                Symbol { anchors.centerIn: parent; name: tile.icon; size: 13 }
            }
            Text {
                text: tile.title
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: DashboardColors.label
            }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "tileValue"
                text: tile.value
                visible: text.length > 0
                font.pixelSize: 13
                font.weight: Font.Medium
                color: DashboardColors.secondaryLabel
            }
        }

        AccentBar {
            Layout.fillWidth: true
            visible: tile.progress !== undefined
            progress: tile.progress === undefined ? 0 : tile.progress
        }

        ColumnLayout {
            id: detailColumn
            Layout.fillWidth: true
            spacing: 0
            visible: children.length > 0
        }
    }
}
