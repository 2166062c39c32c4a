import QtQuick

// A segmented control: one segment per title, the chosen one raised.
Rectangle {
    id: picker
    property var titles: []
    property int currentIndex: 0
    signal picked(int index)

    implicitHeight: 26
    radius: 7
    color: DashboardColors.track

    Rectangle {
        id: thumb
        y: 2
        height: parent.height - 4
        width: (picker.width - 4) / Math.max(1, picker.titles.length)
        x: 2 + picker.currentIndex * width
        radius: 5
        color: DashboardColors.dark ? Qt.rgba(1, 1, 1, 0.18) : "#ffffff"
        border.width: 0.5
        border.color: DashboardColors.tileStroke
        Behavior on x { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
    }

    Row {
        x: 2
        y: 2
        Repeater {
            model: picker.titles
            Item {
                objectName: "segment" + index
                width: (picker.width - 4) / Math.max(1, picker.titles.length)
                height: picker.height - 4
                Text {
                    anchors.centerIn: parent
                    text: modelData
                    font.pixelSize: 12
                    font.weight: index === picker.currentIndex ? Font.DemiBold : Font.Normal
                    color: DashboardColors.label
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: picker.picked(index)
                }
            }
        }
    }
}
