import QtQuick
import QtQuick.Layouts

// One bar per processor, sharing the width, bottom-aligned in a 22 pt row.
RowLayout {
    id: bars
    property var cores: []
    spacing: 3
    implicitHeight: 22
    Layout.fillWidth: true

    Repeater {
        model: bars.cores.length
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 22
            readonly property real usage: bars.cores[index]
            Rectangle {
                anchors.fill: parent
                radius: 2
                color: DashboardColors.track
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                radius: 2
                color: DashboardColors.accent
                height: Dashboard.coreBarHeight(parent.height, parent.usage)
                Behavior on height { NumberAnimation { duration: 400; easing.type: Easing.InOutQuad } }
            }
        }
    }
}
