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
            readonly property real grow: shadow.radius * (index + 1) / shadow.steps
            x: -grow
            y: -grow + shadow.offsetY
            width: shadow.width + 2 * grow
            height: shadow.height + 2 * grow
            radius: shadow.cornerRadius + grow
            color: Qt.rgba(shadow.color.r, shadow.color.g, shadow.color.b,
                           shadow.color.a * 2.2 / (shadow.steps * (index + 2)))
        }
    }
}
