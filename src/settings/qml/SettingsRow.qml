import QtQuick
import QtQuick.Layouts
import Kelo.Ui

// A labelled row of a section: the label at the left, the control at the right.
Item {
    id: row
    property string label: ""
    // A warning under the label (a key combination another program holds).
    property string note: ""
    property bool first: false
    default property alias content: trailing.data
    Layout.fillWidth: true
    implicitHeight: note === "" ? 36 : 48

    Rectangle {
        visible: !row.first
        x: 12
        width: parent.width - 12
        height: 1
        color: PanelColors.cardStroke
    }
    Column {
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.right: trailing.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            text: row.label
            elide: Text.ElideRight
            font.pixelSize: 13
            color: PanelColors.label
        }
        Text {
            objectName: "rowNote"
            visible: row.note !== ""
            width: parent.width
            text: row.note
            elide: Text.ElideRight
            font.pixelSize: 11
            color: "#c76f00"
        }
    }
    Row {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
    }
}
