import QtQuick

// The drag's guide bar: an accent capsule whose glow breathes, 0.9 s each way.
PreviewPiece {
    id: bar

    property color accent: "#3d7eff"
    property bool compositing: true
    // Runs only while the window is up: no wake-ups for an invisible preview.
    property bool running: false
    // 0: the resting glow (where it starts), 1: the full one. No initial value:
    // the animation below is its one source.
    property real glow

    readonly property real barW: Math.max(drawn.width, 1) * k
    readonly property real barH: Math.max(drawn.height, 1) * k

    SequentialAnimation on glow {
        running: bar.running && bar.drawable
        loops: Animation.Infinite
        NumberAnimation { from: 0; to: 1; duration: 900; easing.type: Easing.InOutQuad }
        NumberAnimation { from: 1; to: 0; duration: 900; easing.type: Easing.InOutQuad }
    }

    SoftShadow {
        anchors.centerIn: parent
        width: bar.barW
        height: bar.barH
        visible: bar.compositing
        cornerRadius: Math.min(width, height) / 2
        color: Qt.rgba(bar.accent.r, bar.accent.g, bar.accent.b, 0.35 + 0.55 * bar.glow)
        radius: (6 + 10 * bar.glow) * bar.k
    }
    Rectangle {
        anchors.centerIn: parent
        width: bar.barW
        height: bar.barH
        radius: Math.min(width, height) / 2
        antialiasing: bar.compositing
        color: bar.accent
    }
}
