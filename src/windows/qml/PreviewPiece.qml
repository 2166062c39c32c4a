import QtQuick

// What every piece of the preview shares: it shows only a present rectangle with
// both sides over 1 pt, keeps its last rectangle when switched off, and moves to
// a new one with the flash's spring or at once in the drag look. The item covers
// the drawn rectangle in window coordinates (top-left origin, logical pixels).
Item {
    id: piece

    property rect rect: Qt.rect(0, 0, 0, 0)
    property bool present: true
    property real containerHeight: 0 // points
    property real k: 1               // logical pixels per point
    property bool animate: true

    readonly property bool drawable: present && rect.width > 1 && rect.height > 1
    property rect shown: Qt.rect(0, 0, 0, 0) // the last drawable rectangle
    property rect drawn: shown               // `shown`, moving with the spring

    function follow() {
        if (drawable)
            shown = rect
    }
    onRectChanged: follow()
    onDrawableChanged: follow()
    Component.onCompleted: follow()

    // A spring of 0.2 s response and 0.88 damping settles in about 0.3 s with
    // no visible overshoot; an ease-out of that length stands for it.
    Behavior on drawn {
        enabled: piece.animate
        PropertyAnimation { duration: 300; easing.type: Easing.OutCubic }
    }

    opacity: drawable ? 1 : 0
    x: drawn.x * k
    y: (containerHeight - drawn.y - drawn.height) * k
    width: drawn.width * k
    height: drawn.height * k
}
