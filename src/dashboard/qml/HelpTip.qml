import QtQuick

// A control's help text, shown under it while the pointer rests on it, or
// over it where the window has no room below (the footer's buttons). It is
// drawn above everything else in the window, so no tile's title or later tile
// covers it, and it never covers the row above the control.
Item {
    id: tip
    property string text
    property bool hovered: false
    anchors.fill: parent

    Timer {
        id: delay
        interval: 600
        running: tip.hovered && tip.text.length > 0
        onTriggered: tip.show()
    }
    onHoveredChanged: if (!hovered) bubble.visible = false
    // "Mute" becomes "Unmute" under the pointer: placed again for its new width.
    onTextChanged: if (bubble.visible) show()

    function show() {
        var root = tip.Window.contentItem
        if (!root)
            return
        bubble.parent = root
        var below = tip.mapToItem(root, 0, tip.height + 4).y
        var above = tip.mapToItem(root, 0, -bubble.height - 4).y
        bubble.y = below + bubble.height <= root.height - 4 ? below : above
        var x = tip.mapToItem(root, (tip.width - bubble.width) / 2, 0).x
        bubble.x = Math.max(4, Math.min(x, root.width - bubble.width - 4))
        bubble.visible = true
    }

    Rectangle {
        id: bubble
        visible: false
        objectName: "helpTip"
        z: 1000
        width: label.implicitWidth + 12
        height: label.implicitHeight + 8
        radius: 4
        color: DashboardColors.dark ? "#3a3a3c" : "#ffffff"
        border.width: 0.5
        border.color: Qt.rgba(0, 0, 0, 0.2)
        Text {
            id: label
            anchors.centerIn: parent
            text: tip.text
            font.pixelSize: 11
            color: DashboardColors.label
        }
    }
}
