import QtQuick
import QtQuick.Controls.Basic

// A flat 0…1 slider in the accent colour. `moved` comes only from the user,
// so a value shown from outside is never written back by itself.
Slider {
    id: slider
    from: 0
    to: 1
    stepSize: 0
    implicitHeight: 18
    padding: 0

    background: Item {
        x: slider.leftPadding
        y: slider.topPadding + slider.availableHeight / 2 - 2
        width: slider.availableWidth
        height: 4
        Rectangle {
            anchors.fill: parent
            radius: 2
            color: DashboardColors.track
        }
        Rectangle {
            width: slider.visualPosition * parent.width
            height: parent.height
            radius: 2
            color: DashboardColors.accent
        }
    }
    handle: Rectangle {
        x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
        y: slider.topPadding + slider.availableHeight / 2 - height / 2
        width: 14
        height: 14
        radius: 7
        color: "#ffffff"
        border.width: 0.5
        border.color: Qt.rgba(0, 0, 0, 0.25)
    }
}
