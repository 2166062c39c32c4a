import QtQuick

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
                height: 8
                width: Math.min(Dashboard.memorySegment(bar.status, index, bar.width), bar.width)
                radius: index === 0 ? 4 : 0
                color: Qt.rgba(DashboardColors.accent.r, DashboardColors.accent.g,
                               DashboardColors.accent.b, modelData)
            }
        }
    }
}
