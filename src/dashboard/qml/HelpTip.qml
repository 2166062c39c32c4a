import QtQuick

// A control's help text, shown above it while the pointer rests on it.
Item {
    id: tip
    property string text
    property bool hovered: false
    anchors.fill: parent
    z: 100

    Timer {
        id: delay
        interval: 600
        running: tip.hovered && tip.text.length > 0
        onTriggered: bubble.visible = true
    }
    onHoveredChanged: if (!hovered) bubble.visible = false

    Rectangle {
        id: bubble
        visible: false
        objectName: "helpTip"
        width: label.implicitWidth + 12
        height: label.implicitHeight + 8
        // Above the control, kept inside the window's right edge.
        y: -height - 4
        x: {
            var want = (tip.width - width) / 2
            var p = tip.mapToItem(null, want, 0)
            var over = p.x + width - (tip.Window.width > 0 ? tip.Window.width - 4 : p.x + width)
            return over > 0 ? want - over : want
        }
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
