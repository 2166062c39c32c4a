import QtQuick

// A small figure with its symbol and label, as in the storage tile.
Row {
    id: item
    property string icon
    property string label
    property string value
    spacing: 6
    Symbol { anchors.verticalCenter: parent.verticalCenter; name: item.icon; size: 9 }
    Column {
        anchors.verticalCenter: parent.verticalCenter
        Text {
            text: item.label
            font.pixelSize: 9
            color: DashboardColors.tertiaryLabel
        }
        Text {
            text: item.value
            font.pixelSize: 11
            font.weight: Font.Medium
            font.family: "monospace"
            color: DashboardColors.secondaryLabel
        }
    }
}
