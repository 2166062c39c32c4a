import QtQuick

// A plain footer button: its symbol (and an optional title) on a small card.
Rectangle {
    id: button
    property string icon
    property string title
    property string help
    signal clicked()

    implicitWidth: row.implicitWidth + (title.length > 0 ? 18 : 16)
    implicitHeight: row.implicitHeight + 10
    radius: 8
    color: mouse.pressed ? Qt.rgba(DashboardColors.primary.r, DashboardColors.primary.g,
                                   DashboardColors.primary.b, 0.10)
                         : DashboardColors.tileFill
    border.width: 0.5
    border.color: DashboardColors.tileStroke

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 5
        Symbol { anchors.verticalCenter: parent.verticalCenter; name: button.icon; size: 11 }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.title.length > 0
            text: button.title
            font.pixelSize: 12
            font.weight: Font.Medium
            color: DashboardColors.secondaryLabel
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
    HelpTip {
        text: button.help
        hovered: mouse.containsMouse
    }
}
