import QtQuick
import QtQuick.Layouts
import Kelo.Dashboard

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
            id: core
            Layout.fillWidth: true
            Layout.preferredHeight: 22
            readonly property real usage: usageMotion.value
            // A new load eases in over 0.4 s, a pixel of height at a time.
            AnimatedValue {
                id: usageMotion
                clock: Motion
                target: Math.min(Math.max(bars.cores[index], 0), 100)
                duration: 400
                resolution: core.height > 0 ? 100 / core.height : 0
            }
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
            }
        }
    }
}
