import QtQuick
import Kelo.Dashboard

// Memory by kind as segments of one bar: app, wired, compressed and cached,
// fading from the accent, on the track.
Item {
    id: bar
    property var status
    implicitHeight: 8
    height: 8

    Rectangle {
        anchors.fill: parent
        radius: 4
        color: DashboardColors.track
    }
    // The software renderer has no clipping to a rounded shape: the ends are
    // rounded by the first and last segments' own corners instead.
    Row {
        spacing: 1
        Repeater {
            model: [1.0, 0.6, 0.35, 0.18]
            Rectangle {
                id: segment
                required property int index
                required property real modelData
                height: 8
                // Qt 6.4's linter does not find the file's ids from inside a
                // delegate (the engine does).
                width: Math.min(Dashboard.memorySegment(bar.status, segment.index, bar.width), bar.width) // qmllint disable unqualified
                radius: segment.index === 0 ? 4 : 0
                color: Qt.rgba(DashboardColors.accent.r, DashboardColors.accent.g,
                               DashboardColors.accent.b, segment.modelData)
            }
        }
    }
}
