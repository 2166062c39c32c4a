import QtQuick

// A flat 0…1 slider in the accent colour. It shows `value` and only reports
// where the user pressed or dragged (`moved`): the owner decides what is
// shown, so a value from outside is never written back by itself, and a
// refused write leaves the handle where the service says.
Item {
    id: slider
    property real value: 0
    signal moved(real value)

    implicitHeight: 18
    readonly property real handleSize: 14
    readonly property real shown: Math.max(0, Math.min(1, isFinite(value) ? value : 0))

    Rectangle {
        id: track
        x: 0
        width: parent.width
        y: (parent.height - 4) / 2
        height: 4
        radius: 2
        color: DashboardColors.track
    }
    Rectangle {
        x: 0
        y: track.y
        height: 4
        radius: 2
        width: handle.x + slider.handleSize / 2
        color: DashboardColors.accent
    }
    Rectangle {
        id: handle
        x: slider.shown * (slider.width - slider.handleSize)
        y: (parent.height - height) / 2
        width: slider.handleSize
        height: slider.handleSize
        radius: slider.handleSize / 2
        color: "#ffffff"
        border.width: 0.5
        border.color: Qt.rgba(0, 0, 0, 0.25)
    }
    MouseArea {
        anchors.fill: parent
        anchors.topMargin: -4
        anchors.bottomMargin: -4
        preventStealing: true
        function follow(mouseX) {
            var span = slider.width - slider.handleSize
            var v = span > 0 ? (mouseX - slider.handleSize / 2) / span : 0
            slider.moved(Math.max(0, Math.min(1, v)))
        }
        onPressed: function(mouse) { follow(mouse.x) }
        onPositionChanged: function(mouse) { if (pressed) follow(mouse.x) }
    }
}
