import QtQuick
import Kelo.Dashboard

// A thin progress bar: the track, and the accent over `progress` of it,
// never shorter than a 4 pt stub.
Item {
    id: bar
    property real progress: 0
    implicitHeight: 6
    height: 6

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: DashboardColors.track
    }
    Rectangle {
        objectName: "accentFill"
        height: parent.height
        radius: height / 2
        color: DashboardColors.accent
        width: Dashboard.accentBarWidth(bar.width, barMotion.value)
    }
    // A new value eases in over 0.45 s, a pixel at a time; a new width of
    // the bar itself applies at once.
    AnimatedValue {
        id: barMotion
        target: Dashboard.progress(bar.progress)
        duration: 450
        resolution: bar.width > 0 ? 1 / bar.width : 0
    }
}
