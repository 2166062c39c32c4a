import QtQuick
import QtQuick.Layouts
import "qrc:/kelo/app/qml"

// A labelled row of a section: the label at the left, the control at the right.
Item {
    id: row
    property string label: ""
    property bool first: false
    default property alias content: trailing.data
    Layout.fillWidth: true
    implicitHeight: 36

    Rectangle {
        visible: !row.first
        x: 12
        width: parent.width - 12
        height: 1
        color: PanelColors.cardStroke
    }
    Text {
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.right: trailing.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        elide: Text.ElideRight
        font.pixelSize: 13
        color: PanelColors.label
    }
    Row {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
    }
}
