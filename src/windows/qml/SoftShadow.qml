import QtQuick

// A blurred shadow without shader effects (the software renderer has none):
// rings of growing size and falling opacity around a rounded rectangle.
Item {
    id: shadow

    property color color: "black"
    property real radius: 8
    property real cornerRadius: 0
    property real offsetY: 0
    readonly property int steps: 6

    Repeater {
        model: shadow.steps
        Rectangle {
            id: ring
            required property int index
            // What the ring takes from the shadow, in one place: Qt 6.4's linter
            // does not find the file's ids from inside a delegate (the engine
            // does), so these lines are left out of its check.
            // qmllint disable unqualified
            readonly property real grow: shadow.radius * (index + 1) / shadow.steps
            readonly property real offsetY: shadow.offsetY
            readonly property real baseWidth: shadow.width
            readonly property real baseHeight: shadow.height
            readonly property real baseRadius: shadow.cornerRadius
            readonly property color tint: shadow.color
            readonly property int steps: shadow.steps
            // qmllint enable unqualified
            x: -ring.grow
            y: -ring.grow + ring.offsetY
            width: ring.baseWidth + 2 * ring.grow
            height: ring.baseHeight + 2 * ring.grow
            radius: ring.baseRadius + ring.grow
            color: Qt.rgba(ring.tint.r, ring.tint.g, ring.tint.b,
                           ring.tint.a * 2.2 / (ring.steps * (ring.index + 2)))
        }
    }
}
