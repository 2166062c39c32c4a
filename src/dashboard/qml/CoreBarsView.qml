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
            required property int index
            // The bar's load, from the view: Qt 6.4's linter does not find the
            // file's ids from inside a delegate (the engine does).
            readonly property real load: bars.cores[core.index] // qmllint disable unqualified
            Layout.fillWidth: true
            Layout.preferredHeight: 22
            readonly property real usage: usageMotion.value
            // A new load eases in over 0.4 s, a pixel of height at a time.
            AnimatedValue {
                id: usageMotion
                target: Math.min(Math.max(core.load, 0), 100)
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
                height: Dashboard.coreBarHeight(core.height, core.usage)
            }
        }
    }
}
