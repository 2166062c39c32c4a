import QtQuick
import QtQuick.Shapes

// The countdown: a track, an arc of the part still to run that starts at the
// top and shrinks clockwise, and in its middle the pulsing symbol over the
// seconds left.
Item {
    id: ring
    property real progress: 0
    property int remaining: 0
    property color accent: "#3d7eff"
    property color symbolColor: Qt.rgba(1, 1, 1, 0.62)
    property bool pulsing: false

    // Follows `progress` linearly over each second, so the arc shrinks smoothly.
    property real shownProgress: progress
    Behavior on shownProgress {
        NumberAnimation { duration: 1000; easing.type: Easing.Linear }
    }

    width: 180
    height: 180

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: Qt.rgba(1, 1, 1, 0.12)
            strokeWidth: 7
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap
            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: ring.width / 2 - 3.5
                radiusY: ring.height / 2 - 3.5
                startAngle: 0
                sweepAngle: 360
            }
        }
    }

    Shape {
        objectName: "arc"
        anchors.fill: parent
        visible: ring.shownProgress > 0
        ShapePath {
            strokeColor: ring.accent
            strokeWidth: 7
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: ring.width / 2 - 3.5
                radiusY: ring.height / 2 - 3.5
                startAngle: -90
                sweepAngle: 360 * Math.min(1, ring.shownProgress)
            }
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 4

        Image {
            id: symbol
            anchors.horizontalCenter: parent.horizontalCenter
            source: Qt.resolvedUrl("icons/bubbles.and.sparkles.svg")
            sourceSize.width: 40
            sourceSize.height: 34
            opacity: 0.62

            SequentialAnimation {
                running: ring.pulsing
                loops: Animation.Infinite
                onStopped: { symbol.scale = 1; symbol.opacity = 0.62 }
                ParallelAnimation {
                    NumberAnimation { target: symbol; property: "scale"; to: 1.12; duration: 700; easing.type: Easing.InOutSine }
                    NumberAnimation { target: symbol; property: "opacity"; to: 0.9; duration: 700; easing.type: Easing.InOutSine }
                }
                ParallelAnimation {
                    NumberAnimation { target: symbol; property: "scale"; to: 1.0; duration: 700; easing.type: Easing.InOutSine }
                    NumberAnimation { target: symbol; property: "opacity"; to: 0.62; duration: 700; easing.type: Easing.InOutSine }
                }
            }
        }

        RollingNumber {
            objectName: "secondsLeft"
            anchors.horizontalCenter: parent.horizontalCenter
            value: ring.remaining
            pixelSize: 44
            color: "white"
        }
    }
}
