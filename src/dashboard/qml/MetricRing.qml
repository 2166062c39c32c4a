import QtQuick
import QtQuick.Shapes
import Kelo.Dashboard

// A ring gauge on a card: the track, the accent arc from the top clockwise
// over `progress`, the value in the middle and the title below.
TileCard {
    id: ring
    property real progress: 0
    property string icon
    property string title
    property string value
    property string unit

    readonly property real shown: Dashboard.progress(progress)
    readonly property real arc: arcMotion.value
    // A new value eases in over 0.5 s, a pixel of arc at a time.
    AnimatedValue {
        id: arcMotion
        target: ring.shown
        duration: 500
        resolution: gauge.radius > 0 ? 1 / (2 * Math.PI * gauge.radius) : 0
    }

    implicitHeight: 14 + 74 + 9 + titleText.implicitHeight + 14

    Item {
        id: gauge
        x: 0
        y: 14
        width: ring.width
        height: 74
        readonly property real diameter: Math.min(width, height)
        readonly property real radius: diameter / 2 - 2.5

        Shape {
            anchors.fill: parent
            ShapePath {
                strokeColor: DashboardColors.track
                strokeWidth: 5
                fillColor: "transparent"
                capStyle: ShapePath.FlatCap
                PathAngleArc {
                    centerX: gauge.width / 2
                    centerY: gauge.height / 2
                    radiusX: gauge.radius
                    radiusY: gauge.radius
                    startAngle: 0
                    sweepAngle: 360
                }
            }
            ShapePath {
                strokeColor: ring.arc > 0 ? DashboardColors.accent : "transparent"
                strokeWidth: 5
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                PathAngleArc {
                    centerX: gauge.width / 2
                    centerY: gauge.height / 2
                    radiusX: gauge.radius
                    radiusY: gauge.radius
                    startAngle: -90
                    sweepAngle: 360 * ring.arc
                }
            }
        }

        Column {
            anchors.centerIn: parent
            spacing: 1
            Symbol { anchors.horizontalCenter: parent.horizontalCenter; name: ring.icon; size: 11 }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 1
                Text {
                    id: valueText
                    objectName: "ringValue"
                    text: ring.value
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: DashboardColors.label
                }
                Text {
                    anchors.baseline: valueText.baseline
                    text: ring.unit
                    font.pixelSize: 9
                    font.weight: Font.Medium
                    color: DashboardColors.secondaryLabel
                }
            }
        }
    }

    Text {
        id: titleText
        anchors.horizontalCenter: parent.horizontalCenter
        y: gauge.y + gauge.height + 9
        text: ring.title.toUpperCase()
        font.pixelSize: 10
        font.weight: Font.DemiBold
        font.letterSpacing: 0.6
        color: DashboardColors.secondaryLabel
    }
}
