import QtQuick

// "Unlock Now": a label on a faint capsule with a hairline edge, no platform chrome.
Item {
    id: button
    signal clicked()

    implicitWidth: label.implicitWidth + 44
    implicitHeight: label.implicitHeight + 18
    opacity: area.pressed ? 0.7 : 1

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.14)
        border.color: Qt.rgba(1, 1, 1, 0.2)
        border.width: 0.5
    }
    Text {
        id: label
        anchors.centerIn: parent
        text: "Unlock Now"
        font.pixelSize: 13
        font.weight: Font.Medium
        color: "white"
    }
    MouseArea {
        id: area
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
