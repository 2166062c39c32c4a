import QtQuick

Rectangle {
    color: "#2b2b2e"
    radius: 12

    Text {
        anchors.centerIn: parent
        color: "white"
        font.pixelSize: 15
        text: "Search windows and apps"
    }
}
