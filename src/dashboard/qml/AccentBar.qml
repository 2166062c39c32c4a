import QtQuick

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
        width: Dashboard.accentBarWidth(bar.width, bar.progress)
        Behavior on width { NumberAnimation { duration: 450; easing.type: Easing.InOutQuad } }
    }
}
