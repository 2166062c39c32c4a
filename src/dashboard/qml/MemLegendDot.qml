import QtQuick

Row {
    property real dotOpacity: 1
    property string label
    spacing: 4
    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 6
        height: 6
        radius: 3
        color: Qt.rgba(DashboardColors.accent.r, DashboardColors.accent.g,
                       DashboardColors.accent.b, parent.dotOpacity)
    }
    Text {
        text: parent.label
        font.pixelSize: 10
        color: DashboardColors.secondaryLabel
    }
}
