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
                id: segment
                required property int index
                required property string modelData
                // What the segment takes from the picker: Qt 6.4's linter does
                // not find the file's ids from inside a delegate (the engine does).
                readonly property bool current: segment.index === picker.currentIndex // qmllint disable unqualified
                objectName: "segment" + segment.index
                width: (picker.width - 4) / Math.max(1, picker.titles.length) // qmllint disable unqualified
                height: picker.height - 4 // qmllint disable unqualified
                Text {
                    anchors.centerIn: parent
                    text: segment.modelData
                    font.pixelSize: 12
                    font.weight: segment.current ? Font.DemiBold : Font.Normal
                    color: DashboardColors.label
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: picker.picked(segment.index) // qmllint disable unqualified
                }
            }
        }
    }
}
